// The package generator's dialog: a tooth-data folder, and the files of the
// "更新文件" folder beside the program each attached to a target folder of the
// main program's folder, become one package for the Chinese or the English
// edition. The buttons call the plain operations below, so tests drive them.
#pragma once

#include "platform/ui.h"

#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class CBundlexDlg : public Dialog {
public:
    enum { IDD = 102 };
    enum ControlId {
        kNameEdit = 1000,
        kUpdateList = 1002,
        kFolderTree = 1003,
        kAttachedList = 1004,
        kAddFile = 1005,
        kGenerate = 1006,
        kStatus = 1011,
        kBrowse = 1012,
        kToothDataEdit = 1016,
        kChinese = 1017,
        kEnglish = 1018,
    };
    // programFolder: the folder of the generator (and of rar); update files
    // are found in its "更新文件" folder. The update container and the
    // archives are made in a private temporary folder that is removed once
    // the packages are written.
    explicit CBundlexDlg(const std::string& programFolder, Window* parent = nullptr);
    ~CBundlexDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    void OnUpdateFileSelChange();
    void OnTreeClick();
    void OnTreeSelChanged();
    void OnTreeRightClick();
    void OnTreeEndLabelEdit(QTreeWidgetItem* item);
    void OnAddFile();
    void OnGeneratePackage();
    void OnBrowse();

    // "Root\" for the root, "a\" for its child a, "a\b\" below that.
    std::string GetSelectedFolderPath() const;

    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& UpdateFolder() const { return updateFolder_; }
    const std::string& SelectedFileName() const { return selectedFileName_; }
    int UpdateFileCount() const { return static_cast<int>(updateFiles_.size()); }
    int AttachedCount() const { return attachedCount_; }
    const std::vector<std::string>& AttachedNames() const { return attachedNames_; }
    const std::vector<std::string>& AttachedFolders() const { return attachedFolders_; }
    // The package of the last generation, or empty.
    const std::vector<std::string>& PackagesWritten() const { return packagesWritten_; }

    QListWidget* UpdateList() const { return updateList_; }
    QTreeWidget* FolderTree() const { return tree_; }
    QListWidget* AttachedList() const { return attachedList_; }
    QPlainTextEdit* ToothDataEdit() const { return toothDataEdit_; }
    QLabel* Status() const { return status_; }
    QRadioButton* ChineseButton() const { return chinese_; }
    QRadioButton* EnglishButton() const { return english_; }

    static constexpr const char* kRootLabel = "Root";

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct UpdateFile {
        std::string name;    // shown in the list
        std::string source;  // path below the update folder, where it was found
    };
    void InitUpdateFiles();
    // visited: the folders already scanned, so a link back up is not followed round.
    void ScanUpdateFolder(const std::string& folder, const std::string& relative,
                          std::set<std::pair<dev_t, ino_t>>& visited);
    void InsertTreeRoot();
    void RefillAttachedList();
    bool RunArchiver(const std::string& archive, const std::string& source);
    void Tell(const std::string& text);

    std::string programFolder_;
    std::string updateFolder_;
    std::string selectedFileName_;
    int selectedRow_ = -1;
    std::string selectedFolderPath_;
    std::vector<UpdateFile> updateFiles_;
    int attachedCount_ = 0;
    std::vector<std::string> attachedNames_;
    std::vector<std::string> attachedFolders_;
    std::vector<std::string> attachedSources_;
    std::vector<std::string> packagesWritten_;

    QPlainTextEdit* toothDataEdit_ = nullptr;
    QListWidget* updateList_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QListWidget* attachedList_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* status_ = nullptr;
    QRadioButton* chinese_ = nullptr;
    QRadioButton* english_ = nullptr;
    bool editingLabel_ = false;
};
