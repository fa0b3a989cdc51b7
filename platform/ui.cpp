// Prompts through the Responder, and the Qt dialogs behind them.
#include "platform/ui.h"

#include "platform/window_bridge.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A test program defines this to turn a report into a test failure.
extern "C" __attribute__((weak)) void MalvoraUnansweredPrompt(const char* text);

namespace platform {

namespace {

// Held in a function so that the list exists before the first Responder registers, even one built
// during static initialisation. The pointers are not owned; each Responder adds and removes
// itself.
std::vector<Responder*>& Stack() {
    static std::vector<Responder*> stack;
    return stack;
}

std::vector<std::string>& UnansweredList() {
    static std::vector<std::string> list;
    return list;
}

const char* KindName(PromptKind kind) {
    switch (kind) {
    case PromptKind::MessageBox: return "message box";
    case PromptKind::OpenFile: return "open-file dialog";
    case PromptKind::SaveFile: return "save-file dialog";
    case PromptKind::Folder: return "folder dialog";
    case PromptKind::PopupMenu: return "popup menu";
    case PromptKind::Dialog: return "dialog";
    }
    // Reached only for a value outside the enumeration.
    return "prompt";
}

// Builds the line a failed run shows. A menu with one item reads: popup menu "" [101 Open; ].
// Separators are left out, while disabled items are listed like the others.
std::string Describe(const Prompt& p) {
    std::string d = std::string(KindName(p.kind)) + " \"" + p.title + "\"";
    if (!p.text.empty()) d += ": " + p.text;
    if (p.kind == PromptKind::PopupMenu) {
        d += " [";
        for (const MenuChoice& c : p.items)
            if (!c.separator) d += std::to_string(c.id) + " " + c.text + "; ";
        d += "]";
    }
    return d;
}

void Report(const std::string& text) {
    UnansweredList().push_back(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // The function is declared weak, so its address is null unless the program defines it; without
    // this test the call would jump to null.
    if (MalvoraUnansweredPrompt) MalvoraUnansweredPrompt(text.c_str());
}

}  // namespace

Responder::Responder(PromptHandler handler) : handler_(std::move(handler)) { Stack().push_back(this); }

Responder::Responder(std::initializer_list<Answer> answers) : answers_(answers) { Stack().push_back(this); }

Responder::~Responder() {
    auto& s = Stack();
    // Removes by address rather than popping the last entry, so Responders may be destroyed in any
    // order.
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
}

std::optional<Answer> Responder::Handle(const Prompt& prompt) {
    // Recorded before an answer is sought, so prompts_ also holds prompts that this Responder
    // passes on.
    prompts_.push_back(prompt);
    // A handler takes the place of the answer list. In either form an empty result means "not
    // mine", and Ask goes on to the next older Responder.
    if (handler_) return handler_(prompt);
    if (next_ < answers_.size()) return answers_[next_++];
    return std::nullopt;
}

bool Responder::Headless() {
    const char* v = std::getenv("MALVORA_HEADLESS");
    // Unset, empty and "0" mean interactive; any other text, even "no", means headless.
    return v && std::strcmp(v, "0") != 0 && *v;
}

std::vector<std::string> Responder::Unanswered() { return UnansweredList(); }
void Responder::ClearUnanswered() { UnansweredList().clear(); }
// Faults go into the same list as unanswered prompts, so a check of Unanswered also finds answers
// that did not fit.
void Responder::ReportFault(const std::string& text) { Report(text); }

// Every prompt in this file passes through here. The interactive function runs before Ask returns
// or not at all, which is why callers may capture their locals by reference. Its answer comes back
// on the same path as a Responder's, so the checks callers make afterwards cover both.
Answer Responder::Ask(const Prompt& prompt, const std::function<Answer()>& interactive) {
    // Newest first; a copy, since a handler may install or remove Responders.
    std::vector<Responder*> stack = Stack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (auto answer = (*it)->Handle(prompt)) return *answer;
    // Tested after the Responders, so scripted answers work in a headless run as well and only a
    // prompt nobody took is reported.
    if (Headless()) {
        Report("Unanswered prompt: " + Describe(prompt));
        return CancelAnswerOf(prompt);
    }
    // Needed only now: an answer from a Responder, or the headless one, is returned without
    // starting Qt here.
    EnsureApplication();
    return interactive();
}

// The answer for a prompt that is dismissed. For the message box styles that MessageBox lists, it
// is one of the buttons shown, so a yes/no box gives IDNO and abort/retry/ignore gives IDABORT, as
// neither has a Cancel button.
Answer CancelAnswerOf(const Prompt& prompt) {
    switch (prompt.kind) {
    case PromptKind::MessageBox:
        switch (prompt.style & MB_TYPEMASK) {
        case MB_OK: return Answer::Id(IDOK);
        case MB_YESNO: return Answer::Id(IDNO);
        case MB_ABORTRETRYIGNORE: return Answer::Id(IDABORT);
        default: return Answer::Id(IDCANCEL);
        }
    case PromptKind::PopupMenu: return Answer::Command(0);
    default: return Answer::Cancel();
    }
}

// Turns "Text|*.txt;*.log|All|*.*||" into "Text (*.txt *.TXT *.log *.LOG);;All (*)". An empty
// filter gives an empty string, and the file dialog then sets no filter.
std::string QtFilterFromWindows(const std::string& windowsFilter) {
    // Pairs of description and patterns, each ended by '|'.
    std::vector<std::string> parts;
    std::string cur;
    for (char c : windowsFilter) {
        if (c == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Keeps a last pattern that lacks its closing '|'.
    if (!cur.empty()) parts.push_back(cur);
    std::string out;
    // Steps by pairs; a description left without patterns, such as the empty part made by a
    // closing "||", is not reached.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string& description = parts[i];
        std::string patterns;
        size_t start = 0;
        const std::string& windowsPatterns = parts[i + 1];
        // Each round moves start past the next ';'. After the last piece end is the size, so start
        // becomes size + 1 and the loop stops.
        while (start <= windowsPatterns.size()) {
            size_t end = windowsPatterns.find(';', start);
            if (end == std::string::npos) end = windowsPatterns.size();
            std::string pat = windowsPatterns.substr(start, end - start);
            while (!pat.empty() && pat.front() == ' ') pat.erase(pat.begin());
            while (!pat.empty() && pat.back() == ' ') pat.pop_back();
            if (!pat.empty()) {
                // Windows matches "*.*" against every name and ignores case.
                if (pat == "*.*" || pat == "*") {
                    patterns += patterns.empty() ? "*" : " *";
                } else {
                    QString lower = QString::fromStdString(pat).toLower();
                    QString upper = QString::fromStdString(pat).toUpper();
                    patterns += (patterns.empty() ? "" : " ") + lower.toStdString();
                    if (upper != lower) patterns += " " + upper.toStdString();
                }
            }
            start = end + 1;
        }
        // A pair with only blanks or semicolons for patterns is dropped, since its empty brackets
        // would match nothing useful.
        if (patterns.empty()) continue;
        if (!out.empty()) out += ";;";
        out += description + " (" + patterns + ")";
    }
    return out;
}

namespace {

// Dialogs are attached to the top-level window, not to the control that asked. Without an owner
// the active window is used, which may be null.
QWidget* OwnerWidget(HWND owner) {
    QWidget* w = WidgetOf(owner);
    return w ? w->window() : QApplication::activeWindow();
}

// Both paths are made absolute and cleaned first, so "/data/../etc" does not count as inside
// "/data". An empty root sets no limit.
bool Inside(const QString& path, const QString& root) {
    if (root.isEmpty()) return true;
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    // The slash is what keeps "/data2" out of "/data". The root "/" already ends in one, and a
    // second would match no path.
    return p == r || p.startsWith(r.endsWith('/') ? r : r + '/');
}

}  // namespace

// Returns true only for an accepted folder; otherwise *chosen is left as it was. The rules for
// root and selection are applied twice: in the dialog to guide the user, and after Ask because a
// Responder's answer never passed through the dialog.
bool BrowseForFolder(const FolderRequest& request, std::string* chosen) {
    Prompt prompt;
    prompt.kind = PromptKind::Folder;
    prompt.title = request.caption;
    prompt.text = request.instruction;
    prompt.path = request.start;
    prompt.root = request.root;
    const Answer answer = Responder::Ask(prompt, [&] {
        QFileDialog dlg(OwnerWidget(request.owner));
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        // The code below looks for the button box among the dialog's child widgets, which a native
        // dialog would not provide.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        if (!request.caption.empty()) dlg.setWindowTitle(QString::fromStdString(request.caption));
        dlg.setLabelText(QFileDialog::LookIn, QString::fromStdString(request.instruction));
        const QString root = QString::fromStdString(request.root);
        const QString start = QString::fromStdString(request.start);
        // A start outside the root is ignored in favour of the root itself, or of the home folder
        // when there is no root.
        dlg.setDirectory(!start.isEmpty() && Inside(start, root) ? start : (root.isEmpty() ? QDir::homePath() : root));
        // Keep the browser inside its root, and let the selection rule
        // enable OK.
        QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, root](const QString& dir) {
            if (!Inside(dir, root)) dlg.setDirectory(root);
        });
        // Runs as the highlighted entry changes. Without a selection rule ok stays true, so OK
        // remains enabled. The button is found by its role because its text varies with mode and
        // language.
        QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [&dlg, &request](const QString& path) {
            std::string status;
            bool ok = true;
            if (request.selectionChanged) ok = request.selectionChanged(path.toStdString(), &status);
            if (request.statusText) dlg.setLabelText(QFileDialog::FileName, QString::fromStdString(status));
            if (auto* box = dlg.findChild<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setEnabled(ok);
        });
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return Answer::Cancel();
        return Answer::Path(dlg.selectedFiles().front().toStdString());
    });
    if (answer.id != IDOK || answer.path.empty()) return false;
    const QString path = QString::fromStdString(answer.path);
    // Only a real folder inside the root, and one the selection rule accepts.
    if (!QFileInfo(path).isDir() || !Inside(path, QString::fromStdString(request.root))) return false;
    std::string status;
    // The rule is called once more for the final path, so a callback must accept repeated calls
    // for the same folder.
    if (request.selectionChanged && !request.selectionChanged(answer.path, &status)) return false;
    if (chosen) *chosen = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString();
    return true;
}

}  // namespace platform

