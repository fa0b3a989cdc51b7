// The note dialog of one bookmark: a multi-line note of at most 195
// characters, Save and Cancel. The caller hands the note in with SetNote
// before the modal run and takes GetNote after it returned IDOK.
#pragma once

#include "platform/ui.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDlgBookmark : public Dialog {
public:
    enum { IDD = 192 };
    enum ControlId { kNoteEdit = 1026, kSave = 1000, kLimitText = 1323 };
    static constexpr int kMaxNoteLength = 195;
    static constexpr const char* kTitle = "Rename This Bookmark";
    static constexpr const char* kNameCaption = "Name of the bookmark:";
    static constexpr const char* kLimitCaption = "At most 195 characters";

    explicit CDlgBookmark(Window* parent = nullptr);
    ~CDlgBookmark() override = default;

    void SetNote(const std::string& note) { noteIn = note; }
    // The note read out by Save: the edit's text trimmed of white space at both ends.
    const std::string& GetNote() const { return noteOut; }
    // 1 after Save, 0 after Cancel.
    int GetResult() const { return result; }

    BOOL OnInitDialog() override;
    void OnSave();
    // Return outside the note is Save, the dialog's default button.
    void OnOK() override { OnSave(); }
    void OnCancel() override;
    // The edit's text, trimmed; empty before the dialog exists.
    std::string GetNoteText();

    // The current local time as " %Y-%m-%d %H:%M:%S".
    static std::string GetTimeText();
    // Makes "RX.txt" in the folder exist (the folder string becomes the file's
    // path); beeps when it cannot be opened.
    void CreateLogFile();
    void SetFolder(const std::string& f) { folder = f; }
    const std::string& GetFolder() const { return folder; }

    QPlainTextEdit* GetNoteEdit() const { return noteEdit; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string noteIn;
    std::string folder;
    int result = 0;
    std::string noteOut;
    std::string windowTitle = kTitle;
    QPlainTextEdit* noteEdit = nullptr;
};
