// The production side of the pins: machine coordinates, the CNC drill table,
// the hole file and its import, and moving the pins of one tooth.
#include "model/ToothPinSet.h"

#include "core/MotionTransform.h"
#include "core/NumberText.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// 12 floats per slot, so the values of slot 3 begin at index 36.
constexpr int kSlotValues = ToothPinSet::kPinsPerSlot * 6;
constexpr const char* kCannotCreate = "未能创建文件!";
// The hole starts this far above the machine pin start.
constexpr float kHoleLift = 0.85f;

// A half turn about Y: x and z change sign.
void TurnAboutY(float* p) {
    // (1, 2, 3) becomes (-1, 2, -3). The turn is its own inverse, which is why the import can undo
    // it with the same sign changes.
    p[0] = -p[0];
    p[2] = -p[2];
}

// printf's "%Ns" of a text: right-aligned in width characters.
std::string Right(const std::string& text, std::size_t width) {
    // A text already as wide as the column is returned whole, not cut, so it pushes the rest of
    // its row to the right.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A tooth the exports list: it has pins and a tooth actor that is not extracted.
ToothActor* ExportedTooth(const ToothPinSet& pins, DentalArchAssembly* arch, int slot) {
    // A null arch yields no tooth, so the exports then write their headers alone.
    ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
    return pins.HasPins(slot) && tooth && !tooth->IsExtracted() ? tooth : nullptr;
}

std::vector<std::string> SplitCommas(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // At the last field comma is npos, and the oversized length makes substr stop at the end
        // of the line. Empty fields are kept: "a,,b" gives three, and an empty line gives one.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

}  // namespace

// ---- machine coordinates -----------------------------------------------------------

void ToothPinSet::ComputeMachinePins(DentalArchAssembly* arch) {
    // Overwrites WorldPins and DrillVectors in place. Slots that are skipped keep their previous
    // values, so the exports must pick their teeth by a test of their own.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = arch ? arch->GetTooth(slot) : nullptr;
        if (!HasPins(slot) || !tooth || !tooth->GetJawAssembly()) continue;
        ToothLocalFrame* jawFrame = tooth->GetJawAssembly()->GetFrame();
        ToothLocalFrame* frame0 = tooth->GetFrame(0);
        // The tooth's own move in its jaw; the jaw's motion and placement stay out.
        vtkNew<vtkTransform> machine;
        // With PostMultiply each matrix acts after those before it, so the list reads in the order
        // a point meets them. The motion is applied between the two frames and their inverses,
        // taken off in reverse order; changing the order would move the pins about the wrong axes.
        machine->PostMultiply();
        machine->Concatenate(jawFrame->GetMatrix());
        machine->Concatenate(frame0->GetMatrix());
        machine->Concatenate(tooth->GetMotionTransform()->GetMatrix());
        machine->Concatenate(frame0->GetInverseMatrix());
        machine->Concatenate(jawFrame->GetInverseMatrix());
        const float* local = LocalPins + slot * kSlotValues;
        float* out = WorldPins + slot * kSlotValues;
        // The four points are pin 0 start and end, then pin 1 start and end, each turned after the
        // transform.
        for (int p = 0; p < 4; ++p) {
            machine->TransformPoint(local + 3 * p, out + 3 * p);
            TurnAboutY(out + 3 * p);
        }
        // Pin 0's start to its end, taken after the half turn so that the direction is in machine
        // coordinates like the points.
        Vector3f drill = Vector3f(out + 3) - Vector3f(out);
        drill.Normalize();
        DrillVectors[slot] = drill;
    }
}

// ---- the two production files ------------------------------------------------------

std::string ToothPinSet::DrillTableText(DentalArchAssembly* arch, int jaw, bool attachedOnly) const {
    std::string text =
        "\r\n"
        "Patient ID (case number): integer, 001\r\n"
        "Doctor ID:  integer, DR_1234\r\n"
        "Treatment Stage ID: integer, 16\r\n"
        "Processed Date: integer, (YYYYMMDD) 20050118\r\n"
        "; list of teeth positions\r\n"
        "18   19   20   21   22   23   24   25   26   27   28   29   30   31 \r\n"
        ";Tooth ID        Drill Diameter    Drill start Pt1(x, y, z)                Drill  start  Pt2 (x, y, z)    "
        "              Drill vector (x, y, z)                  Mill Diameter               Mill Offset\r\n";
    IArchCase* owner = arch ? arch->GetCase() : nullptr;
    // Slots 0 to 16 belong to jaw 0 and the rest to the other; the hole file and the pin display
    // split them the same way.
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : 39;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = ExportedTooth(*this, arch, slot);
        if (!tooth) continue;
        // Without a case to ask, attachedOnly leaves out every tooth.
        if (attachedOnly && !(owner && owner->HasAttachmentAt(slot, 0))) continue;
        const float* pin0 = GetWorldPin(slot, 0);
        const float* pin1 = GetWorldPin(slot, 1);
        // Two start points and one direction: the pin ends are not written, and the direction is
        // pin 0's for the whole row.
        const float values[9] = {pin0[0], pin0[1], pin0[2], pin1[0], pin1[1], pin1[2],
                                 DrillVectors[slot].x, DrillVectors[slot].y, DrillVectors[slot].z};
        text += Right(tooth->GetName(), 2) + "         1.5         ";
        // Nine columns of 15 characters each.
        for (float v : values) text += Right(FixedC(v), 15);
        text += "        5.5        5.5       2        2\r\n";
    }
    return text;
}