using platform::Answer;
using platform::Prompt;
using platform::PromptKind;
using platform::Responder;

// ---- message boxes -------------------------------------------------------------

int MessageBox(HWND owner, const std::string& text, const std::string& given, UINT type) {
    // An empty caption falls back to the program's name, and Responders see that name as the title
    // too.
    const std::string caption = given.empty() ? std::string(kProgramName) : given;
    Prompt prompt;
    prompt.kind = PromptKind::MessageBox;
    prompt.title = caption;
    prompt.text = text;
    prompt.style = type;
    prompt.owner = owner;
    // The one list of button ids serves twice: to build the box, and to check the answer, whoever
    // gave it.
    std::vector<int> allowed;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: allowed = {IDOK, IDCANCEL}; break;
    case MB_YESNO: allowed = {IDYES, IDNO}; break;
    case MB_YESNOCANCEL: allowed = {IDYES, IDNO, IDCANCEL}; break;
    case MB_RETRYCANCEL: allowed = {IDRETRY, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: allowed = {IDABORT, IDRETRY, IDIGNORE}; break;
    default: allowed = {IDOK}; break;
    }
    Answer answer = Responder::Ask(prompt, [&] {
        QMessageBox box(platform::OwnerWidget(owner));
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text));
        switch (type & MB_ICONMASK) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: break;
        }
        // Pairs each button with its Win32 id, since Qt's own result codes differ. The box owns
        // the buttons.
        std::vector<std::pair<QAbstractButton*, int>> buttons;
        auto add = [&](QMessageBox::StandardButton b, int id) { buttons.emplace_back(box.addButton(b), id); };
        for (int id : allowed) {
            switch (id) {
            case IDOK: add(QMessageBox::Ok, id); break;
            case IDCANCEL: add(QMessageBox::Cancel, id); break;
            case IDYES: add(QMessageBox::Yes, id); break;
            case IDNO: add(QMessageBox::No, id); break;
            case IDRETRY: add(QMessageBox::Retry, id); break;
            case IDABORT: add(QMessageBox::Abort, id); break;
            case IDIGNORE: add(QMessageBox::Ignore, id); break;
            }
        }
        box.exec();
        for (auto& [button, id] : buttons)
            if (box.clickedButton() == button) return Answer::Id(id);
        // Reached when the box closed without any of these buttons being recorded as clicked.
        return platform::CancelAnswerOf(prompt);
    });
    // A Responder can answer anything. IDYES for a box with only OK is reported, and the caller
    // gets IDOK, so it never sees an id its style does not offer.
    if (std::find(allowed.begin(), allowed.end(), answer.id) == allowed.end()) {
        Responder::ReportFault("Answer " + std::to_string(answer.id) + " is not a button of message box \"" +
                               caption + "\": " + text);
        return platform::CancelAnswerOf(prompt).id;
    }
    return answer.id;
}

