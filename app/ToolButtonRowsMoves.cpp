// Dispatcher rows of selection, moves and the collision displays.
#include "app/ToolButtonTable.h"

std::vector<ToolButtonRow> MoveToolButtonRows() { return {}; }
