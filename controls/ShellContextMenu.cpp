/*
 * Turns a list of files and folders into a popup menu of desktop actions and carries out the one
 * picked. SetItems must come first, as ShowMenu shows nothing for an empty list. ShowMenu builds a
 * fresh action list, appends it below the caller's entries and passes the chosen action to Run.
 */
#include "controls/ShellContextMenu.h"

#include "platform/desktop.h"
#include "platform/process.h"

#include <filesystem>

struct ShellContextMenu::Action {
    enum Kind { Open, OpenWith, ShowInFolder } kind;
    std::string text;
    desktop::InstalledApplication app;
};

ShellContextMenu::ShellContextMenu() = default;
ShellContextMenu::~ShellContextMenu() = default;

void ShellContextMenu::SetItems(const std::string& path) { SetItems(std::vector<std::string>{path}); }

void ShellContextMenu::SetItems(const std::vector<std::string>& paths) {
    items_.clear();
    for (const std::string& p : paths) {
        // An item that cannot be found is left out.
        std::error_code ec;
        // The absolute form keeps an item valid if the current directory changes later;
        // /a/x/../b.txt is stored as /a/b.txt.
        if (!p.empty() && std::filesystem::exists(p, ec))
            items_.push_back(std::filesystem::absolute(p, ec).lexically_normal().string());
    }
}

PopupMenu* ShellContextMenu::GetPopupMenu() {
    if (!menu_) menu_ = std::make_unique<PopupMenu>();
    return menu_.get();
}

std::vector<ShellContextMenu::Action> ShellContextMenu::BuildActions() const {
    std::vector<Action> actions;
    actions.push_back({Action::Open, "Open", {}});
    // "Open With" is offered for the type all items share.
    std::string type;
    for (const std::string& item : items_) {
        std::error_code ec;
        const std::string t = std::filesystem::is_directory(item, ec) ? "inode/directory" : desktop::MimeTypeOfFile(item);
        if (type.empty()) type = t;
        else if (type != t) {
            // A text file next to a folder gives two types, so no Open With entry is offered.
            type.clear();
            break;
        }
    }
    // An application whose command expands to nothing is skipped, as Run would have nothing to
    // start.
    if (!type.empty())
        for (const desktop::InstalledApplication& app : desktop::ApplicationsForMimeType(type))
            if (!desktop::ExpandExec(app, items_).empty()) actions.push_back({Action::OpenWith, "Open With " + app.name, app});
    actions.push_back({Action::ShowInFolder, "Show in Folder", {}});
    return actions;
}

void ShellContextMenu::Run(const Action& action) const {
    switch (action.kind) {
    case Action::Open:
        for (const std::string& item : items_) process::OpenDocument(item);
        break;
    case Action::OpenWith: process::StartDetached(desktop::ExpandExec(action.app, items_)); break;
    case Action::ShowInFolder:
        // front() needs a non-empty list, which ShowMenu checks first. With several items, just
        // the first one's folder opens.
        process::OpenDocument(std::filesystem::path(items_.front()).parent_path().string());
        break;
    }
}

UINT ShellContextMenu::ShowMenu(Window* owner, int x, int y) {
    if (items_.empty()) return 0;
    PopupMenu menu = *GetPopupMenu();
    const std::vector<Action> actions = BuildActions();
    if (menu.GetMenuItemCount() > 0) menu.AppendMenu(MF_SEPARATOR);
    UINT id = kFirstCommand;
    for (const Action& a : actions) {
        if (id > kLastCommand) break;
        menu.AppendMenu(MF_STRING, id++, a.text);
    }
    const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, x, y, owner));
    // Ids follow list order from kFirstCommand, so id 3 selects actions[2]. The caller's ids above
    // kLastCommand run nothing here.
    if (chosen >= kFirstCommand && chosen <= kLastCommand && chosen - kFirstCommand < actions.size())
        Run(actions[chosen - kFirstCommand]);
    return chosen;
}
