// Dispatcher rows of the bookmark bar: the save button and one button per
// place of each jaw.
#include "app/ToolButtonTable.h"

#include "scene/ToolButtonIds.h"

#include "app/CDisplayPanel.h"

#include <utility>
#include <vector>

namespace {

template <int Jaw, int Place>
void ApplyPlace(CDisplayPanel& panel) {
    panel.ApplyBookmark(Jaw, Place);
}

template <int Jaw, int... Places>
void AddPlaces(std::vector<ToolButtonRow>& rows, int firstId, std::integer_sequence<int, Places...>) {
    (rows.push_back({firstId + Places, &ApplyPlace<Jaw, Places>}), ...);
}

}  // namespace

std::vector<ToolButtonRow> BookmarkToolButtonRows() {
    std::vector<ToolButtonRow> rows = {
        {toolbutton::kAddBookmark, [](CDisplayPanel& p) { p.CaseWindow().OnAddBookmark(); }}};
    // 101-115: upper places 0-14 (101 the opening state); 116-130: lower places 0-14.
    AddPlaces<0>(rows, toolbutton::kFirstUpperPlace, std::make_integer_sequence<int, 15>());
    AddPlaces<1>(rows, toolbutton::kFirstLowerPlace, std::make_integer_sequence<int, 15>());
    return rows;
}
