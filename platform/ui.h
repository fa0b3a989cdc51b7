// Prompts and dialogs: message boxes, file and folder choosers, popup menus,
// modal and modeless dialogs, property sheets, the wait cursor.
//
// Every prompt goes through the Responder first. Tests answer prompts in code
// by installing a Responder; with MALVORA_HEADLESS=1 a prompt nobody answers
// is not shown: it is reported (stderr, the list of unanswered prompts, and
// the test framework's failure hook) and gets its cancel-like answer, so a
// test fails with the prompt's text instead of waiting for a person.
#pragma once

#include "platform/window.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QDialog;
class QObject;
class QTabWidget;

namespace platform {

enum class PromptKind { MessageBox, OpenFile, SaveFile, Folder, PopupMenu, Dialog };

struct MenuChoice {
    UINT id = 0;
    std::string text;
    bool enabled = true;
    bool separator = false;
    bool checked = false;  // MF_CHECKED: a mode the item switches is on
};

// What is being asked.
struct Prompt {
    PromptKind kind = PromptKind::MessageBox;
    std::string title;                // caption of the box or dialog
    std::string text;                 // message, or the folder chooser's instruction
    UINT style = 0;                   // MB_* of a message box
    std::string path;                 // file name or start folder offered
    std::string filter;               // a file chooser's Windows filter string
    std::string root;                 // the folder chooser's root ("" = anywhere)
    std::vector<MenuChoice> items;    // a popup menu's items
    Window* dialog = nullptr;         // the modal dialog or property sheet being run
    HWND owner = nullptr;             // the window a message box was given, if any
};

// The answer: a button id (IDOK, IDYES, ...) for boxes and dialogs, the
// chosen command for menus (0 = dismissed), the chosen path for choosers.
struct Answer {
    int id = IDCANCEL;
    std::string path;
    static Answer Id(int id) { return Answer{id, {}}; }
    static Answer Path(std::string p) { return Answer{IDOK, std::move(p)}; }
    static Answer Cancel() { return Answer{IDCANCEL, {}}; }
    static Answer Command(UINT id) { return Answer{static_cast<int>(id), {}}; }
};

using PromptHandler = std::function<std::optional<Answer>(const Prompt&)>;

class Responder {
public:
    // Answers with the handler while alive (the newest Responder is asked
    // first; nullopt passes the prompt on to older ones).
    explicit Responder(PromptHandler handler);
    // Answers prompts in order, one answer each; further prompts pass on.
    Responder(std::initializer_list<Answer> answers);
    ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // The prompts this Responder was asked, answered or not.
    const std::vector<Prompt>& Prompts() const { return prompts_; }
    // Answers not used yet.
    size_t Remaining() const { return answers_.size() - next_; }

    // Runs a prompt: a Responder's answer, else (headless) the cancel-like
    // answer with a report, else the interactive chooser.
    static Answer Ask(const Prompt& prompt, const std::function<Answer()>& interactive);
    static bool Headless();
    // Texts of prompts that went unanswered while headless.
    static std::vector<std::string> Unanswered();
    static void ClearUnanswered();
    // Reports a fault in how a prompt was answered (an answer the prompt
    // cannot give) the same way as an unanswered prompt.
    static void ReportFault(const std::string& text);

private:
    std::optional<Answer> Handle(const Prompt& prompt);

    PromptHandler handler_;
    std::vector<Answer> answers_;
    size_t next_ = 0;
    std::vector<Prompt> prompts_;
};

// The cancel-like answer of a prompt: OK for an OK box, No for Yes/No,
// Cancel for boxes with Cancel, no command for menus, no path for choosers.
Answer CancelAnswerOf(const Prompt& prompt);

// A Windows filter string ("Text(*.txt)|*.txt|All Files(*.*)|*.*|") as Qt's
// (";;"-separated "Text(*.txt) (*.txt *.TXT)"); "*.*" matches every file.
std::string QtFilterFromWindows(const std::string& windowsFilter);

// Folder chooser used by the folder dialog.
struct FolderRequest {
    HWND owner = nullptr;
    std::string caption;      // window caption ("" = default)
    std::string instruction;  // text above the tree
    std::string root;         // only this folder and below ("" = anywhere)
    std::string start;        // preselected folder
    bool statusText = false;
    // Called on each selection; false disables OK. May set the status text.
    std::function<bool(const std::string& path, std::string* status)> selectionChanged;
};
// True and the chosen folder when a file-system folder inside the root was
// chosen and accepted by selectionChanged.
bool BrowseForFolder(const FolderRequest& request, std::string* chosen);

}  // namespace platform

