// One fixture for the suite that opens every window and mode of the program
// by its opener, as a user reaches it.
#pragma once

#include "WindowSystemShots.h"

class MainWindowReachability : public WindowSystemShots {};
