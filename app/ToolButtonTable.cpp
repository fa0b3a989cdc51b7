/*
 * Merges the rows of the five groups into one map from id to action and runs the action of a
 * released button. The map is built at the first lookup of a non-negative id and not changed
 * afterwards. A null button or an unlisted id ends quietly.
 */
#include "app/ToolButtonTable.h"

#include <unordered_map>

#include "app/CDisplayPanel.h"
#include "scene/ImageButton.h"

namespace {

std::unordered_map<int, ToolButtonAction> BuildTable() {
    std::unordered_map<int, ToolButtonAction> table;
    // Assignment by id means a later group wins when two list the same id.
    for (auto rows :
         {MoveToolButtonRows(), ViewToolButtonRows(), PlanToolButtonRows(), BookmarkToolButtonRows(),
                      ArchFormToolButtonRows()})
        for (const ToolButtonRow& row : rows) table[row.id] = row.action;
    return table;
}

}  // namespace

ToolButtonAction FindToolButtonAction(int id) {
    if (id < 0) return nullptr;
    static const std::unordered_map<int, ToolButtonAction> table = BuildTable();
    auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
}

void CDisplayPanel::OnToolButton(ImageButton* button) {
    if (!button) return;
    if (ToolButtonAction action = FindToolButtonAction(button->GetId())) action(*this);
}
