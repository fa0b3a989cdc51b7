#include "MainWindowToolsTried.h"
