/*
 * Collects what goes into a package and drives its making. OnInitDialog builds the widgets,
 * connects their signals and scans the update folder into updateFiles_, whose index is also the
 * row in the list of update files. OnAddFile then ties the selected file to the selected tree
 * folder in three parallel vectors, of which the first attachedCount_ slots are filled.
 * OnGeneratePackage refuses to start until every update file is attached; it writes them into a
 * container, has rar pack that and the tooth data, and gives the archives to a second
 * FilesPackageRX that writes the final package.
 */
#include "tools/bundlex/CBundlexDlg.h"

#include "controls/DirDialog.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "platform/TempFolder.h"
#include "platform/process.h"
#include "tools/bundlex/FilesPackageRX.h"
#include "tools/bundlex/PackageFile.h"
#include "tools/bundlex/RightClick.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr const char* kCaption = "Bundlex";
constexpr const char* kUpdateFolderName = "更新文件";
constexpr const char* kRunning = "执行中..";
constexpr const char* kDone = "完成";
constexpr const char* kFailed = "失败";
const std::string kNoToothDataFolder = "没有这个牙齿数据文件夹: ";

// An empty folder gives the name back unchanged, so no leading slash turns it into an absolute
// path; "a" and "a/" with "b" both give "a/b".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The folder text as typed: blanks and line ends around it, and trailing
// separators, do not belong to the folder.
std::string TrimFolderText(const std::string& text) {
    // Text of blanks only gives an empty string, which OnGeneratePackage takes as no tooth data.
    // Blanks inside stay: " /data/case 7/ " becomes "/data/case 7". The size test keeps a lone "/"
    // from shrinking to nothing. Trailing separators must go because the package is named after
    // what follows the last one.
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    std::string folder = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// A label that is a folder name the installer accepts ("Root" names the base folder).
bool IsFolderLabel(const std::string& label) {
    // A child labelled "Root" would stop the climb in GetSelectedFolderPath as if the top were
    // reached, and its path would read like that of the base folder.
    return package::IsPlainName(label) && label != CBundlexDlg::kRootLabel;
}

}  // namespace

CBundlexDlg::CBundlexDlg(const std::string& programFolder, Window* parent)
    : Dialog(kCaption, parent), programFolder_(programFolder) {}

CBundlexDlg::~CBundlexDlg() = default;

void CBundlexDlg::Tell(const std::string& text) { MessageBox(GetSafeHwnd(), text, kCaption, MB_OK); }

BOOL CBundlexDlg::OnInitDialog() {
    QDialog* d = GetDialogWidget();

    auto* toothBox = new QGroupBox(QStringLiteral("牙齿数据"), d);
    toothDataEdit_ = new QPlainTextEdit(toothBox);
    toothDataEdit_->setObjectName(QString::number(kToothDataEdit));
    toothDataEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    toothDataEdit_->setMaximumHeight(60);
    QPushButton* browse = CommandButton(*this, toothBox, "浏览", kBrowse, ReturnKey::GoesToDialog);
    auto* toothLayout = new QHBoxLayout(toothBox);
    toothLayout->addWidget(toothDataEdit_, 1);
    toothLayout->addWidget(browse);

    auto* updateBox = new QGroupBox(QStringLiteral("程序更新"), d);
    updateList_ = new QListWidget(updateBox);
    updateList_->setObjectName(QString::number(kUpdateList));
    tree_ = new QTreeWidget(updateBox);
    tree_->setObjectName(QString::number(kFolderTree));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Without this policy the tree does not emit customContextMenuRequested, and OnTreeRightClick
    // would not be called.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    attachedList_ = new QListWidget(updateBox);
    attachedList_->setObjectName(QString::number(kAttachedList));
    QPushButton* add = CommandButton(*this, updateBox, "添加->>", kAddFile, ReturnKey::GoesToDialog);
    nameEdit_ = new QLineEdit(updateBox);
    nameEdit_->setObjectName(QString::number(kNameEdit));
    auto* grid = new QGridLayout(updateBox);
    grid->addWidget(new QLabel(QStringLiteral("更新文件："), updateBox), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("添加路径："), updateBox), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("添加文件："), updateBox), 0, 3);
    grid->addWidget(updateList_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("+"), updateBox), 1, 1);
    grid->addWidget(tree_, 1, 2);
    grid->addWidget(attachedList_, 1, 3);
    grid->addWidget(nameEdit_, 2, 2);
    grid->addWidget(add, 2, 3);

    QPushButton* generate = CommandButton(*this, d, "生成文件", kGenerate, ReturnKey::GoesToDialog);
    status_ = new QLabel(d);
    status_->setObjectName(QString::number(kStatus));
    chinese_ = new QRadioButton(QStringLiteral("中文"), d);
    chinese_->setObjectName(QString::number(kChinese));
    english_ = new QRadioButton(QStringLiteral("英文"), d);
    english_->setObjectName(QString::number(kEnglish));
    // QButtonGroup is exclusive by default, so checking one edition unchecks the other and a
    // generation writes at most one package.
    auto* group = new QButtonGroup(d);
    group->addButton(chinese_);
    group->addButton(english_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chinese_);
    bottom->addWidget(english_);
    bottom->addStretch();
    bottom->addWidget(status_);
    bottom->addWidget(generate);

    auto* layout = new QVBoxLayout(d);
    layout->addWidget(toothBox);
    layout->addWidget(updateBox, 1);
    layout->addLayout(bottom);
    d->resize(640, 420);

    // Connected only once the widgets exist, since a handler may use several of them: a new
    // current tree item makes RefillAttachedList read the tree and write the attached list.
    // InsertTreeRoot below already sets this off.
    QObject::connect(updateList_, &QListWidget::currentRowChanged, d, [this] { OnUpdateFileSelChange(); });
    QObject::connect(tree_, &QTreeWidget::itemClicked, d, [this] { OnTreeClick(); });
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, d, [this] { OnTreeSelChanged(); });
    QObject::connect(tree_, &QTreeWidget::customContextMenuRequested, d, [this] { OnTreeRightClick(); });
    QObject::connect(tree_, &QTreeWidget::itemChanged, d,
                     [this](QTreeWidgetItem* item) { OnTreeEndLabelEdit(item); });

    InitUpdateFiles();
    // One empty slot per update file, filled from the front by OnAddFile. attachedCount_, not the
    // vector size, tells how many are in use.
    attachedNames_.assign(updateFiles_.size(), std::string());
    attachedFolders_.assign(updateFiles_.size(), std::string());
    attachedSources_.assign(updateFiles_.size(), std::string());
    InsertTreeRoot();
    chinese_->setChecked(true);
    return TRUE;
}

