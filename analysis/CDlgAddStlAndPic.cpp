/*
 * Collects the picture and shape pairs of a folder and writes them as a library in a chosen order.
 * AddFolder keeps the folder and fills both lists from ListTypes. WriteOrderFile saves the hidden
 * order list, and ReadOrderFile sorts that list's names by the file's words into the visible
 * library list. WriteLibrary then passes the library list and the kept folder on. The list widgets
 * are the only store of the names, so the dialog must be initialized first, and AddFolder comes
 * before each reading of an order file.
 */
#include "analysis/CDlgAddStlAndPic.h"

#include "controls/DirDialog.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "treatment/ToothButtonTypeInfo.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes above 127 become where char is signed.
std::string Lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The ending must be given in lower case, since only the name is lowered. The name must be longer
// than the ending, which keeps the subtraction from wrapping and refuses a file named just ".bmp".
bool EndsWithIgnoringCase(const std::string& name, const std::string& end) {
    return name.size() > end.size() && Lower(name.substr(name.size() - end.size())) == end;
}

}  // namespace

CDlgAddStlAndPic::CDlgAddStlAndPic(Window* parent) : Dialog("添加信息框", parent) {}

// For each picture the whole folder is searched for its shape, comparing in lower case: "A1.BMP"
// with "a1.stl" gives "A1", spelled as the picture is. A folder that cannot be listed gives no
// names.
std::vector<std::string> CDlgAddStlAndPic::ListTypes(const std::string& folder) {
    std::vector<files::FolderEntry> entries;
    std::vector<std::string> names;
    if (!files::ListFolder(folder, entries)) return names;
    for (const files::FolderEntry& picture : entries) {
        if (picture.isFolder || !EndsWithIgnoringCase(picture.name, ".bmp")) continue;
        // The 4 is the length of ".bmp"; the check above guarantees that at least one character is
        // left.
        const std::string base = picture.name.substr(0, picture.name.size() - 4);
        const auto shape = std::find_if(entries.begin(), entries.end(), [&](const files::FolderEntry& e) {
            return !e.isFolder && Lower(e.name) == Lower(base) + ".stl";
        });
        if (shape != entries.end()) names.push_back(base);
    }
    // Names that differ only in letter case compare equal, and the stable sort leaves these in the
    // folder's order.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

// Takes the names by value because it removes each one it places. Names a, b, c with the words c,
// x, a, c give c, a, b: x is unknown, the second c is already gone, and b is left over. Words must
// match exactly, letter case included.
std::vector<std::string> CDlgAddStlAndPic::Ordered(std::vector<std::string> names, const std::vector<std::string>& words) {
    std::vector<std::string> ordered;
    for (const std::string& word : words) {
        auto found = std::find(names.begin(), names.end(), word);
        if (found == names.end()) continue;
        // Copied before the erase, which invalidates the iterator.
        ordered.push_back(*found);
        names.erase(found);
    }
    ordered.insert(ordered.end(), names.begin(), names.end());
    return ordered;
}

BOOL CDlgAddStlAndPic::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout(d);
    auto* box = new QGroupBox(QStringLiteral("添加  STL 和 BMP"), d);
    auto* boxLayout = new QGridLayout(box);
    libraryList = new QListWidget(box);
    libraryList->setObjectName(QString::number(kLibraryList));
    libraryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    libraryList->setMinimumWidth(260);
    boxLayout->addWidget(libraryList, 0, 0, 1, 3);
    // Placed in no layout and hidden: it serves as storage for the names that an order file is
    // written from and applied to.
    orderList = new QListWidget(box);
    orderList->setObjectName(QString::number(kOrderList));
    orderList->hide();
    auto addButton = [&](int id, const char* text, int column) {
        boxLayout->addWidget(CommandButton(*this, box, text, id, ReturnKey::GoesToDialog), 1, column);
    };
    addButton(kAdd, "添    加", 0);
    addButton(kWriteOrder, "生成排序文件", 1);
    addButton(kReadOrder, "读取排序文件", 2);
    grid->addWidget(box, 0, 0, 1, 2);
    grid->addWidget(CommandButton(*this, d, "确  定", IDOK), 1, 0);
    grid->addWidget(CommandButton(*this, d, "取  消", IDCANCEL), 1, 1);
    return TRUE;
}