int AppMessageBox(const std::string& text, UINT type) { return MessageBox(nullptr, text, kProgramName, type); }

// ---- file dialogs --------------------------------------------------------------

FileDialog::FileDialog(bool open, const std::string& defaultExt, const std::string& fileName, DWORD flags,
                       const std::string& filter, Window* parent)
    : open_(open), defaultExt_(defaultExt), fileName_(fileName), filter_(filter), flags_(flags), parent_(parent) {}

// Returns IDOK with path_ set, or IDCANCEL with path_ unchanged, so a cancelled second run keeps
// the earlier choice.
int FileDialog::DoModal() {
    Prompt prompt;
    prompt.kind = open_ ? PromptKind::OpenFile : PromptKind::SaveFile;
    prompt.title = title_.empty() ? (open_ ? "Open" : "Save As") : title_;
    prompt.path = fileName_;
    prompt.filter = filter_;
    Answer answer = Responder::Ask(prompt, [&] {
        QFileDialog dlg(platform::OwnerWidget(parent_ ? parent_->GetSafeHwnd() : nullptr));
        dlg.setWindowTitle(QString::fromStdString(prompt.title));
        dlg.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dlg.setFileMode(open_ ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The Qt option is the opposite of the Windows flag: without OFN_OVERWRITEPROMPT the
        // dialog must not ask.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & OFN_OVERWRITEPROMPT));
        const std::string qtFilter = platform::QtFilterFromWindows(filter_);
        if (!qtFilter.empty()) dlg.setNameFilter(QString::fromStdString(qtFilter));
        if (!folder_.empty()) dlg.setDirectory(QString::fromStdString(folder_));
        if (!fileName_.empty()) dlg.selectFile(QString::fromStdString(fileName_));
        // The dialog adds the suffix to names typed in it; the step after Ask does the same for a
        // path given by a Responder.
        if (!defaultExt_.empty()) dlg.setDefaultSuffix(QString::fromStdString(defaultExt_));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return Answer::Cancel();
        return Answer::Path(dlg.selectedFiles().front().toStdString());
    });
    if (answer.id != IDOK || answer.path.empty()) return IDCANCEL;
    path_ = answer.path;
    // A saved name without an extension gets the default one.
    if (!open_ && !defaultExt_.empty() && QFileInfo(QString::fromStdString(path_)).suffix().isEmpty())
        path_ += "." + defaultExt_;
    return IDOK;
}

std::string FileDialog::GetFileName() const { return QFileInfo(QString::fromStdString(path_)).fileName().toStdString(); }
// The name without its last extension: for "a.tar.gz" this is "a.tar", and GetFileExt gives "gz"
// without the dot.
std::string FileDialog::GetFileTitle() const {
    return QFileInfo(QString::fromStdString(path_)).completeBaseName().toStdString();
}
std::string FileDialog::GetFileExt() const { return QFileInfo(QString::fromStdString(path_)).suffix().toStdString(); }
std::string FileDialog::GetFolderPath() const {
    return path_.empty() ? std::string() : QFileInfo(QString::fromStdString(path_)).absolutePath().toStdString();
}

// ---- popup menus ---------------------------------------------------------------

BOOL PopupMenu::AppendMenu(UINT flags, UINT_PTR id, const std::string& text) {
    platform::MenuChoice c;
    c.id = static_cast<UINT>(id);
    c.text = text;
    c.separator = (flags & MF_SEPARATOR) != 0;
    c.enabled = !(flags & (MF_GRAYED | MF_DISABLED));
    c.checked = (flags & MF_CHECKED) != 0;
    items_.push_back(c);
    return TRUE;
}

UINT PopupMenu::EnableMenuItem(UINT id, UINT enable) {
    // Separators are passed over because their id is no command and could equal the one sought.
    // The first match is changed and its earlier state returned.
    for (platform::MenuChoice& c : items_)
        if (!c.separator && c.id == id) {
            UINT previous = c.enabled ? MF_ENABLED : MF_GRAYED;
            c.enabled = !(enable & (MF_GRAYED | MF_DISABLED));
            return previous;
        }
    return static_cast<UINT>(-1);
}

UINT PopupMenu::GetMenuState(UINT id, UINT) const {
    for (const platform::MenuChoice& c : items_)
        if (!c.separator && c.id == id) return (c.enabled ? MF_ENABLED : MF_GRAYED) | (c.checked ? MF_CHECKED : 0);
    // Has every bit set, so callers must compare with it before testing single flags; an enabled,
    // unchecked item gives 0.
    return static_cast<UINT>(-1);
}

// The result has two meanings. With TPM_RETURNCMD it is the chosen command id, or 0 for none, and
// nothing is posted; otherwise the owner is sent the choice as WM_COMMAND and the result only
// tells whether there was one.
BOOL PopupMenu::TrackPopupMenu(UINT flags, int x, int y, Window* owner) {
    Prompt prompt;
    prompt.kind = PromptKind::PopupMenu;
    prompt.items = items_;
    Answer answer = Responder::Ask(prompt, [&] {
        QMenu menu(platform::OwnerWidget(owner ? owner->GetSafeHwnd() : nullptr));
        std::vector<std::pair<QAction*, UINT>> actions;
        for (const platform::MenuChoice& c : items_) {
            if (c.separator) {
                menu.addSeparator();
                continue;
            }
            QAction* a = menu.addAction(QString::fromStdString(c.text));
            a->setEnabled(c.enabled);
            // Only items now checked are made checkable. A click may flip the mark on this
            // temporary action, but items_ keeps its state until the caller changes it.
            a->setCheckable(c.checked);
            a->setChecked(c.checked);
            actions.emplace_back(a, c.id);
        }
        // The position is in screen coordinates. A dismissed menu gives null, which matches no
        // action and so ends as command 0.
        QAction* picked = menu.exec(QPoint(x, y));
        for (auto& [action, id] : actions)
            if (action == picked) return Answer::Command(id);
        return Answer::Command(0);
    });
    UINT command = answer.id > 0 ? static_cast<UINT>(answer.id) : 0;
    if (command) {
        // Qt offers no disabled item for picking, but a Responder can name one, or an id not in
        // the menu. Such an answer is reported and treated as no choice.
        const bool offered = std::any_of(items_.begin(), items_.end(), [&](const platform::MenuChoice& c) {
            return !c.separator && c.enabled && c.id == command;
        });
        if (!offered) {
            Responder::ReportFault("Command " + std::to_string(command) + " is not an enabled item of the menu");
            command = 0;
        }
    }
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    // The high word 0 marks a menu choice, as in Win32, and the low word carries the id.
    if (command && owner) owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(command), 0), 0);
    return command ? TRUE : FALSE;
}