std::string ToothPinSet::HoleFileText(DentalArchAssembly* arch, int jaw) const {
    std::string text =
        "HoleID,  DRILL BIT CLEAR PT1(XYZ), HOLE START PT1(XYZ), DRILL END PT1(XYZ)\r\n"
        "HoleID,  DRILL BIT CLEAR PT2(XYZ), HOLE START PT2(XYZ), DRILL END PT2(XYZ)\r\n"
        "-14.29760000   ;Plate Height\r\n"
        "2.00000000\t;Drill Clear Distance\r\n";
    const int first = jaw == 0 ? 0 : 17, last = jaw == 0 ? 16 : 39;
    for (int slot = first; slot <= last; ++slot) {
        ToothActor* tooth = ExportedTooth(*this, arch, slot);
        if (!tooth) continue;
        const Vector3f& d = DrillVectors[slot];  // pin 0's, for both pins
        for (int pin = 0; pin < kPinsPerSlot; ++pin) {
            const float* p = GetWorldPin(slot, pin);
            // Only z is raised, and the clear and end points below are measured from this raised
            // start.
            const Vector3f start(p[0], p[1], p[2] + kHoleLift);
            // The clear point lies 10 back along the drill direction and the end 6 forward. For a
            // pin start at z 5 and d = (0, 0, -1), the z values are 15.85, 5.85 and -0.15.
            const Vector3f points[3] = {start - d * 10.0f, start, start + d * 6.0f};
            // The id is the tooth name followed by the pin number from 1: tooth 8 gives 81 and 82,
            // tooth 11 gives 111 and 112. With nine coordinates after it a record has ten fields,
            // which ParsePinRecord counts on.
            text += tooth->GetName() + std::to_string(pin + 1);
            for (const Vector3f& q : points)
                for (int i = 0; i < 3; ++i) text += "," + FixedC(q[i]);
            text += "\r\n";
        }
    }
    return text;
}

bool ToothPinSet::WriteProductionFile(const std::string& path, DentalArchAssembly* arch, int jaw, bool hole,
                                      bool attachedOnly) {
    // Computing the machine pins overwrites the world pins and drill vectors, so both are copied
    // first for the way back on failure.
    float savedPins[kValueCount];
    std::copy(std::begin(WorldPins), std::end(WorldPins), savedPins);
    const std::vector<Vector3f> savedDrills(std::begin(DrillVectors), std::end(DrillVectors));
    ComputeMachinePins(arch);
    const std::string text = hole ? HoleFileText(arch, jaw) : DrillTableText(arch, jaw, attachedOnly);
    // After a successful write the world pins stay in machine coordinates until an update computes
    // them again; the cylinders are not touched here. An empty path takes the failure route below,
    // message included.
    if (!path.empty() && files::ReplaceFile(path, text)) return true;
    std::copy(std::begin(savedPins), std::end(savedPins), WorldPins);
    std::copy(savedDrills.begin(), savedDrills.end(), DrillVectors);
    AppMessageBox(kCannotCreate);
    return false;
}

bool ToothPinSet::HasPinnedTooth(DentalArchAssembly* arch) const {
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (ExportedTooth(*this, arch, slot)) return true;
    return false;
}

bool ToothPinSet::ExportDrillTable(const std::string& path, DentalArchAssembly* arch, int jaw, bool attachedOnly) {
    return WriteProductionFile(path, arch, jaw, false, attachedOnly);
}

bool ToothPinSet::ExportHoleFile(const std::string& path, DentalArchAssembly* arch, int jaw) {
    // The hole file has no attachment filter, so the flag is passed as false.
    return WriteProductionFile(path, arch, jaw, true, false);
}

// ---- import --------------------------------------------------------------------------

void ToothPinSet::ImportPinFile(const std::string& path, float zOffset, DentalArchAssembly* arch) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened ends the import without a message.
    if (!in) return;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The stream is binary and getline stops at the line feed, so the carriage return of a CR
        // LF line has to be removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.compare(0, 4, "Hole") != 0) {
            AppMessageBox("Wrong File Format!");
            return;
        }
        if (number > 4) ParsePinRecord(line, zOffset, arch);
    }
}

