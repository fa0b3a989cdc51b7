/*
 * Shows a patient's case record as a form and carries it to and from a small GBK text file. The
 * setters or LoadRecord fill the members, OnInitDialog copies them into controls, and on OK
 * ReadControls copies the controls back before WriteRecord saves. The members are the only source
 * for writing, so a control that ReadControls does not read never reaches the file. Controls are
 * found again by their numeric id, kept as the Qt object name, so an id may appear only once on
 * the form.
 */
#include "treatment/CDlgCaseHistory.h"

#include "controls/NumberField.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <charconv>
#include <cstdio>

namespace {

constexpr const char* kCaption = "病历";

// The observation fields of the form; nothing reads them.
constexpr const char* kObservations[] = {"咬合关系", "拥挤度", "牙弓形态", "面型", "唇", "颞颌关节",
                                          "不良习惯", "口腔卫生", "治疗计划", "诊断", "中线偏移(mm)"};

// Qt gives the result in local time, so its date() matches the local midnights that ParseDate and
// ReadControls turn into seconds.
QDateTime AsDateTime(std::time_t t) { return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t)); }

// The record's lines: CR LF or LF ended, each cut to the limit on a
// character boundary. *ok goes false on a broken GBK sequence.
std::vector<std::string> RecordLines(const std::string& bytes, bool* ok) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // A last line without LF runs to the end of the bytes. For "A\r\nB" the first pass takes
        // "A" and moves to 3; the second finds no LF, takes "B" and moves to 5, past the size of
        // 4, which ends the loop. A final LF adds no empty line.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only a line past the limit is cut; a lead byte that ends a shorter
        // line is a split pair, which the decoding below refuses.
        if (line.size() > static_cast<std::size_t>(CDlgCaseHistory::kLineLimit))
            line.resize(text::GbkPrefixLength(line, CDlgCaseHistory::kLineLimit));
        bool whole = true;
        lines.push_back(text::GbkToUtf8(line, &whole));
        // The flag is only ever lowered, so one broken line marks the whole record. The caller has
        // to start it as true.
        if (!whole) *ok = false;
        at = end + 1;
    }
    return lines;
}

// The age line: empty, or a whole number of years a patient can have.
bool ReadAge(const std::string& line, int& age) {
    // Set first, so an absent or empty age line counts as 0 and not as damage.
    age = 0;
    if (line.empty()) return true;
    const auto result = std::from_chars(line.data(), line.data() + line.size(), age);
    // The number must use up the whole line: "42" passes, "42x" stops at the x and is refused.
    // "-1" and "151" parse but fall outside the range.
    return result.ec == std::errc() && result.ptr == line.data() + line.size() && age >= 0 &&
           age <= CDlgCaseHistory::kAgeLimit;
}

}  // namespace

CDlgCaseHistory::CDlgCaseHistory(Window* parent) : Dialog(kCaption, parent) {}

CDlgCaseHistory::~CDlgCaseHistory() = default;

std::time_t CDlgCaseHistory::ParseDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    // All three numbers are needed: "2020-5" yields two and gives 0.
    if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return 0;
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 2024-3-15 is stored as 124, 2 and 15.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_isdst = -1;  // daylight saving as the system knows it
    const std::time_t value = std::mktime(&t);
    // mktime reports failure as -1; it is turned into the same 0 that an unreadable text gives, so
    // callers have one value to test.
    return value == static_cast<std::time_t>(-1) ? 0 : value;
}

bool CDlgCaseHistory::WriteRecord(const std::string& path, std::string* error) const {
    std::string bytes;
    // Fields are told apart by line position alone. This order must match the array in LoadRecord,
    // and the age must stay the sixth line, index 5.
    for (const std::string* field : {&name_, &nativePlace_, &number_, &doctor_, &course_})
        bytes += text::Utf8ToGbk(*field) + "\r\n";
    bytes += std::to_string(age_) + "\r\n";
    return files::ReplaceFile(path, bytes, error);
}

bool CDlgCaseHistory::LoadRecord(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    // Checked whole first: a broken GBK pair shown as a replacement character
    // would be written back as '?' by the next OK.
    bool ok = true;
    const std::vector<std::string> lines = RecordLines(bytes, &ok);
    int age = 0;
    // A file with fewer than six lines is accepted; its missing age reads as an empty line, which
    // gives 0.
    if (!ok || !ReadAge(lines.size() > 5 ? lines[5] : std::string(), age)) {
        AppMessageBox(DamagedText(path), MB_OK);
        return false;
    }
    std::string* fields[] = {&name_, &nativePlace_, &number_, &doctor_, &course_};
    // Members are touched only after every check has passed. A line the file lacks clears its
    // field, so nothing of a previously loaded patient stays behind.
    for (std::size_t i = 0; i < 5; ++i) *fields[i] = i < lines.size() ? lines[i] : std::string();
    age_ = age;
    return true;
}

QLineEdit* CDlgCaseHistory::Edit(int id) const {
    // Null before the dialog widget exists and for an id that belongs to another kind of control,
    // such as the sex box or a date; callers test the result.
    return GetDialogWidget() ? GetDialogWidget()->findChild<QLineEdit*>(QString::number(id)) : nullptr;
}

