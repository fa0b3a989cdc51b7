// ShellContextMenu: the desktop's actions for one or more files or folders
// as a popup menu, with the caller's own entries first. Command ids 1-10000
// are the desktop's ("Open", "Open With <application>", "Show in Folder")
// and are run here; ids above 10000 belong to the caller and are only
// returned.
#pragma once

#include "platform/ui.h"

#include <memory>
#include <string>
#include <vector>

class Window;

class ShellContextMenu {
public:
    static constexpr UINT kFirstCommand = 1;
    static constexpr UINT kLastCommand = 10000;

    ShellContextMenu();
    virtual ~ShellContextMenu();

    void SetItems(const std::string& path);
    void SetItems(const std::vector<std::string>& paths);
    const std::vector<std::string>& GetItems() const { return items_; }

    // The caller's menu, to add its own entries (ids above 10000) to.
    PopupMenu* GetPopupMenu();

    // Shows the menu at the screen point and runs the desktop command chosen;
    // returns the chosen id, 0 when nothing was chosen or there are no items.
    UINT ShowMenu(Window* owner, int x, int y);

private:
    struct Action;
    std::vector<Action> BuildActions() const;
    void Run(const Action& action) const;

    std::vector<std::string> items_;
    std::unique_ptr<PopupMenu> menu_;
};
