// The one stage that mends a jaw's built gum grid, for both surfaces: it
// finds every place where the gum does not fit its teeth (GridFaults) and
// moves the grid points there, a point at a time, keeping a move only where
// no fault around it gets worse and one gets better. When a round keeps no
// move, the corners of faces covering a crown are also tried towards the gum
// line below them, and with the rows of their column bunched about them, and
// a move is kept however little it mends for its length; it stops when such
// a round keeps none either, or after kMostRepairRounds rounds, and says what
// it left. A grid with more than kMostFaultPlaces grid points at a fault it
// leaves as it is. The passes' moves go through the same accept test.
// Internal to gum/.
#pragma once

#include "gum/GumGridFaults.h"

#include <string>
#include <vector>

namespace gum {

struct GumRepairReport {
    repair::Faults before, after;
    int rounds = 0;
    int moves = 0;
    // What was left unmended, tooth by tooth ("tooth 5: folds 2").
    std::vector<std::string> unmended;
    bool Mended() const { return after.None(); }
    std::string Describe() const;
};

// The most rounds the repair takes.
constexpr int kMostRepairRounds = 12;
// The most cycles of the mending (MendBuiltGum): proposals, what of them is
// kept, and the repair. A cycle that mends nothing ends the mending
// sooner.
constexpr int kMostMendCycles = 8;
// A grid with more grid points at a fault than this is left as it is, and
// said so: so far from its teeth (a jaw of one tooth, say) it is past mending
// a point at a time, which would take minutes and still leave it broken.
constexpr std::size_t kMostFaultPlaces = 1000;

// grid: rows x columns points stored row by row, as FitGridToGumLines takes
// it; outSide as GingivaArchSurface::SetDeepDiagonals takes it (0 where the
// skin cuts every quad along the diagonal b g).
GumRepairReport RepairGumGrid(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines,
                              int outSide);

// The report's lines for the developers' log and the case's GumDebug.txt
// (its path with forward slashes), when one is there (its presence is the
// switch; it is never made here).
void WriteGumRepairReport(const GumRepairReport& report, const char* surface, int jaw,
                          const std::string& debugFile);

// Moves the grid points to where `proposed` (a grid of the same size) puts
// them, a group of neighbouring points at a time, by the repair's one
// accept test: a group is kept where no fault around it gets worse; else
// with the repair's own moves around it, where they mend what it broke so
// that none comes out worse; else it stays. How many groups were kept.
// outSide as RepairGumGrid takes it.
int KeepProposedMoves(float* grid, const float* proposed, int rows, int columns, const std::vector<SceneGumLine>& lines,
                      int outSide);

enum class MendedSurface { First, Second };

// The passes that mend a fitted grid, each a function of GumLineFit.h:
// KeepGridStepsOffCrowns, KeepGridFacesOffCrowns and
// KeepGridStepsOffCrownsUnfolded.
enum class MendStep {
    StepsOffCrowns,
    FacesOffCrowns,
    StepsOffCrownsUnfolded,
};

// Mends a jaw's gum grid as fitted to the gum lines (FitGridToGumLines, the
// skin's ends shaped), alike for either surface. A grid in which the repair's
// scan finds no fault stays as fitted. Else, in cycles: the passes in order,
// the grid points near where two crowns overlap left as they are, propose
// where the grid's points go; of the groups that move a point at a fault the
// scan found, KeepProposedMoves keeps what passes the repair's accept test;
// then RepairGumGrid over whatever is left. Another cycle follows, from the
// faults that one left, while the last left the grid's faults fewer with
// none worse, kMostMendCycles at most; a cycle that does not is undone.
// Reported as WriteGumRepairReport reports it, naming the surface. The one
// place that mends the built gum. outSide as RepairGumGrid takes it.
void MendBuiltGum(float* grid, int rows, int columns, const std::vector<SceneGumLine>& lines, int outSide,
                  MendedSurface surface, int jaw, const std::string& debugFile);

}  // namespace gum
