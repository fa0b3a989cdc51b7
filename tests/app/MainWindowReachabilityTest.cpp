#include "MainWindowReachability.h"