// ---- message boxes -----------------------------------------------------------

// The caption of a message box or dialog that names none of its own.
inline constexpr const char* kProgramName = "Malvora";

// MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL (with MB_ICON*); returns IDOK,
// IDCANCEL, IDYES or IDNO. An empty caption becomes the program's name.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
// The application's message box (caption "Malvora").
int AppMessageBox(const std::string& text, UINT type = MB_OK);

// ---- file dialogs ------------------------------------------------------------

class FileDialog {
public:
    // open: an open dialog, else a save dialog. defaultExt (without the dot)
    // is added to a saved name that has none. filter is a Windows filter string.
    FileDialog(bool open, const std::string& defaultExt = {}, const std::string& fileName = {},
               DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = {},
               Window* parent = nullptr);
    void SetTitle(const std::string& title) { title_ = title; }
    void SetInitialFolder(const std::string& folder) { folder_ = folder; }
    int DoModal();  // IDOK or IDCANCEL
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;   // name with extension
    std::string GetFileTitle() const;  // name without extension
    std::string GetFileExt() const;    // extension without the dot
    std::string GetFolderPath() const;

private:
    bool open_;
    std::string defaultExt_, fileName_, filter_, title_, folder_, path_;
    DWORD flags_;
    Window* parent_;
};

// ---- popup menus -------------------------------------------------------------

class PopupMenu {
public:
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const std::string& text = {});
    // MF_BYCOMMAND with MF_ENABLED or MF_GRAYED / MF_DISABLED; returns the
    // previous state (MF_ENABLED or MF_GRAYED) or -1 for an unknown id.
    UINT EnableMenuItem(UINT id, UINT enable);
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
    const std::vector<platform::MenuChoice>& Items() const { return items_; }
    // Shows the menu at (x, y) in screen coordinates. The chosen command is
    // posted to the owner as WM_COMMAND after the menu closes, or returned
    // with TPM_RETURNCMD. Returns the command (TPM_RETURNCMD) or whether one
    // was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, Window* owner);
    void DestroyMenu() { items_.clear(); }

private:
    std::vector<platform::MenuChoice> items_;
};

// ---- dialogs -----------------------------------------------------------------

// A dialog window on a QDialog: build its controls in OnInitDialog on
// GetDialogWidget(). Buttons connected with ConnectButton send WM_COMMAND;
// IDOK and IDCANCEL run OnOK and OnCancel, as do Return and Escape.
class Dialog : public Window {
public:
    explicit Dialog(const std::string& title = {}, Window* parent = nullptr);
    ~Dialog() override;

    // Runs the dialog modally (a prompt: the Responder answers it first; an
    // answer of IDOK or IDCANCEL presses that button, any other id ends the
    // dialog with it) and returns the code given to EndDialog.
    virtual INT_PTR DoModal();
    // Creates the dialog as a hidden modeless window.
    BOOL CreateModeless(Window* parent = nullptr);
    void EndDialog(int result);
    bool IsModal() const { return modal_; }

    QDialog* GetDialogWidget() const;
    // Clicking the button sends WM_COMMAND with the id to the dialog.
    void ConnectButton(QAbstractButton* button, UINT id);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The context of Qt connections that call this object: they end with it,
    // while the dialog's widgets are deleted later.
    QObject* Receiver() const { return receiver_.get(); }

    std::string title_;
    Window* parent_;

private:
    BOOL CreateDialogWindow(Window* parent);

    std::unique_ptr<QObject> receiver_;

    bool modal_ = false;
    bool ended_ = false;
    int result_ = IDCANCEL;
};

class PropertyPage : public Window {
public:
    explicit PropertyPage(const std::string& title) : title_(title) {}
    const std::string& GetTitle() const { return title_; }
    virtual BOOL OnInitDialog() { return TRUE; }  // after the page's window exists
    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }  // FALSE keeps the page active
    virtual void OnOK() {}
    virtual void OnCancel() {}

private:
    std::string title_;
};

// Pages on tabs with OK and Cancel (no Apply). OK asks the active page's
// OnKillActive, then runs every page's OnOK; Cancel runs every OnCancel.
class PropertySheet : public Dialog {
public:
    explicit PropertySheet(const std::string& caption, Window* parent = nullptr);
    void AddPage(PropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return active_; }
    BOOL SetActivePage(int index);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    std::vector<PropertyPage*> pages_;
    QTabWidget* tabs_ = nullptr;
    int active_ = 0;
    bool switching_ = false;
};

// ---- wait cursor -------------------------------------------------------------

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
void BeginWaitCursor();
void EndWaitCursor();