BOOL CBundlexDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kAddFile: OnAddFile(); return TRUE;
    case kGenerate: OnGeneratePackage(); return TRUE;
    case kBrowse: OnBrowse(); return TRUE;
    default: return Dialog::OnCommand(wParam, lParam);
    }
}

BOOL CBundlexDlg::PreTranslateMessage(MSG* msg) {
    // Enter ends a label edit and never closes the dialog.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && tree_) {
        // tree_ is null until OnInitDialog has run, and Enter takes the ordinary route till then.
        // Moving the focus takes it from an open label editor, which commits its text and so leads
        // to OnTreeEndLabelEdit.
        tree_->setFocus();
        return TRUE;
    }
    return Dialog::PreTranslateMessage(msg);
}

// Only the vector is cleared here, so the list widget must be empty on entry, or its rows and the
// indexes of updateFiles_ drift apart.
void CBundlexDlg::InitUpdateFiles() {
    updateFolder_ = Join(programFolder_, kUpdateFolderName);
    updateFiles_.clear();
    std::set<std::pair<dev_t, ino_t>> visited;
    ScanUpdateFolder(updateFolder_, std::string(), visited);
}

void CBundlexDlg::ScanUpdateFolder(const std::string& folder, const std::string& relative,
                                   std::set<std::pair<dev_t, ino_t>>& visited) {
    // stat follows links, so device and inode name the real folder however it was reached. It is
    // marked before its entries are listed, so a link from a subfolder back to it fails the insert
    // and ends there. A folder reached by two paths is scanned once, and one that cannot be read
    // is passed over without a message.
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !visited.insert({st.st_dev, st.st_ino}).second) return;
    std::vector<files::FolderEntry> entries;
    if (!files::ListFolder(folder, entries)) return;
    for (const files::FolderEntry& e : entries) {
        const std::string rel = relative.empty() ? e.name : relative + "/" + e.name;
        if (e.isFolder) {
            ScanUpdateFolder(Join(folder, e.name), rel, visited);
            continue;
        }
        // Vector and widget must grow together, because selectedRow_ indexes updateFiles_. A file
        // found as "sub/a.dll" is listed as "a.dll" but keeps "sub/a.dll" as its source, which
        // tells it from an "a.dll" elsewhere.
        updateFiles_.push_back({e.name, rel});
        updateList_->addItem(QString::fromStdString(e.name));
    }
}

void CBundlexDlg::InsertTreeRoot() {
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, QStringList(QString::fromUtf8(kRootLabel)));
    root->setFlags(root->flags() | Qt::ItemIsEditable);
    root->setData(0, Qt::UserRole, root->text(0));
    tree_->setCurrentItem(root);
    root->setExpanded(true);
    tree_->setCurrentItem(root);
}

