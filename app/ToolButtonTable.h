// The tool-button dispatcher's table. Every in-scene button carries an id;
// releasing the left button over one runs the action its id lists. Each
// group of actions lists its rows in its own file, so a new tool adds rows
// without touching the others. An id no row lists does nothing.
#pragma once

#include <vector>

class CDisplayPanel;

using ToolButtonAction = void (*)(CDisplayPanel& panel);

struct ToolButtonRow {
    int id;
    ToolButtonAction action;
};

// Selection, moves and collision displays.
std::vector<ToolButtonRow> MoveToolButtonRows();
// Views, zoom, jaws, modes, screenshot and the system menu.
std::vector<ToolButtonRow> ViewToolButtonRows();
// The treatment timeline and the plan modes.
std::vector<ToolButtonRow> PlanToolButtonRows();
// The bookmark bar.
std::vector<ToolButtonRow> BookmarkToolButtonRows();
// The arch-form tool's moves, arch choice and shape points (its size and
// shape buttons are served by the tool itself).
std::vector<ToolButtonRow> ArchFormToolButtonRows();

// The action of an id, null when no row lists it (negative ids never do).
ToolButtonAction FindToolButtonAction(int id);
