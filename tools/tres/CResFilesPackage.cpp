#include "tools/tres/CResFilesPackage.h"

#include "core/ResFilesCollection.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kFilter = QStringLiteral("File(*.tres)");

}  // namespace

CResFilesPackage::CResFilesPackage(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打包"));
    fileList_ = new QListWidget(this);
    fileList_->setObjectName(QStringLiteral("1136"));
    pathList_ = new QListWidget(this);
    pathList_->setObjectName(QStringLiteral("1154"));
    pathList_->hide();

    auto* add = new QPushButton(QStringLiteral("添加"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* extract = new QPushButton(QStringLiteral("解压"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    connect(add, &QPushButton::clicked, this, &CResFilesPackage::OnAdd);
    connect(ok, &QPushButton::clicked, this, &CResFilesPackage::accept);
    connect(extract, &QPushButton::clicked, this, &CResFilesPackage::OnExtract);
    connect(cancel, &QPushButton::clicked, this, &CResFilesPackage::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, ok, extract, cancel}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fileList_, 1);
    layout->addWidget(pathList_);
    layout->addLayout(buttons);
}

CResFilesPackage::~CResFilesPackage() = default;

int CResFilesPackage::AddFolder(const QString& folder) {
    const int added = files_.AddFolder(folder.toStdString());
    fileList_->clear();
    pathList_->clear();
    for (const ResPackageFileList::File& f : files_.Files()) {
        fileList_->addItem(QString::fromStdString(f.name));
        pathList_->addItem(QString::fromStdString(f.path));
    }
    return added;
}

bool CResFilesPackage::PackTo(const QString& path, QString* error) {
    std::string why;
    const bool ok = ResFilesCollection::Write(files_.Names(), files_.Paths(), path.toStdString(), &why);
    if (!ok && error) *error = QString::fromStdString(why);
    return ok;
}

int CResFilesPackage::ExtractPackage(const QString& path) {
    ResFilesCollection package;
    return package.ExtractAll(path.toStdString());
}

void CResFilesPackage::OnAdd() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Open"));
    if (!folder.isEmpty()) AddFolder(folder);
}

void CResFilesPackage::accept() {
    QFileDialog dialog(this, QStringLiteral("Save File"), QStringLiteral("toothres"), kFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("tres"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString error;
    if (!PackTo(dialog.selectedFiles().first(), &error))
        QMessageBox::warning(this, windowTitle(), QStringLiteral("The package was not written: ") + error);
}

void CResFilesPackage::OnExtract() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select Open File"), QString(), kFilter);
    if (path.isEmpty()) return;
    if (ExtractPackage(path) < 0)
        QMessageBox::warning(this, windowTitle(), QStringLiteral("The package cannot be read: ") + path);
}
