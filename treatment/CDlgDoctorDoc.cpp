#include "treatment/CDlgDoctorDoc.h"

#include "core/ByteIO.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kCaption = "医生手记";
constexpr const char* kTitle = "Notes";
constexpr std::size_t kLengthSize = 4;

// The edit shows bare line breaks; the file keeps CR LF.
QString FromCrLf(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Characters as the edit control counts them: a line break is two.
int ControlLength(const QString& text) { return text.size() + text.count(QLatin1Char('\n')); }

}  // namespace

CDlgDoctorDoc::CDlgDoctorDoc(Window* parent) : Dialog(kCaption, parent) {}

CDlgDoctorDoc::~CDlgDoctorDoc() = default;

void CDlgDoctorDoc::SetCaseFolder(const std::string& caseFolder) {
    notesFolder_ = files::FindPath(caseFolder, "Working Folder\\Treatment");
}

std::string CDlgDoctorDoc::GetNotesPath() const { return files::JoinPath(notesFolder_, "Data.dat"); }

bool CDlgDoctorDoc::ReadNotes(const std::string& path, std::string* text) {
    text->clear();
    std::string bytes;
    // A file that does not open (missing, or a folder of that name) reads as empty.
    if (files::IsFolder(path) || !files::ReadFile(path, bytes)) return true;
    return DecodeNotes(bytes, text);
}

bool CDlgDoctorDoc::DecodeNotes(const std::string& bytes, std::string* text) {
    text->clear();
    if (bytes.size() < kLengthSize) return false;
    std::int32_t n = 0;
    std::memcpy(&n, bytes.data(), kLengthSize);
    // Only a length that the file holds: anything else is a damaged file,
    // not a text to show in part.
    if (n < 0 || static_cast<std::size_t>(n) > bytes.size() - kLengthSize) return false;
    // A broken GBK sequence is damage too: shown as a replacement character
    // it would be the one thing the next save refuses.
    bool ok = true;
    std::string decoded = text::GbkToUtf8(std::string_view(bytes).substr(kLengthSize, static_cast<std::size_t>(n)), &ok);
    if (!ok) return false;
    *text = std::move(decoded);
    return true;
}

bool CDlgDoctorDoc::WriteNotes(const std::string& path, const std::string& text, bool* notGbk, std::string* error) {
    bool ok = true;
    const std::string gbk = text::Utf8ToGbk(text, &ok);
    if (notGbk) *notGbk = !ok;
    if (!ok) return false;
    std::string bytes(kLengthSize, '\0');
    const std::int32_t n = static_cast<std::int32_t>(gbk.size());
    std::memcpy(&bytes[0], &n, kLengthSize);
    bytes += gbk;
    return files::ReplaceFile(path, bytes, error);
}

BOOL CDlgDoctorDoc::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    SetWindowText(kTitle);
    edit_ = new QPlainTextEdit(d);
    edit_->setObjectName(QString::number(kTextEdit));
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setTabChangesFocus(true);
    QPushButton* save = CommandButton(*this, d, "Save", IDOK, ReturnKey::GoesToDialog);
    QPushButton* cancel = CommandButton(*this, d, "Cancel", IDCANCEL, ReturnKey::GoesToDialog);
    QHBoxLayout* buttons = ButtonRowRight({save, cancel});
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(edit_, 1);
    layout->addLayout(buttons);
    d->resize(520, 420);

    std::string text;
    if (!ReadNotes(GetNotesPath(), &text)) AppMessageBox(DamagedText(GetNotesPath()), MB_OK);
    edit_->setPlainText(FromCrLf(text));
    QObject::connect(edit_, &QPlainTextEdit::textChanged, d, [this] { KeepWithinLimit(); });
    KeepWithinLimit();
    edit_->setFocus();
    return FALSE;  // the focus is set
}

void CDlgDoctorDoc::KeepWithinLimit() {
    const QString text = edit_->toPlainText();
    if (ControlLength(text) <= kTextLimit) return;
    // As the edit control refuses typing past its limit: the end is cut.
    int keep = 0, length = 0;
    while (keep < text.size() && length + (text[keep] == QLatin1Char('\n') ? 2 : 1) <= kTextLimit)
        length += text[keep++] == QLatin1Char('\n') ? 2 : 1;
    const QSignalBlocker quiet(edit_);
    edit_->setPlainText(text.left(keep));
    edit_->moveCursor(QTextCursor::End);
}

std::string CDlgDoctorDoc::GetText() const {
    if (!edit_) return std::string();
    return edit_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

void CDlgDoctorDoc::OnOK() {
    bool notGbk = false;
    std::string error;
    if (WriteNotes(GetNotesPath(), GetText(), &notGbk, &error)) {
        EndDialog(IDOK);
        return;
    }
    // The dialog stays with the text, so nothing typed is lost.
    AppMessageBox(notGbk ? std::string(kNotGbkText) : kNotSavedText + error, MB_OK);
}