// ---- dialogs -------------------------------------------------------------------

namespace {

// Sizes a dialog to its contents and centres it on its owner's window, or on
// the program's main window when it has no owner.
void CentreOnOwner(QDialog* d, Window* parent) {
    if (!d) return;
    // The owner's top-level window; without one, the program's main window
    // (the active one, else the first shown window that is no dialog).
    QWidget* owner = parent && parent->GetWidget() ? parent->GetWidget()->window() : nullptr;
    if (!owner) owner = QApplication::activeWindow();
    // The active window may be the dialog itself, and centring it on itself would leave it where
    // it is.
    if (!owner || owner == d) {
        owner = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != d && w->isVisible() && !qobject_cast<QDialog*>(w)) {
                owner = w;
                break;
            }
    }
    // Brings the layout up to date, since controls just added would otherwise be missing from the
    // size hint read next.
    if (d->layout()) d->layout()->activate();
    // Grows the dialog where its contents need it but never shrinks a size already set.
    const QSize size = d->size().expandedTo(d->minimumSizeHint());
    d->resize(size);
    QRect area = owner ? owner->frameGeometry() : QRect();
    // With no usable owner the primary screen serves as the area; without a screen the dialog
    // keeps its new size but is not moved.
    if (!area.isValid()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
        else return;
    }
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    // Kept on the owner's screen, title bar first.
    if (QScreen* screen = QGuiApplication::screenAt(area.center())) {
        const QRect avail = screen->availableGeometry();
        // Right and bottom come first so that left and top win when the dialog is too big. At 1200
        // wide on a screen from 0 to 999, the first step puts its left edge at -200 and the later
        // one brings it back to 0.
        if (placed.right() > avail.right()) placed.moveRight(avail.right());
        if (placed.bottom() > avail.bottom()) placed.moveBottom(avail.bottom());
        if (placed.left() < avail.left()) placed.moveLeft(avail.left());
        if (placed.top() < avail.top()) placed.moveTop(avail.top());
    }
    d->move(placed.topLeft());
}

}  // namespace

