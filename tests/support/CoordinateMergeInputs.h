// Coordinate heads and frame files for a merge: the upper head flags slots
// 1-3, the lower head slot 2 (a record to skip) and slots 17-18.
#pragma once

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

namespace testsupport {

struct CoordinateMergeInputs {
    std::map<std::string, std::string> files;

    static std::string Head(std::initializer_list<int> flagged) {
        float flags[40] = {};
        for (int slot : flagged) flags[slot] = 1.0f;
        return std::string(reinterpret_cast<const char*>(flags), sizeof flags);
    }
    // Frames of unit axes whose origins tell them apart.
    static std::string Records(int count, float first) {
        std::string out;
        for (int r = 0; r < count; ++r) {
            const float v[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, first + r, 2, 3};
            out.append(reinterpret_cast<const char*>(v), sizeof v);
        }
        return out;
    }
    static void PutFloat(std::string& bytes, std::size_t at, float value) {
        std::memcpy(&bytes[at], &value, sizeof value);
    }
    CoordinateMergeInputs() {
        files["CoorHeadU.dat"] = Head({1, 2, 3});
        files["CoorHeadD.dat"] = Head({2, 17, 18});
        files["UpCoor.dat"] = Records(3, 10);
        files["DownCoor.dat"] = Records(3, 20);
    }
};

}  // namespace testsupport
