/*
 * Shows a popup menu for the tree's current item and runs the chosen command on it at once.
 * ShowNodeMenu notes the item in selected_, waits for TrackPopupMenu to return the command's
 * number, then adds, edits or deletes.
 */
#include "tools/bundlex/RightClick.h"

#include "platform/ui.h"

#include <QTreeWidget>

#include <memory>

namespace {
constexpr const char* kRootLabel = "Root";
}

RightClick::RightClick(QTreeWidget* tree, Window* owner) : tree_(tree), owner_(owner) {}

RightClick::~RightClick() = default;

void RightClick::ShowNodeMenu() {
    POINT pt{};
    GetCursorPos(&pt);
    PopupMenu menu;
    selected_ = tree_->currentItem();
    if (selected_) {
        tree_->setFocus();
        menu.AppendMenu(MF_STRING, kAddNode, "添加节点");
        menu.AppendMenu(MF_STRING, kEditNode, "编辑节点");
        menu.AppendMenu(MF_STRING, kDeleteNode, "删除节点");
    }
    const UINT command = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, owner_));
    if (!selected_) return;
    // Both tests are needed: a folder deeper down that is also labelled "Root" can still be edited
    // and deleted.
    const bool isRoot = selected_->text(0) == QLatin1String(kRootLabel) && !selected_->parent();
    switch (command) {
    case kAddNode: {
        tree_->setFocus();
        auto* item = new QTreeWidgetItem(selected_, QStringList(QStringLiteral("新节点")));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        // The user role keeps the starting label, as editing the item changes only its text.
        item->setData(0, Qt::UserRole, item->text(0));
        selected_->setExpanded(true);
        tree_->setCurrentItem(item);
        tree_->editItem(item, 0);
        break;
    }
    case kDeleteNode:
        if (!isRoot) {
            // Taken out of the tree, the item and everything below it are ours to drop.
            QTreeWidgetItem* parent = selected_->parent();
            std::unique_ptr<QTreeWidgetItem> taken(
                parent ? parent->takeChild(parent->indexOfChild(selected_))
                       : tree_->takeTopLevelItem(tree_->indexOfTopLevelItem(selected_)));
            // The item is destroyed when taken leaves this block, so the pointer to it must not
            // stay behind.
            selected_ = nullptr;
        }
        break;
    case kEditNode:
        if (!isRoot) tree_->editItem(selected_, 0);
        break;
    default: break;
    }
}
