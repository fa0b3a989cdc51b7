// The platform layer: Win32-shaped services on Qt 5 and POSIX.
#include "platform/wintypes.h"
