// The packing dialog: gathers BMP and STL files from folders, packs them into
// a resource package, or unpacks a package beside itself. The buttons only
// ask for a folder or file and call the plain operations below.
#pragma once

#include "core/ResPackageFileList.h"

#include <QDialog>

class QListWidget;

class CResFilesPackage : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kFileList = 1136, kPathList = 1154, kAdd = 1125, kExtract = 1173 };

    explicit CResFilesPackage(QWidget* parent = nullptr);
    ~CResFilesPackage() override;

    // The operations behind Add, OK and Extract.
    int AddFolder(const QString& folder);
    bool PackTo(const QString& path, QString* error = nullptr);
    int ExtractPackage(const QString& path);

    const ResPackageFileList& Files() const { return files_; }
    QListWidget* FileList() const { return fileList_; }

public slots:
    void OnAdd();
    void accept() override;  // OK packs; the dialog stays open
    void OnExtract();

private:
    ResPackageFileList files_;
    QListWidget* fileList_ = nullptr;   // the names, as the package orders them
    QListWidget* pathList_ = nullptr;   // hidden: the full paths, row by row
};
