// The doctor's notes of a case: one free text kept in "Data.dat" of the
// case's treatment folder (a 4-byte length, then the text in GBK with CR LF
// line ends), shown and edited in a multi-line edit. The plan package carries
// the file along with the plans.
#pragma once

#include "platform/ui.h"

#include <string>

class QPlainTextEdit;

class CDlgDoctorDoc : public Dialog {
public:
    enum { IDD = 259 };
    enum ControlId { kTextEdit = 1053 };
    // The edit takes at most this many characters (a line break counts two).
    static constexpr int kTextLimit = 0x80000;

    static std::string DamagedText(const std::string& path) {
        return "The doctor's notes file " + path + " is damaged, its text cannot be shown!";
    }
    static constexpr const char* kNotGbkText =
        "The notes hold characters that cannot be saved, please remove them and save again!";
    static constexpr const char* kNotSavedText = "The notes could not be saved: ";

    explicit CDlgDoctorDoc(Window* parent = nullptr);
    ~CDlgDoctorDoc() override;

    // The notes folder becomes the case's "Working Folder\Treatment".
    void SetCaseFolder(const std::string& caseFolder);
    const std::string& GetNotesFolder() const { return notesFolder_; }
    std::string GetNotesPath() const;

    // The notes as UTF-8 with CR LF line ends. False for a file whose length
    // field is negative or larger than the bytes that follow (the text then
    // stays empty); a missing file reads as an empty text.
    static bool ReadNotes(const std::string& path, std::string* text);
    // The same for the bytes of such a file.
    static bool DecodeNotes(const std::string& bytes, std::string* text);
    // Replaces the file with the text in GBK behind its length. False, the
    // file untouched, when GBK cannot hold the text (*notGbk set) or the
    // file cannot be written (*error says why).
    static bool WriteNotes(const std::string& path, const std::string& text, bool* notGbk, std::string* error);

    BOOL OnInitDialog() override;
    void OnOK() override;

    QPlainTextEdit* TextEdit() const { return edit_; }
    // The edit's text with CR LF line ends, as the edit control gives it.
    std::string GetText() const;

private:
    void KeepWithinLimit();

    std::string notesFolder_;
    QPlainTextEdit* edit_ = nullptr;
};