void ToothPinSet::ParsePinRecord(const std::string& line, float zOffset, DentalArchAssembly* arch) {
    const std::vector<std::string> fields = SplitCommas(line);
    if (fields.size() < 10) return;
    const std::string& id = fields[0];
    if (id.size() < 2) return;
    // Two characters mean a one-digit slot, three or more a two-digit one: "81" is slot 8, pin
    // index 0, and "112" is slot 11, pin index 1.
    const bool shortId = id.size() < 3;
    const std::string digits = shortId ? id.substr(0, 2) : id.substr(0, 3);
    // Checked before the arithmetic below, which holds for digits only.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    const int slot = shortId ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
    const int pin = (shortId ? digits[1] : digits[2]) - '0' - 1;
    ToothActor* tooth = arch && slot >= 1 && slot < kSlotCount ? arch->GetTooth(slot) : nullptr;
    if (!tooth || pin < 0 || pin >= kPinsPerSlot) return;
    double v[6];
    // Fields 1 to 3, the clear point, are passed over; the hole start and the drill end become the
    // two ends of the pin.
    const std::string* texts[6] = {&fields[4], &fields[5], &fields[6], &fields[7], &fields[8], &fields.back()};
    // All six numbers are parsed before SetPin is reached, so a bad one leaves the stored pin as
    // it was.
    for (int i = 0; i < 6; ++i)
        if (!FiniteNumberC(*texts[i], v[i])) return;
    // The offset is in machine z, so it has to come off before the half turn changes the sign of
    // z.
    v[2] -= zOffset;
    v[5] -= zOffset;
    // Back through the half turn and the tooth's own move (frame 0 around the motion).
    ToothLocalFrame* frame0 = tooth->GetFrame(0);
    vtkNew<vtkMatrix4x4> motionInverse;
    // Inverting into a matrix of its own leaves the tooth's motion unchanged.
    vtkMatrix4x4::Invert(tooth->GetMotionTransform()->GetMatrix(), motionInverse);
    vtkNew<vtkTransform> back;
    back->PostMultiply();
    back->Concatenate(frame0->GetMatrix());
    back->Concatenate(motionInverse);
    back->Concatenate(frame0->GetInverseMatrix());
    float values[6];
    for (int p = 0; p < 2; ++p) {
        // The half turn was the last step of the export, so it is undone first.
        const double turned[3] = {-v[3 * p], v[3 * p + 1], -v[3 * p + 2]};
        double out[3];
        back->TransformPoint(turned, out);
        for (int i = 0; i < 3; ++i) values[3 * p + i] = static_cast<float>(out[i]);
    }
    SetPin(slot, pin, values);
}

// ---- moving the pins of one tooth ----------------------------------------------------

Vector3f ToothPinSet::GetMoveDirection(ToothActor* tooth) const {
    const int slot = tooth ? std::atoi(tooth->GetName().c_str()) : -1;
    if (!ValidSlot(slot)) return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f p0(GetLocalPin(slot, 0)), p1(GetLocalPin(slot, 0) + 3), q0(GetLocalPin(slot, 1));
    // Perpendicular both to pin 0 and to the line joining the two pin starts. With p0 = (0, 0, 0),
    // p1 = (0, 0, -5) and q0 = (4, 0, 0) it is (0, 20, 0): the length depends on the pins and is
    // no distance to move by.
    const Vector3f c = Vector3f::Cross(p1 - p0, p0 - q0);
    switch (MoveMode) {
    // The sign changes between slots 8 and 9 and between 24 and 25. Slot 8 gives -c here and c for
    // kDistal; slot 9 gives c here and -c for kDistal.
    case kMesial: return (slot <= 8 || (slot >= 17 && slot <= 24)) ? -c : c;
    case kDistal: return ((slot >= 9 && slot <= 16) || (slot >= 25 && slot <= 32)) ? -c : c;
    case kLabial: return q0 - p0;
    case kLingual: return p0 - q0;
    default: return Vector3f(0.0f, 0.0f, 0.0f);
    }
}

void ToothPinSet::MovePins(ToothActor* tooth, float amount, int mode) {
    if (amount == 0.0f || mode < kMesial || mode > kLingual || !tooth) return;
    const int slot = std::atoi(tooth->GetName().c_str());
    if (!HasPins(slot)) return;
    // Stored before the shift, which reads its direction from it. The mode stays stored even when
    // the shift moves nothing.
    MoveMode = mode;
    if (!ShiftLocalPins(tooth, amount)) return;
    // The old cylinders go first, because building overwrites the pointers needed to remove them
    // from the assembly. If the world pins cannot be updated, the slot is left without cylinders.
    RemoveToothPinActors(slot);
    if (UpdateWorldPins(slot, tooth->GetDentalArch())) BuildToothPinActors(slot);
}
