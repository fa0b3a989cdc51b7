// The packing dialog: gathers BMP and STL files from folders, packs them into
// a resource package, or unpacks a package beside itself. The buttons only
// ask for a folder or file and call the plain operations below.
#pragma once

#include "core/ResPackageFileList.h"
#include "platform/ui.h"

#include <string>
#include <vector>

class QListWidget;

class CResFilesPackage : public Dialog {
public:
    enum { IDD = 264 };
    enum ControlId { kFileList = 1136, kPathList = 1154, kAdd = 1125, kExtract = 1173 };

    explicit CResFilesPackage(Window* parent = nullptr);
    ~CResFilesPackage() override;

    // The operations behind Add, OK and Extract.
    int AddFolder(const std::string& folder);
    bool PackTo(const std::string& path, std::string* error = nullptr);
    // -1 (nothing extracted) with the reasons in *problems on failure.
    int ExtractPackage(const std::string& path, std::vector<std::string>* problems = nullptr);

    const ResPackageFileList& Files() const { return files_; }
    // The visible list of file names; null until the dialog exists.
    QListWidget* FileList() const { return fileList_; }

    BOOL OnInitDialog() override;
    void OnAdd();
    void OnOK() override;  // packs into a chosen file; the dialog stays open
    void OnExtract();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillLists();

    ResPackageFileList files_;
    QListWidget* fileList_ = nullptr;  // the names, in package order
    QListWidget* pathList_ = nullptr;  // hidden: the full paths, row by row
};