Dialog::Dialog(const std::string& title, Window* parent)
    : title_(title), parent_(parent), receiver_(std::make_unique<QObject>()) {}

Dialog::~Dialog() { DestroyWindow(); }

QWidget* Dialog::CreateWidget(QWidget* parent, bool) {
    auto* d = new platform::bridge::Bridged<QDialog>(parent);
    // Lets the dialog itself take the keyboard focus, so Escape and Return can reach it even when
    // no control holds the focus.
    d->setFocusPolicy(Qt::StrongFocus);
    return d;
}

// Null when there is no window or its widget is no QDialog.
QDialog* Dialog::GetDialogWidget() const { return qobject_cast<QDialog*>(GetWidget()); }

BOOL Dialog::CreateDialogWindow(Window* parent) {
    // An open window is kept as it is, and OnInitDialog does not run a second time.
    if (GetSafeHwnd()) return TRUE;
    RECT rect{100, 100, 500, 400};
    if (!Create(parent, rect, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, title_)) return FALSE;
    // Cleared before OnInitDialog, so an override may call EndDialog there and have it count.
    ended_ = false;
    OnInitDialog();
    // A dialog that names itself nowhere still says whose it is.
    if (GetWindowText().empty()) SetWindowText(kProgramName);
    // Comes after OnInitDialog because the controls made there decide the size; the rectangle
    // passed to Create is only a starting value.
    CentreOnOwner(GetDialogWidget(), parent);
    return TRUE;
}

