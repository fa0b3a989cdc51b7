// Dispatcher rows of the arch-form tool: each moves, turns, sizes or reshapes
// the current chart by one step, then draws.
#include "app/ToolButtonTable.h"

#include "app/CDisplayPanel.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/OverlayRenderer.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/ToolButtonIds.h"

namespace {

// Each row passes its change as a callable, so the null test and the closing draw are written
// once, here. The edit receives the library by reference and changes the very object the case
// window handed out.
template <class Edit>
void WithCharts(CDisplayPanel& panel, Edit edit) {
    ArchFormChartLibrary* charts = panel.CaseWindow().GetArchFormChartLibrary();
    // Without a chart library the button does nothing, not even a draw.
    if (!charts) return;
    edit(*charts);
    panel.Render();
}

// The chart shown belongs to the jaw shown: choosing an arch shows that jaw
// alone, seen occlusally, with its chart.
void ChooseArch(CDisplayPanel& panel, int jaw) {
    ArchFormChartLibrary* charts = panel.CaseWindow().GetArchFormChartLibrary();
    if (!charts) return;
    // Jaw 0 is the upper; any other value falls to the lower. The rows below pass only 0 and 1.
    if (jaw == 0)
        panel.CaseWindow().ShowUpperJawOnly();
    else
        panel.CaseWindow().ShowLowerJawOnly();
    panel.OnOcclusalView();
    // Jaw and view are set before the chart is selected, and the draw comes last so that it takes
    // in all three changes.
    charts->SelectArch(&panel.GetCase(), jaw);
    panel.Render();
}

// What the selector asks of the open case's teeth.
class SelectorTeeth : public ISelectorArch {
public:
    explicit SelectorTeeth(const DentalArchAssembly& arch) : arch(arch) {}
    bool JawHasTeeth(int jaw) override { return arch.JawHasTeeth(jaw); }

private:
    // Borrowed, not copied: the arch must outlive this adapter.
    const DentalArchAssembly& arch;
};

// The arch selector's jaw buttons show that jaw's occlusal plane.
void SelectPlaneJaw(CDisplayPanel& panel, int jaw) {
    ArchSelectorOverlay* selector = panel.GetOverlayRenderer()->GetArchSelector();
    const DentalArchAssembly* arch = panel.GetCase().Arch();
    if (!selector || !arch) return;
    // The adapter is a local, so the pointer handed to the selector is good only until this
    // function returns.
    SelectorTeeth teeth(*arch);
    selector->SelectArch(jaw, &teeth);
    panel.Render();
}

}  // namespace

// The lambdas capture nothing, which lets them convert to the plain function pointer a row holds;
// a capture would not compile. Signs give the direction: up and right pass 1, down and left -1.
// The point buttons count against the pair index: button n passes 3 - n, so Point1 moves pair 2
// and Point3 pair 0, each by 0.5. The edit button passes the opposite of the present mode and so
// works as a toggle.
std::vector<ToolButtonRow> ArchFormToolButtonRows() {
    using L = ArchFormChartLibrary;
    return {
        {toolbutton::kArchFormUp, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MoveUpDown(1); }); }},
        {toolbutton::kArchFormDown, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MoveUpDown(-1); }); }},
        {toolbutton::kArchFormLeft, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MoveLeftRight(-1); }); }},
        {toolbutton::kArchFormRight, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MoveLeftRight(1); }); }},
        {toolbutton::kArchFormLarger, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.ZoomIn(); }); }},
        {toolbutton::kArchFormSmaller, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.ZoomOut(); }); }},
        {toolbutton::kArchFormTurnLeft, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.RotateCounterClockwise(); }); }},
        {toolbutton::kArchFormTurnRight, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.RotateClockwise(); }); }},
        {toolbutton::kArchFormEditButtons,
         [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.ShowEditButtons(!c.IsEditMode()); }); }},
        {toolbutton::kArchFormUpper, [](CDisplayPanel& p) { ChooseArch(p, 0); }},
        {toolbutton::kArchFormLower, [](CDisplayPanel& p) { ChooseArch(p, 1); }},
        {toolbutton::kArchFormPoint1, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MovePointPair(2, 0.5f); }); }},
        {toolbutton::kArchFormPoint2, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MovePointPair(1, 0.5f); }); }},
        {toolbutton::kArchFormPoint3, [](CDisplayPanel& p) { WithCharts(p, [](L& c) { c.MovePointPair(0, 0.5f); }); }},
        {toolbutton::kSelectorUpperArch, [](CDisplayPanel& p) { SelectPlaneJaw(p, 0); }},
        {toolbutton::kSelectorLowerArch, [](CDisplayPanel& p) { SelectPlaneJaw(p, 1); }},
    };
}
