// What the two gum surfaces share beyond their interface: the shown mesh of
// each jaw, the per-slot change records, the gum points shown as markers, and
// small geometry helpers.
#pragma once

#include "app/IGingivaSurface.h"
#include "core/VectorTypes.h"
#include "gum/GumLineFit.h"
#include "gum/GumStation.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <memory>
#include <vector>

class IGumLineInfo;
class NurbsCurve;
class ToothActor;
class ToothPointMarkers;
class vtkActor;
class vtkAppendPolyData;
class vtkPolyData;
class vtkPolyDataMapper;

namespace gum {

constexpr int kGumSlots = 40;
constexpr int kGumStations = 20;

// The curve polylines of one jaw's rebuild gathered into one poly data.
class PolylineGather {
public:
    PolylineGather();
    ~PolylineGather();
    // Null is ignored.
    void Keep(vtkSmartPointer<vtkPolyData> polyline);
    // A new poly data holding all that was kept; empty when nothing was.
    vtkSmartPointer<vtkPolyData> NewResult();

private:
    vtkNew<vtkAppendPolyData> append_;
    int count_ = 0;
};

// v scaled to length 1; a zero vector stays zero.
Vector3d UnitVector(Vector3d v);

// Where a tooth's cuts across its gum line stand when a plane through the
// pose frame's origin would miss the line: the line's own middle. A scanned
// crown opened at its lowest corner has a small gum line off to one side of
// the crown's middle. The origin itself when the line has no points.
Vector3d GumLineMiddle(vtkPolyData* line, const Vector3d& origin);

// Of the points where a plane crosses a tooth's gum line, the two that stand
// for its sides: the two farthest apart, the earlier first. A scanned line
// with notches crosses a plane more than twice, and two crossings of one
// notch lie a hair apart. False with fewer than two.
bool OuterCrossings(const std::vector<Vector3d>& crossings, Vector3d out[2]);

// A jaw's gum mesh: empty poly data drawn through the mapper given by a pink actor.
void MakeGumMesh(vtkSmartPointer<vtkPolyData>& polyData, vtkPolyDataMapper* mapper,
                 vtkSmartPointer<vtkActor>& actor);

// How many gum-line key points the slot has (1 for a line kept elsewhere).
int GumLinePointCount(IGumLineInfo* lines, int slot);

// Whether the jaw's gum must leave the tooth in the slot out: a tooth that is
// there and not extracted but has no gum line (a crown without an open
// border) gives the gum nothing to meet.
bool LacksGumLine(IGumLineInfo* lines, ToothActor* tooth, int slot);

// Skins each run of section curves, in order, into a gum piece closed at its
// ends by the skin's caps, and joins the pieces. A run of fewer than six
// curves cannot be skinned and gives no piece; a run gets its share of the
// columns across by its number of curves. Empty poly data when no piece was
// made. Each piece is brought onto the gum lines it crosses.
vtkSmartPointer<vtkPolyData> SkinGumPieces(const std::vector<std::vector<NurbsCurve*>>& runs, int along, int across,
                                           const std::vector<SceneGumLine>& lines);

// The station of a tooth slot: slot s of the upper jaw, s - 16 of the lower.
GumStation* StationOfSlot(const std::unique_ptr<GumStation> (&stations)[2][kGumStations], int slot);

// A vector of the tooth's own coordinates carried through its jaw.
Vector3d ThroughJaw(ToothActor* tooth, const Vector3d& v);
// The jaw's biting direction: its present crowns' axes together.
Vector3d JawBitingDirection(DentalArchView& arch, int jaw);

// Change records of the slots: listed states stored, listed slots flagged,
// and the jaw's flags (slots 0-16 or 17-39) cleared, its restored states
// (2) set back to 0.
void RecordToothStates(int (&states)[kGumSlots], const IGingivaSurface::SlotState* pairs, int count);
void RecordChangedTeeth(std::uint8_t (&flags)[kGumSlots], const int* slots, int count);
void ClearJawFlags(std::uint8_t (&flags)[kGumSlots], int jaw);
void ClearJawRestoredStates(int (&states)[kGumSlots], int jaw);

// Replaces the tooth's markers by its shown gum points, side 1 then side 0
// for each point index.
void ShowGumPointMarkers(ToothPointMarkers* markers, IGumLineInfo* lines, ToothActor* tooth,
                         const TaggedPoint3f (&shown)[2][kGumSlots][3]);

}  // namespace gum
