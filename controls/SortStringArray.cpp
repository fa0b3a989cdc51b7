/*
 * Sorts the strings in place by exchanging neighbours until a whole pass changes nothing.
 */
#include "controls/SortStringArray.h"

#include <strings.h>

void CSortStringArray::Sort() {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Written as pos + 1 because size() - 1 would wrap around on an empty array.
        for (size_t pos = 0; pos + 1 < size(); ++pos)
            if (CompareAndSwap(pos)) swapped = true;
    }
}

bool CSortStringArray::CompareAndSwap(size_t position) {
    if (position + 1 >= size()) return false;
    std::string& a = (*this)[position];
    std::string& b = (*this)[position + 1];
    if (strcasecmp(a.c_str(), b.c_str()) <= 0) return false;
    a.swap(b);
    return true;
}
