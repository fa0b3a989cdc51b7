/*
 * Shows the packing dialog and runs its operations. The file list in files_ is what gets packed;
 * FillLists copies it into two list widgets that merely display it. The button handlers ask for a
 * path, call AddFolder, PackTo or ExtractPackage, and show a warning when packing or extracting
 * fails. The widgets come into being in OnInitDialog, yet the operations also work before that.
 */
#include "tools/tres/CResFilesPackage.h"

#include "controls/DirDialog.h"
#include "core/ResFilesCollection.h"
#include "platform/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Label and pattern separated by "|", shared by the save and open dialogs.
constexpr const char* kFilter = "File(*.tres)|*.tres|";

}  // namespace

CResFilesPackage::CResFilesPackage(Window* parent) : Dialog("打包", parent) {}

CResFilesPackage::~CResFilesPackage() = default;

BOOL CResFilesPackage::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    fileList_ = new QListWidget(d);
    // The object names are the control ids as text, such as "1136", so a widget can be looked up
    // by its number.
    fileList_->setObjectName(QString::number(kFileList));
    pathList_ = new QListWidget(d);
    pathList_->setObjectName(QString::number(kPathList));
    pathList_->hide();

    QPushButton* add = CommandButton(*this, d, "添加", kAdd);
    QPushButton* ok = CommandButton(*this, d, "OK", IDOK);
    QPushButton* extract = CommandButton(*this, d, "解压", kExtract);
    QPushButton* cancel = CommandButton(*this, d, "Cancel", IDCANCEL);
    ok->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, ok, extract, cancel}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(d);
    layout->addWidget(fileList_, 1);
    layout->addWidget(pathList_);
    layout->addLayout(buttons);
    // Shows files that were added before the dialog opened.
    FillLists();
    return TRUE;
}

BOOL CResFilesPackage::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kAdd: OnAdd(); return TRUE;
    case kExtract: OnExtract(); return TRUE;
    // OK and Cancel take this path to the base class.
    default: return Dialog::OnCommand(wParam, lParam);
    }
}

void CResFilesPackage::FillLists() {
    // A null list means the dialog has not been built, which lets AddFolder run without a window.
    if (!fileList_) return;
    fileList_->clear();
    pathList_->clear();
    // Both lists are filled in one pass, so row n of each refers to the same file.
    for (const ResPackageFileList::File& f : files_.Files()) {
        fileList_->addItem(QString::fromStdString(f.name));
        pathList_->addItem(QString::fromStdString(f.path));
    }
}

int CResFilesPackage::AddFolder(const std::string& folder) {
    const int added = files_.AddFolder(folder);
    FillLists();
    return added;
}

bool CResFilesPackage::PackTo(const std::string& path, std::string* error) {
    return ResFilesCollection::Write(files_.Names(), files_.Paths(), path, error);
}

// Works on a collection of its own, so extracting leaves the files gathered for packing unchanged.
int CResFilesPackage::ExtractPackage(const std::string& path, std::vector<std::string>* problems) {
    ResFilesCollection package;
    return package.ExtractAll(path, problems);
}

void CResFilesPackage::OnAdd() {
    DirDialog dialog;
    if (dialog.DoBrowse(this)) AddFolder(dialog.m_strPath);
}

void CResFilesPackage::OnOK() {
    FileDialog dialog(false, "tres", "toothres", OFN_HIDEREADONLY, kFilter, this);
    dialog.SetTitle("Save File");
    // Cancelling the file dialog ends the handler without a message.
    if (dialog.DoModal() != IDOK) return;
    std::string error;
    if (!PackTo(dialog.GetPathName(), &error))
        MessageBox(GetSafeHwnd(), "The package was not written: " + error, "打包", MB_OK | MB_ICONWARNING);
}

void CResFilesPackage::OnExtract() {
    FileDialog dialog(true, "", "", OFN_HIDEREADONLY, kFilter, this);
    dialog.SetTitle("Select Open File");
    if (dialog.DoModal() != IDOK) return;
    std::vector<std::string> problems;
    // Only a negative result is a failure; zero extracted entries pass without a warning.
    if (ExtractPackage(dialog.GetPathName(), &problems) < 0) {
        std::string text = "Nothing was extracted from " + dialog.GetPathName() + ":";
        for (const std::string& p : problems) text += "\n" + p;
        MessageBox(GetSafeHwnd(), text, "打包", MB_OK | MB_ICONWARNING);
    }
}