std::string CBundlexDlg::GetSelectedFolderPath() const {
    // Climbs from the current item, putting each parent's label in front. For b below a the path
    // is first "b\", then "a\b\", and the root ends the loop without adding its own label. With no
    // current item the answer is the root's path.
    const QTreeWidgetItem* item = tree_ ? tree_->currentItem() : nullptr;
    if (!item) return std::string(kRootLabel) + "\\";
    std::string label = item->text(0).toStdString();
    std::string path = label + "\\";
    while (label != kRootLabel && item->parent()) {
        item = item->parent();
        label = item->text(0).toStdString();
        if (label != kRootLabel) path = label + "\\" + path;
    }
    return path;
}

void CBundlexDlg::RefillAttachedList() {
    // Folders are matched by their path text, so what OnAddFile stored and what is asked for here
    // must both come from GetSelectedFolderPath.
    const std::string folder = GetSelectedFolderPath();
    attachedList_->clear();
    for (int i = 0; i < attachedCount_; ++i)
        if (attachedFolders_[static_cast<std::size_t>(i)] == folder)
            attachedList_->addItem(QString::fromStdString(attachedNames_[static_cast<std::size_t>(i)]));
}

void CBundlexDlg::OnUpdateFileSelChange() {
    // The row is -1 when no item is current, and the name is then empty; OnAddFile refuses that
    // state. Clearing touches only the view: the attachments stay in the vectors and show again at
    // the next refill.
    selectedRow_ = updateList_->currentRow();
    selectedFileName_ = selectedRow_ >= 0 ? updateList_->item(selectedRow_)->text().toStdString() : std::string();
    attachedList_->clear();
}

void CBundlexDlg::OnTreeClick() { RefillAttachedList(); }

void CBundlexDlg::OnTreeSelChanged() { RefillAttachedList(); }

void CBundlexDlg::OnTreeRightClick() {
    RightClick menu(tree_, this);
    menu.ShowNodeMenu();
    RefillAttachedList();
}

void CBundlexDlg::OnTreeEndLabelEdit(QTreeWidgetItem* item) {
    // setText and setData on a tree item emit itemChanged, which lands back in this handler.
    // editingLabel_ turns those nested calls away, so it must be set before the first write and
    // cleared after the last.
    if (!item || editingLabel_) return;
    editingLabel_ = true;
    const bool isRoot = !item->parent();
    const QString typed = item->text(0);
    // The root's label is put back whatever was typed, because GetSelectedFolderPath recognises
    // the top by that text.
    if (isRoot) {
        item->setText(0, QString::fromUtf8(kRootLabel));
    } else if (!IsFolderLabel(typed.toStdString())) {
        // Not a folder name: the label stays what it was.
        item->setText(0, item->data(0, Qt::UserRole).toString());
    } else {
        // Remembers the accepted label, which is what a later refused edit is put back to.
        item->setData(0, Qt::UserRole, typed);
    }
    editingLabel_ = false;
}

void CBundlexDlg::OnAddFile() {
    selectedFolderPath_ = GetSelectedFolderPath();
    if (selectedFileName_.empty() || selectedRow_ < 0 || selectedRow_ >= UpdateFileCount()) {
        Tell("请选择文件");
        return;
    }
    // The reference points into updateFiles_, so resizing the attached vectors below leaves it
    // valid.
    const std::string& source = updateFiles_[static_cast<std::size_t>(selectedRow_)].source;
    // Duplicates are told by source, not by name: equally named files from two subfolders can both
    // be added, while one file gets a single target folder.
    for (int i = 0; i < attachedCount_; ++i) {
        if (attachedSources_[static_cast<std::size_t>(i)] == source) {
            Tell("此文件已被添加");
            return;
        }
    }
    const auto at = static_cast<std::size_t>(attachedCount_);
    // The three vectors grow together so that one index means the same file in each of them.
    if (attachedNames_.size() <= at) {
        attachedNames_.resize(at + 1);
        attachedFolders_.resize(at + 1);
        attachedSources_.resize(at + 1);
    }
    attachedNames_[at] = selectedFileName_;
    attachedFolders_[at] = selectedFolderPath_;
    attachedSources_[at] = source;
    attachedList_->addItem(QString::fromStdString(selectedFileName_));
    ++attachedCount_;
}

void CBundlexDlg::OnBrowse() {
    DirDialog dialog;
    dialog.m_strTitle = "要打开的文件目录";
    if (dialog.DoBrowse(this)) toothDataEdit_->setPlainText(QString::fromStdString(dialog.m_strPath));
}