BOOL Dialog::CreateModeless(Window* parent) {
    modal_ = false;
    return CreateDialogWindow(parent ? parent : parent_);
}

// Creates the window, asks for an answer, and destroys the window again. The window exists before
// Ask so that a Responder can work on the real dialog through prompt.dialog; it may even end it
// there, in which case its answer id is ignored. Returns -1 when the window cannot be created.
INT_PTR Dialog::DoModal() {
    modal_ = true;
    ended_ = false;
    // The result if the window goes away without EndDialog.
    result_ = IDCANCEL;
    if (!CreateDialogWindow(parent_)) return -1;
    Prompt prompt;
    prompt.kind = PromptKind::Dialog;
    prompt.title = title_;
    prompt.dialog = this;
    Answer answer = Responder::Ask(prompt, [&] {
        QDialog* d = GetDialogWidget();
        // exec returns whenever the QDialog is hidden, even if an OnOK override refused to finish.
        // The loop therefore goes by ended_, which EndDialog sets, and shows the dialog again
        // until then or until its window is gone.
        d->setModal(true);
        while (!ended_ && GetSafeHwnd()) d->exec();
        return Answer::Id(result_);
    });
    if (!ended_) {
        // An answer presses the button it names.
        if (answer.id == IDOK) OnOK();
        else if (answer.id == IDCANCEL) OnCancel();
        else EndDialog(answer.id);
        // OnOK or OnCancel may refuse, for example over invalid input. No user is there to correct
        // it, so the refusal is reported and the dialog ends as cancelled instead of hanging.
        if (!ended_) {
            Responder::ReportFault("Dialog \"" + title_ + "\" did not close on answer " + std::to_string(answer.id));
            EndDialog(IDCANCEL);
        }
    }
    // Taken before DestroyWindow, so nothing that runs during the teardown can alter what is
    // returned.
    const int result = result_;
    DestroyWindow();
    modal_ = false;
    return result;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    // Must be set before done, which makes exec return: the loop in DoModal would otherwise show
    // the dialog again.
    ended_ = true;
    if (QDialog* d = GetDialogWidget()) {
        // A modeless dialog is only hidden. Its window lives on until DestroyWindow, which the
        // destructor calls.
        if (modal_) d->done(result);
        else d->hide();
    }
}

