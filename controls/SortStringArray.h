// A string array that sorts itself alphabetically without regard to case.
#pragma once

#include <string>
#include <vector>

class CSortStringArray : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
    virtual ~CSortStringArray() = default;

    // Bubble sort: passes until one makes no exchange; equal strings keep their order.
    void Sort();
    // Exchanges the strings at position and position + 1 when the first is
    // greater (case-insensitively); true when it did.
    bool CompareAndSwap(size_t position);
};
