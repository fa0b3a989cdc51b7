#include "treatment/CDlgSaveFile.h"

#include "platform/DialogButtons.h"
#include "treatment/PlanFileNames.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr const char* kCaption = "保存矫正方案";
constexpr const char* kFirstName = "(QZ)TP1";
// Past this a number is not one of ours; counting it would overflow.
constexpr long long kHighestPlanNumber = 999999999;

}  // namespace

CDlgSaveFile::CDlgSaveFile(Window* parent) : Dialog(kCaption, parent) {}

CDlgSaveFile::~CDlgSaveFile() = default;

void CDlgSaveFile::SetFolder(const std::string& folder) {
    folder_ = folder;
    ProposeName(folder, "*.*");
}

std::string CDlgSaveFile::ProposeName(const std::string& folder, const std::string& pattern) {
    fullName_ = caseNumber_ + JawCode() + "_" + "Tp" + "1";
    long long highest = 0;
    // The folder is listed directly: the process's current directory stays.
    for (const std::string& n : planfiles::FilesOf(folder, pattern)) {
        const std::size_t k = n.find('_');
        // Only names with the jaw code right after the case number: they
        // begin with case, code, "_" and "Tp". Case numbers are usually five
        // characters; a longer one must not cut the numbering off, or every
        // save would replace the last plan.
        if (k != caseNumber_.size() + 2 || n.compare(0, caseNumber_.size(), caseNumber_) != 0) continue;
        if (planfiles::JawOfName(n, false) < 0 || n.compare(k + 1, 2, "Tp") != 0) continue;
        fullName_ = n;
        errno = 0;
        const long long number = std::strtoll(n.c_str() + k + 3, nullptr, 10);
        if (errno == 0 && number <= kHighestPlanNumber && number > highest) highest = number;
    }
    fullName_ = fullName_.substr(0, caseNumber_.size() + 5) + std::to_string(highest + 1);
    return fullName_;
}

BOOL CDlgSaveFile::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    auto* folderLabel = new QLabel(QStringLiteral("存储路径："), d);
    folderEdit_ = new QLineEdit(d);
    folderEdit_->setObjectName(QString::number(kFolderEdit));
    folderEdit_->setReadOnly(true);
    auto* nameLabel = new QLabel(QStringLiteral("请填写存储方案名:"), d);
    prefixLabel_ = new QLabel(QStringLiteral("00000上_"), d);
    prefixLabel_->setObjectName(QString::number(kPrefixLabel));
    nameEdit_ = new QLineEdit(d);
    nameEdit_->setObjectName(QString::number(kNameEdit));
    QPushButton* save = CommandButton(*this, d, "保  存", IDOK, ReturnKey::GoesToDialog);
    save->setDefault(true);
    QPushButton* cancel = CommandButton(*this, d, "取  消", IDCANCEL, ReturnKey::GoesToDialog);

    auto* grid = new QGridLayout;
    grid->addWidget(folderLabel, 0, 0);
    grid->addWidget(folderEdit_, 0, 1, 1, 2);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(prefixLabel_, 1, 1);
    grid->addWidget(nameEdit_, 1, 2);
    grid->setColumnStretch(2, 1);
    QHBoxLayout* buttons = ButtonRowRight({save, cancel});
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    d->resize(460, 120);

    prefixLabel_->setText(QString::fromStdString(caseNumber_ + JawCode() + "_"));
    nameEdit_->setText(QString::fromUtf8(kFirstName));
    folderEdit_->setText(QString::fromStdString(folder_));
    nameEdit_->setFocus();
    return FALSE;  // the focus is set
}

std::string CDlgSaveFile::GetFileName() {
    if (!prefixLabel_ || !nameEdit_) return fullName_;
    fullName_ = prefixLabel_->text().toStdString() + nameEdit_->text().trimmed().toStdString();
    return fullName_;
}

void CDlgSaveFile::OnOK() {
    GetFileName();
    typedName_ = nameEdit_ ? nameEdit_->text().toStdString() : std::string();
    // Blanks alone would name the plan by its case number and jaw code only.
    if (planfiles::IsBlankName(typedName_)) {
        AppMessageBox(kEmptyNameText, MB_OK | MB_ICONWARNING);
        if (nameEdit_) nameEdit_->setFocus();
        return;
    }
    if (planfiles::HasBadCharacter(fullName_)) {
        AppMessageBox(kBadCharactersText, MB_OK);
        return;
    }
    if (CheckExisting(folder_, "*.*")) EndDialog(IDOK);
}

bool CDlgSaveFile::CheckExisting(const std::string& folder, const std::string& pattern) {
    return planfiles::ConfirmReplace(folder, pattern, fullName_);
}