void Dialog::ConnectButton(QAbstractButton* button, UINT id) {
    // A click becomes a WM_COMMAND message, so it meets the same handlers as the keyboard.
    // Receiver() ties the connection to its lifetime, after which the captured this is no longer
    // used.
    QObject::connect(button, &QAbstractButton::clicked, Receiver(), [this, id] {
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(id), BN_CLICKED), 0);
    });
}

BOOL Dialog::OnInitDialog() { return TRUE; }
void Dialog::OnOK() { EndDialog(IDOK); }
void Dialog::OnCancel() { EndDialog(IDCANCEL); }

// An override should pass ids it does not handle on to this one, or OK and Cancel stop working.
BOOL Dialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

void Dialog::OnClose() { OnCancel(); }

LRESULT Dialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The dialog keys: Escape cancels, Return presses OK. A modeless
    // window left by Escape goes as by its close box: a bare cancel would
    // hide it without its own close steps.
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) return SendMessage(modal_ ? WM_COMMAND : WM_CLOSE, modal_ ? IDCANCEL : 0, 0);
    // A bare IDOK equals the message ConnectButton sends, because BN_CLICKED is 0, so Return and a
    // click on OK take the same way.
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) return SendMessage(WM_COMMAND, IDOK, 0);
    return Window::DefWindowProc(msg, wParam, lParam);
}

BOOL Dialog::PreTranslateMessage(MSG* msg) {
    // Escape leaves the dialog from whichever of its own windows holds the
    // keys (a drawing panel inside it, say), not only from the dialog itself.
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && msg->hwnd != GetSafeHwnd()) {
        // Only a widget whose top-level window is this dialog counts, so a second dialog opened
        // above it keeps its own Escape.
        QWidget* source = platform::WidgetOf(msg->hwnd);
        if (source && GetWidget() && source->window() == GetWidget()) {
            SendMessage(WM_KEYDOWN, VK_ESCAPE, msg->lParam);
            // Marks the key as handled, so the inner window does not receive it as well.
            return TRUE;
        }
    }
    return Window::PreTranslateMessage(msg);
}