bool CBundlexDlg::RunArchiver(const std::string& archive, const std::string& source) {
    std::string error;
    // The -ep1 switch makes rar leave the base folder out of the stored names. Success needs both
    // exit code 0 and an archive on disk. Otherwise the user has been told and the status set
    // here, so callers just return.
    const int code = process::Run({Join(programFolder_, "rar"), "a", "-ep1", archive, source}, {}, &error);
    if (code == 0 && files::Exists(archive)) return true;
    Tell("无法生成压缩文件 " + archive + (error.empty() ? std::string() : "\n" + error));
    status_->setText(QString::fromUtf8(kFailed));
    return false;
}

void CBundlexDlg::OnGeneratePackage() {
    // Emptied first, so that PackagesWritten does not show an earlier result after a run that
    // stops early.
    packagesWritten_.clear();
    // With 5 update files and 3 attached, the message speaks of 2 and nothing is made. Past this
    // point every slot of the attached vectors is filled, so they can be handed over whole.
    if (attachedCount_ < UpdateFileCount()) {
        char text[128];
        std::snprintf(text, sizeof text, "还有%d文件未添加\n  请添加", UpdateFileCount() - attachedCount_);
        Tell(text);
        return;
    }
    status_->setText(QString::fromUtf8(kRunning));
    const std::string toothData = TrimFolderText(toothDataEdit_->toPlainText().toStdString());
    // The archiver packs a lone file as readily as a folder, and fails on a
    // missing one with nothing but its own words: the folder is checked first.
    if (!toothData.empty() && !files::IsFolder(toothData)) {
        Tell(kNoToothDataFolder + toothData);
        status_->setText(QString::fromUtf8(kFailed));
        return;
    }
    std::vector<std::string> entries;
    // The update container and the archives live only until the packages are
    // written: a folder of their own, removed on every way out.
    std::unique_ptr<files::TempFolder> work;
    // With neither update files nor tooth data, work stays null; the blocks below that use it are
    // skipped under the same conditions.
    if (!attachedNames_.empty() || !toothData.empty()) {
        work = std::make_unique<files::TempFolder>("bundlex");
        if (!work->IsValid()) {
            Tell("无法建立临时文件夹\n" + work->error());
            status_->setText(QString::fromUtf8(kFailed));
            return;
        }
    }

    if (!attachedNames_.empty()) {
        // attachedSources_ holds paths relative to updateFolder_, from which this writer opens
        // them. The last argument is false, so the container lands in the work folder as
        // "progUpd", where the archiver picks it up.
        FilesPackageRX container(updateFolder_, work->path());
        if (!container.WritePackage(package::PackageTypeUpdateContainer, attachedSources_, attachedFolders_,
                                    static_cast<int>(attachedSources_.size()), "progUpd", false)) {
            status_->setText(QString::fromUtf8(kFailed));
            return;
        }
        const std::string archive = Join(work->path(), "progUpd.rar");
        if (!RunArchiver(archive, Join(work->path(), "progUpd"))) return;
        entries.push_back("progUpd.rar");
    }
    std::string outputName = "qzfilename.qz";
    if (!toothData.empty()) {
        const std::string archive = Join(work->path(), "toothData.rar");
        if (!RunArchiver(archive, toothData)) return;
        entries.push_back("toothData.rar");
        // For "/data/case7" the last slash is at 5, so the package is called "case7.qz". A text
        // without a slash is used whole, and without tooth data the name set above stays.
        const auto slash = toothData.find_last_of('/');
        outputName = (slash == std::string::npos ? toothData : toothData.substr(slash + 1)) + ".qz";
    }

    // A package that was not written is no success: the writer has said
    // where and why, and the status says it failed.
    bool written = true;
    if (!entries.empty()) {
        // The archives lie directly in the work folder, so their entries are plain file names,
        // each with the root folder as target. The writer reads them from there, but the final
        // true sends the package itself to the desktop folder.
        const std::vector<std::string> folders(entries.size(), package::kRootFolder);
        FilesPackageRX writer(work->path(), work->path());
        const int count = static_cast<int>(entries.size());
        for (const auto& [button, type] : {std::pair{chinese_, package::PackageTypeChineseEdition},
                                           std::pair{english_, package::PackageTypeEnglishEdition}}) {
            if (!button->isChecked()) continue;
            if (writer.WritePackage(type, entries, folders, count, outputName, true))
                packagesWritten_.push_back(writer.PackagePath());
            else
                written = false;
        }
    }
    status_->setText(QString::fromUtf8(written ? kDone : kFailed));
}
