// A synthetic but valid case for tests, benchmarks and the demo: crowns of
// both jaws shaped like their tooth types along one arch curve, neighbours
// touching, the upper jaw brought into occlusion by the header matrix.
//
// File coordinates: arch in the XY plane with the front at +Y, every crown
// pointing +Z from its gum line. Both jaws run, slot by slot, from -X round
// the front to +X; the upper jaw's matrix (a half turn about Y plus a lift)
// turns it into place above the lower one. In the world the patient's right
// (1-8 and 25-32) is at +X: a mouth, not its mirror image, so the front view
// shows it on the viewer's left.
#pragma once

#include <vtkSmartPointer.h>

#include <memory>
#include <string>
#include <vector>

class ToothDataFile;
class vtkPolyData;
class ToothMeshPolyData;

namespace casetool {

enum class ToothType { Incisor, Canine, Premolar, Molar };

struct SampleOptions {
    std::string caseNumber = "100001";
    // Header version digits: 4.0 or 3.0.
    int versionMajor = 4;
    int versionMinor = 0;
    // Adds the third molars, slots 1, 16, 17 and 32.
    bool thirdMolars = false;
};

// Place of a slot counted from the midline: 1 central incisor .. 8 third molar.
int PositionFromMidline(int slot);
ToothType TypeOfSlot(int slot);
bool IsUpperSlot(int slot);
// Mesio-distal and bucco-lingual crown widths and crown height, in mm.
double MesioDistalWidth(int slot);
double BuccoLingualWidth(int slot);
double CrownHeight(int slot);

// A stock crown of the slot's tooth type for the program's tooth library,
// in its own frame: X mesio-distal, Z occlusal, the crown's top
// kLibraryCrownTop above the origin (the arch-form placement sets a library
// tooth that far below the arch curve). Its triangles are wound inward:
// planting a library tooth turns every triangle round.
constexpr double kLibraryCrownTop = 6.0;
vtkSmartPointer<vtkPolyData> LibraryCrown(int slot);

// The slots the sample fills, in slot order.
std::vector<int> SampleSlots(const SampleOptions& options);

// The case in memory, as a read of its file would give it.
std::unique_ptr<ToothDataFile> BuildSampleCase(const SampleOptions& options, std::string* error);
// The bytes of the sample's tooth data file.
std::vector<char> EncodeSampleCase(const SampleOptions& options, std::string* error);
// Writes DIR/toothdata.dat (creating DIR when missing) through a temporary
// file and a rename.
bool WriteSampleCase(const std::string& dir, const SampleOptions& options, std::string* error);

}  // namespace casetool
