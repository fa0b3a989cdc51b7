// The folder tree's context menu: add a folder below the selected one, edit
// its label, or delete it with everything below it. The root stays.
#pragma once

class QTreeWidget;
class QTreeWidgetItem;
class Window;

class RightClick {
public:
    enum Command { kAddNode = 32771, kDeleteNode = 32772, kEditNode = 32773 };

    RightClick(QTreeWidget* tree, Window* owner);
    virtual ~RightClick();

    // Shows the menu at the cursor and carries out the chosen command.
    void ShowNodeMenu();

private:
    QTreeWidget* tree_;
    QTreeWidgetItem* selected_ = nullptr;
    Window* owner_;
};