// Replaces the whole content. A null list, as before OnInitDialog, is left alone.
void CDlgAddStlAndPic::Fill(QListWidget* list, const std::vector<std::string>& names) {
    if (!list) return;
    list->clear();
    for (const std::string& name : names) list->addItem(QString::fromStdString(name));
}

// The null test in the loop condition makes this return an empty vector before the controls exist.
std::vector<std::string> CDlgAddStlAndPic::GetLibraryNames() const {
    std::vector<std::string> names;
    for (int i = 0; libraryList && i < libraryList->count(); ++i) names.push_back(libraryList->item(i)->text().toStdString());
    return names;
}

std::vector<std::string> CDlgAddStlAndPic::GetOrderNames() const {
    std::vector<std::string> names;
    for (int i = 0; orderList && i < orderList->count(); ++i) names.push_back(orderList->item(i)->text().toStdString());
    return names;
}

// The folder is kept even when no pair is found, in which case both lists end up empty. It must
// stay the folder the listed names came from, because WriteLibrary passes the two on together.
void CDlgAddStlAndPic::AddFolder(const std::string& folder) {
    sourceFolder = folder;
    const std::vector<std::string> names = ListTypes(folder);
    Fill(libraryList, names);
    Fill(orderList, names);
}

// Writes one name per line from the order list, not from the visible one.
bool CDlgAddStlAndPic::WriteOrderFile(const std::string& path) const {
    std::string text;
    for (const std::string& name : GetOrderNames()) text += name + "\n";
    return files::ReplaceFile(path, text);
}

// A file that cannot be read returns false before either list is touched.
bool CDlgAddStlAndPic::ReadOrderFile(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    std::istringstream in(bytes);
    std::vector<std::string> words;
    // Extraction splits at any white space, so blank lines and "\r\n" endings add no empty words.
    for (std::string word; in >> word;) words.push_back(word);
    // The order names are taken before that list is cleared below; the other way round the library
    // list would come out empty.
    Fill(libraryList, Ordered(GetOrderNames(), words));
    // The order list gives up the names it handed on.
    Fill(orderList, {});
    return true;
}

bool CDlgAddStlAndPic::WriteLibrary(const std::string& path, std::string* reason) const {
    return ToothButtonTypeInfo::WriteTagged(GetLibraryNames(), sourceFolder, path, reason);
}

BOOL CDlgAddStlAndPic::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kAdd: {
        DirDialog dialog;
        if (dialog.DoBrowse(this)) AddFolder(dialog.m_strPath);
        return TRUE;
    }
    case kWriteOrder: {
        FileDialog dialog(false, "txt", "buttonSequence", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.txt)|*.txt|", this);
        dialog.SetTitle("Save File");
        if (dialog.DoModal() == IDOK && !WriteOrderFile(dialog.GetPathName()))
            MessageBox(GetSafeHwnd(), "未能写出：" + dialog.GetPathName(), "", MB_OK);
        return TRUE;
    }
    case kReadOrder: {
        FileDialog dialog(false, "txt", "buttonSequence", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.txt)|*.txt|", this);
        dialog.SetTitle("Read File");
        if (dialog.DoModal() == IDOK) ReadOrderFile(dialog.GetPathName());
        return TRUE;
    }
    default: return Dialog::OnCommand(wParam, lParam);
    }
}

// Dialog::OnOK is not called on any path, so cancelling the file choice leaves the dialog open
// too.
void CDlgAddStlAndPic::OnOK() {
    // The library is written; the dialog stays open for another.
    FileDialog dialog(false, "tb", "buttonSRC", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "File(*.tb)|*.tb|", this);
    dialog.SetTitle("Save File");
    if (dialog.DoModal() != IDOK) return;
    std::string reason;
    // A reason, when one is given, goes on a line of its own below the path.
    if (!WriteLibrary(dialog.GetPathName(), &reason))
        MessageBox(GetSafeHwnd(), "未能写出：" + dialog.GetPathName() + (reason.empty() ? "" : "\n" + reason), "", MB_OK);
}
