// What the program's resource package must hold: every picture with its
// size and the scale its tool draws it at, and every mesh with the box it
// must lie in (in the world units of the overlay once its actor has scaled
// and moved it) and the colour its actor gives it.
#pragma once

#include <string>
#include <vector>

namespace restables {

struct ImageEntry {
    std::string name;
    int width;   // exact; with maxWidth > 0 the least width
    int height;
    double scale;        // as the tool draws it
    int maxWidth = 0;    // > 0: the width may grow up to this
    bool background = false;
};

inline std::vector<ImageEntry> Images() {
    std::vector<ImageEntry> v;
    v.push_back({"Background", 1024, 512, 1.0, 0, true});
    v.push_back({"BackgroundForOpen", 1024, 512, 1.0, 0, true});
    for (int i = 0; i < 29; ++i) {
        v.push_back({"toolbar_" + std::to_string(i), 40, 40, 0.9});
        v.push_back({"toolbar1_" + std::to_string(i), 40, 40, 0.9});
        v.push_back({"toolbartip_" + std::to_string(i), 20, 28, 0.8, 170});
    }
    v.push_back({"slide", 91, 10, 1.0});
    v.push_back({"bar", 8, 26, 1.0});
    for (const char* axis : {"X", "Y", "Z"})
        for (const char* kind : {"turnright", "turnleft", "sel"}) v.push_back({std::string(axis) + kind, 32, 28, 1.0});
    v.push_back({"sys0", 40, 40, 1.0});
    v.push_back({"doctorText", 120, 28, 1.0});
    v.push_back({"linkA", 170, 28, 1.0});
    v.push_back({"linkB", 170, 28, 1.0});
    v.push_back({"VintrelLogo", 200, 60, 0.5});
    for (const char* n : {"afcUp", "afcDown", "afcLeft", "afcRight"}) v.push_back({n, 26, 26, 1.0});
    for (const char* n : {"afcZoomIn", "afcZoomOut", "afcLRotate", "afcRRotate"}) v.push_back({n, 40, 40, 1.0});
    v.push_back({"afcUpArch", 90, 36, 1.0});
    v.push_back({"afcDownArch", 90, 36, 1.0});
    v.push_back({"afcExpand", 60, 34, 1.0});
    v.push_back({"afcNarrow", 60, 34, 1.0});
    for (const char* n : {"afcPoint1", "afcPoint2", "afcPoint3"}) v.push_back({n, 40, 30, 1.0});
    for (const char* n : {"afcHideOrShow", "afcLarge", "afcMiddle", "afcSmall", "afcS1", "adjustDentalArch"})
        v.push_back({n, 40, 40, 1.0});
    v.push_back({"JawBoneClose", 40, 40, 1.0});
    v.push_back({"JawBoneOpen", 40, 40, 1.0});
    v.push_back({"SetReference", 130, 32, 1.0});
    v.push_back({"CancelReference", 130, 32, 1.0});
    for (int i = 0; i < 6; ++i) v.push_back({"multi" + std::to_string(i), 100, 36, 1.0});
    v.push_back({"BookMarkSave", 94, 30, 1.0});
    for (int k = 0; k < 15; ++k) v.push_back({"bookmark_" + std::to_string(k), 34, 30, 1.0});
    for (int k = 0; k < 15; ++k) v.push_back({"bookmark" + std::to_string(k), 34, 30, 1.0});
    v.push_back({"yuanshi", 56, 20, 1.0});
    v.push_back({"treatmentblank", 40, 36, 1.0});
    v.push_back({"treatmentblankred", 40, 36, 1.0});
    v.push_back({"TreatmentNode1", 34, 30, 1.0});
    v.push_back({"TreatmentNode2", 34, 30, 1.0});
    v.push_back({"TreatmentStepBmp", 10, 14, 1.0});
    v.push_back({"TreatmentSelectedStepBmp", 10, 14, 1.0});
    v.push_back({"UpArch", 80, 20, 1.0});
    v.push_back({"DownArch", 80, 20, 1.0});
    for (const char* n : {"TreatmentPalyBackBmp", "TreatmentPalyForwardBmp", "TreatmentPalyBmp", "saveDownA", "saveUpA"})
        v.push_back({n, 36, 36, 1.0});
    for (const char* n : {"TreatmentPalyBackBmpTip", "TreatmentPalyForwardBmpTip", "TreatmentPalyBmpTip"})
        v.push_back({n, 80, 18, 1.3});
    v.push_back({"adjust", 110, 32, 0.9});
    v.push_back({"collideInfo", 110, 32, 0.9});
    v.push_back({"moveInfo", 110, 32, 0.9});
    for (const char* n : {"TPNew", "TPOpen", "TPSaveRx"}) v.push_back({n, 100, 30, 1.1});
    return v;
}

struct MeshEntry {
    std::string name;   // UTF-8
    double scale;       // the actor's scale
    double ox, oy;      // where the actor puts the mesh's origin
    double box[4];      // xmin, xmax, ymin, ymax the placed mesh must lie in
    double colour[3];   // the actor's colour
    double background[3];  // what it is drawn over
};

inline std::vector<MeshEntry> Meshes() {
    const double coral[3] = {1, 0.4, 0.4}, deep[3] = {0, 0.2, 0.37}, pale[3] = {0.86, 0.89, 0.93},
                 dark[3] = {0.12, 0.2, 0.3}, navy[3] = {0, 0.125, 0.25}, green[3] = {0, 1, 0},
                 blue[3] = {0.6, 0.76, 0.96};
    std::vector<MeshEntry> v;
    // Title letters at scale 12, letter i at the sum of the advances of
    // letters 0..i, lifted by its offset; the word must stay within the
    // advances' span (the last letter may reach 90 further) and be about 6
    // units (72 world units) high.
    const char* letters[7] = {"Vexalin_o1", "Vexalin_r2", "Vexalin_t", "Vexalin_h", "Vexalin_o2", "Vexalin_r1", "Vexalin_x"};
    const double advances[7] = {0, 75, 65, 70, 80, 80, 126};
    const double lifts[7] = {10, -5, 15, -8, -10, 1, 6};
    double place = 0;
    for (int i = 0; i < 7; ++i) {
        place += advances[i];
        MeshEntry s{letters[i], 12, place, lifts[i], {-20, 496 + 90, -20, 100}, {}, {}};
        for (int k = 0; k < 3; ++k) {
            s.colour[k] = i == 5 ? deep[k] : coral[k];
            s.background[k] = pale[k];
        }
        v.push_back(s);
    }
    {
        MeshEntry s{"zorv", 10, 0, 190, {-50, 50, 180, 260}, {0, 0.25, 0.5}, {}};
        for (int k = 0; k < 3; ++k) s.background[k] = pale[k];
        v.push_back(s);
    }
    // Move read-out (anchor at the origin): captions between the value
    // columns x - 5 and x + 220, down to the torque row.
    v.push_back({"moveinfo", 1.6, 120, -47, {-5, 220, -200, 10}, {1, 1, 1}, {dark[0], dark[1], dark[2]}});
    v.push_back({"ToothAngle", 1.6, 62, -245, {-5, 100, -280, -230}, {1, 1, 1}, {dark[0], dark[1], dark[2]}});
    // Case label (anchor x = 0, -y = 0): left of the number at x + 160, on
    // its line from -40 up by 30 units.
    v.push_back({"caseID", 2.5, 155, -99, {0, 160, -41.5, -8.5}, {navy[0], navy[1], navy[2]}, {pale[0], pale[1], pale[2]}});
    // Stage mark (origin X, Y = 0): on the step label's line, Y - 95 up by 20.
    v.push_back({"\xe9\x98\xb6\xe6\xae\xb5", 1.4, 60, -142, {-120, 30, -96.5, -73.5}, {navy[0], navy[1], navy[2]}, {pale[0], pale[1], pale[2]}});
    // Handles: about 40 across (25 for the occlusal plane's turns), centred.
    for (const char* n : {"TBOPUp", "TBOPDown", "TBOPLeft", "TBOPRight", "TBOPRL", "TBOPRR"})
        v.push_back({n, 1, 0, 0, {-25, 25, -25, 25}, {green[0], green[1], green[2]}, {dark[0], dark[1], dark[2]}});
    for (const char* n : {"osTurnRight", "osTurnLeft"})
        v.push_back({n, 1, 0, 0, {-16, 16, -16, 16}, {blue[0], blue[1], blue[2]}, {dark[0], dark[1], dark[2]}});
    return v;
}

}  // namespace restables