// ---- property sheets -----------------------------------------------------------

PropertySheet::PropertySheet(const std::string& caption, Window* parent) : Dialog(caption, parent) {}

void PropertySheet::AddPage(PropertyPage* page) {
    // The sheet keeps the pointer, so the page must outlive its use here. A page added after
    // OnInitDialog gets no tab.
    if (page) pages_.push_back(page);
}

PropertyPage* PropertySheet::GetPage(int index) const {
    // Any index out of range gives null, including -1, so callers test the result and not the
    // index.
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

BOOL PropertySheet::OnInitDialog() {
    QDialog* d = GetDialogWidget();
    auto* layout = new QVBoxLayout(d);
    tabs_ = new QTabWidget(d);
    layout->addWidget(tabs_);
    for (PropertyPage* page : pages_) {
        // A page that already has a window is reused. Every page is created and initialised up
        // front, so its controls exist before its tab is first opened.
        if (!page->GetSafeHwnd()) page->Create(this, RECT{0, 0, 400, 300}, WS_CHILD | WS_VISIBLE);
        tabs_->addTab(page->GetWidget(), QString::fromStdString(page->GetTitle()));
        page->OnInitDialog();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    layout->addWidget(buttons);
    ConnectButton(buttons->button(QDialogButtonBox::Ok), IDOK);
    ConnectButton(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    active_ = 0;
    if (PropertyPage* first = GetPage(0)) first->OnSetActive();
    // Connected after the tabs are added, because adding the first tab to a QTabWidget already
    // emits currentChanged.
    QObject::connect(tabs_, &QTabWidget::currentChanged, Receiver(), [this](int index) {
        if (switching_ || index == active_) return;
        // Qt has switched the tab by now, so a page that refuses to be left gets its tab put back.
        // active_ still names the old page, and switching_ keeps the signal caused by the reset
        // from being taken for a new change.
        if (PropertyPage* old = GetPage(active_); old && !old->OnKillActive()) {
            switching_ = true;
            tabs_->setCurrentIndex(active_);
            switching_ = false;
            return;
        }
        active_ = index;
        if (PropertyPage* page = GetPage(index)) page->OnSetActive();
    });
    return TRUE;
}

BOOL PropertySheet::SetActivePage(int index) {
    if (!GetPage(index)) return FALSE;
    if (!tabs_) {
        active_ = index;
        return TRUE;
    }
    tabs_->setCurrentIndex(index);
    // The signal handler has already run inside setCurrentIndex, so active_ tells whether the
    // current page agreed to be left.
    return active_ == index ? TRUE : FALSE;
}

void PropertySheet::OnOK() {
    // Only the active page is asked, as the others were asked when they were left. A refusal keeps
    // the sheet open, and no page has applied anything yet.
    if (PropertyPage* page = GetPage(active_); page && !page->OnKillActive()) return;
    // Every page gets OnOK, including those whose tab was never opened.
    for (PropertyPage* page : pages_) page->OnOK();
    EndDialog(IDOK);
}

void PropertySheet::OnCancel() {
    for (PropertyPage* page : pages_) page->OnCancel();
    EndDialog(IDCANCEL);
}

// ---- wait cursor ---------------------------------------------------------------

WaitCursor::WaitCursor() { BeginWaitCursor(); }
WaitCursor::~WaitCursor() { EndWaitCursor(); }

void BeginWaitCursor() {
    platform::EnsureApplication();
    // Qt stacks override cursors, so nested calls each need their own EndWaitCursor before the
    // normal cursor returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void EndWaitCursor() {
    // An end without a begin is ignored.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}