BOOL CDlgCaseHistory::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    d->setSizeGripEnabled(true);
    form_ = new QScrollArea(d);
    form_->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    // Shared by both helpers below, which place the label first and advance the row only with the
    // control, so the two stand side by side.
    int row = 0;
    auto addEdit = [&](const char* label, int id, const std::string& value) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), content), row, 0);
        auto* edit = new QLineEdit(QString::fromStdString(value), content);
        // The name that Edit and ReadControls search by; without it the typed text would never
        // come back to the member.
        edit->setObjectName(QString::number(id));
        grid->addWidget(edit, row++, 1);
    };
    auto addDate = [&](const char* label, int id, std::time_t value) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), content), row, 0);
        auto* date = new QDateEdit(AsDateTime(value).date(), content);
        date->setObjectName(QString::number(id));
        date->setCalendarPopup(true);
        grid->addWidget(date, row++, 1);
    };
    addEdit("姓    名：", kName, name_);
    grid->addWidget(new QLabel(QStringLiteral("性    别："), content), row, 0);
    auto* sex = new QComboBox(content);
    sex->setObjectName(QString::number(kSex));
    // Editable, so setCurrentText shows a stored text that is neither item, and an empty one stays
    // empty instead of turning into the first item.
    sex->setEditable(true);
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    sex->setCurrentText(QString::fromStdString(sex_));
    grid->addWidget(sex, row++, 1);
    addEdit("年    龄：", kAge, std::to_string(age_));
    addDate("出生日期:", kBirthDate, birthDate_);
    addEdit("籍    贯：", kNativePlace, nativePlace_);
    addEdit("编    号：", kNumber, number_);
    addEdit("经治医师:", kDoctor, doctor_);
    addEdit("疗    程：", kCourse, course_);
    addDate("开始日期：", kStartDate, startDate_);
    addDate("完成日期：", kFinishDate, finishDate_);
    for (const char* title : kObservations) {
        auto* group = new QGroupBox(QString::fromUtf8(title), content);
        auto* inside = new QHBoxLayout(group);
        auto* choice = new QComboBox(group);
        choice->setEditable(true);
        inside->addWidget(choice);
        grid->addWidget(group, row++, 0, 1, 2);
    }
    grid->addWidget(CommandButton(*this, content, "生成Execl文件", kExcelButton, ReturnKey::GoesToDialog), row++, 1);
    // The content was created without a parent; the scroll area takes ownership here. Its layout
    // must already be set, as Qt requires for setWidget.
    form_->setWidget(content);

    // The buttons belong to the dialog and not to the scrolled content, so they stay in view
    // however far the form is scrolled.
    QPushButton* ok = CommandButton(*this, d, "确定", IDOK, ReturnKey::GoesToDialog);
    QPushButton* cancel = CommandButton(*this, d, "取消", IDCANCEL, ReturnKey::GoesToDialog);
    QHBoxLayout* buttons = ButtonRowRight({ok, cancel});
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(form_, 1);
    layout->addLayout(buttons);
    d->setWindowState(d->windowState() | Qt::WindowMaximized);
    return TRUE;
}

bool CDlgCaseHistory::ReadControls() {
    QDialog* d = GetDialogWidget();
    // With no controls the members already hold the current values, so this counts as success.
    if (!d) return true;
    // The age first: a refused one leaves every field as it was.
    int age = age_;
    // Read into a local copy, so the member changes only once the number is accepted.
    if (QLineEdit* e = Edit(kAge); e && !numberfield::ReadWhole(e, kAgeField, 0, kAgeLimit, age)) return false;
    age_ = age;
    auto textOf = [&](int id, std::string& field) {
        if (QLineEdit* e = Edit(id)) field = e->text().toStdString();
    };
    textOf(kName, name_);
    textOf(kNativePlace, nativePlace_);
    textOf(kNumber, number_);
    textOf(kDoctor, doctor_);
    textOf(kCourse, course_);
    if (auto* sex = d->findChild<QComboBox*>(QString::number(kSex))) sex_ = sex->currentText().toStdString();
    auto dateOf = [&](int id, std::time_t& field) {
        // The control holds a date only, so the time of day is lost: a value set to 13:30 comes
        // back as 00:00 local time of that day.
        if (auto* e = d->findChild<QDateEdit*>(QString::number(id)))
            field = static_cast<std::time_t>(QDateTime(e->date(), QTime(0, 0)).toSecsSinceEpoch());
    };
    dateOf(kStartDate, startDate_);
    dateOf(kFinishDate, finishDate_);
    dateOf(kBirthDate, birthDate_);
    return true;
}

// A refused age or a failed write returns before EndDialog, so the form stays open with what was
// typed and OK can be pressed again. After a failed write the members already hold the new values.
// With no record path nothing is written and the dialog still ends with IDOK, leaving the caller
// to fetch the values through the getters.
void CDlgCaseHistory::OnOK() {
    if (!ReadControls()) return;
    std::string error;
    if (!recordPath_.empty() && !WriteRecord(recordPath_, &error)) {
        AppMessageBox(kNotSavedText + error, MB_OK);
        return;
    }
    EndDialog(IDOK);
}
