/*
 * Runs a small modal dialog for editing one bookmark note. The note given beforehand goes into the
 * edit when the dialog opens, and Save reads it back trimmed before closing. Cancel leaves the
 * output note untouched, so callers should check the result before using it. Two helpers format
 * the local time and create a text file.
 */
#include "treatment/CDlgBookmark.h"

#include "platform/DialogButtons.h"
#include "platform/fs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

CDlgBookmark::CDlgBookmark(Window* parent) : Dialog(std::string(), parent) {}

BOOL CDlgBookmark::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(windowTitle);
    QDialog* d = GetDialogWidget();
    noteEdit = new QPlainTextEdit(d);
    noteEdit->setObjectName(QString::number(kNoteEdit));
    noteEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Longer notes cannot be typed or pasted.
    QObject::connect(noteEdit, &QPlainTextEdit::textChanged, noteEdit, [edit = noteEdit] {
        const QString text = edit->toPlainText();
        if (text.size() <= kMaxNoteLength) return;
        // Setting the text fires textChanged again; that inner call finds 195 characters and
        // returns, which ends the recursion. The cursor then has to be moved back from the start.
        edit->setPlainText(text.left(kMaxNoteLength));
        edit->moveCursor(QTextCursor::End);
    });
    QPushButton* save = CommandButton(*this, d, "Save", kSave);
    QPushButton* cancel = CommandButton(*this, d, "Cancel", IDCANCEL);
    auto* caption = new QLabel(QString::fromUtf8(kNameCaption), d);
    caption->setBuddy(noteEdit);
    auto* limit = new QLabel(QString::fromUtf8(kLimitCaption), d);
    limit->setObjectName(QString::number(kLimitText));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(limit, 1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(caption);
    layout->addWidget(noteEdit, 1);
    layout->addLayout(buttons);

    // Filled after the length check is connected, so an overlong note handed in is cut too.
    // Clearing noteIn keeps it from reappearing in a later run.
    if (!noteIn.empty()) {
        noteEdit->setPlainText(QString::fromStdString(noteIn));
        noteIn.clear();
    }
    noteEdit->setFocus();
    return FALSE;  // the focus is set
}

BOOL CDlgBookmark::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kSave) {
        OnSave();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}

std::string CDlgBookmark::GetNoteText() {
    noteOut = noteEdit ? noteEdit->toPlainText().trimmed().toStdString() : std::string();
    return noteOut;
}

void CDlgBookmark::OnSave() {
    GetNoteText();
    result = 1;
    if (noteEdit) noteEdit->setFocus();
    EndDialog(IDOK);
}

void CDlgBookmark::OnCancel() {
    result = 0;
    Dialog::OnCancel();
}

std::string CDlgBookmark::GetTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, " %Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Mode "a+" creates a missing file and keeps the contents of an existing one. Since folder now
// holds the file path, call SetFolder again before another call.
void CDlgBookmark::CreateLogFile() {
    folder = files::JoinPath(folder, "\\RX.txt");
    if (std::FILE* f = std::fopen(folder.c_str(), "a+"))
        std::fclose(f);
    else
        QApplication::beep();
}
