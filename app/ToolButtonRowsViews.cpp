// Dispatcher rows of views, zoom, jaws, modes, the screenshot and the system menu.
#include "app/ToolButtonTable.h"

std::vector<ToolButtonRow> ViewToolButtonRows() { return {}; }
