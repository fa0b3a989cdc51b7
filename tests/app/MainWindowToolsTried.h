// One fixture for the suite that tries the newer tools by mouse and keyboard
// as a clinician would.
#pragma once

#include "WindowSystemShots.h"

class MainWindowToolsTried : public WindowSystemShots {};
