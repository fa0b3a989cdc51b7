// Dispatcher rows of views, zoom, jaws, modes, the screenshot and the system menu.
#include "app/ToolButtonTable.h"

#include "scene/ToolButtonIds.h"

#include "app/CDisplayPanel.h"

namespace {

// A zoom step draws only when it changed the zoom.
void ZoomIn(CDisplayPanel& panel) {
    // The level is noted before the step because the panel's zoom call is not asked for a result;
    // comparing before and after is how a change is detected. If the level was 4 and is still 4
    // afterwards, no draw is asked for here.
    const int before = panel.GetZoomLevel();
    panel.OnZoomIn();
    if (panel.GetZoomLevel() != before) panel.Render();
}

void ZoomOut(CDisplayPanel& panel) {
    const int before = panel.GetZoomLevel();
    panel.OnZoomOut();
    // Any difference counts, whatever its size or direction, so this test is the same as the one
    // for zooming in.
    if (panel.GetZoomLevel() != before) panel.Render();
}

}  // namespace

// Rows come in two kinds. The five fixed views and the two zoom steps ask for their draw here; the
// others only call a panel or case window method and leave drawing to it. A new row whose method
// does not draw must add the call itself. Two ids, kReferenceState and kReferenceStateButton, run
// the same toggle, so either button undoes the other. The jaw bone rows pass 0 for the upper jaw
// and 1 for the lower.
std::vector<ToolButtonRow> ViewToolButtonRows() {
    return {
        {toolbutton::kFrontView,
         [](CDisplayPanel& p) {
             p.OnFrontView();
             // The draw follows the view change, so the picture is made from the new view; the
             // other four view rows keep the same order.
             p.Render();
         }},
        {toolbutton::kBackView,
         [](CDisplayPanel& p) {
             p.OnBackView();
             p.Render();
         }},
        {toolbutton::kSideView1,
         [](CDisplayPanel& p) {
             p.OnSideView1();
             p.Render();
         }},
        {toolbutton::kSideView2,
         [](CDisplayPanel& p) {
             p.OnSideView2();
             p.Render();
         }},
        {toolbutton::kOcclusalView,
         [](CDisplayPanel& p) {
             // The arch-form tool's arch choice calls this same handler, but draws only after it
             // has selected its chart, which is why the draw stands here in the row and not with a
             // shared helper.
             p.OnOcclusalView();
             p.Render();
         }},
        {toolbutton::kZoomIn, ZoomIn},
        {toolbutton::kZoomOut, ZoomOut},
        {toolbutton::kPan, [](CDisplayPanel& p) { p.TogglePanMode(); }},
        {toolbutton::kBothJaws, [](CDisplayPanel& p) { p.ShowBothJaws(); }},
        {toolbutton::kUpperJawOnly, [](CDisplayPanel& p) { p.CaseWindow().ShowUpperJawOnly(); }},
        {toolbutton::kLowerJawOnly, [](CDisplayPanel& p) { p.CaseWindow().ShowLowerJawOnly(); }},
        {toolbutton::kGumSurface, [](CDisplayPanel& p) { p.ToggleGumSurface(); }},
        {toolbutton::kDistanceTool, [](CDisplayPanel& p) { p.ToggleDistanceTool(); }},
        {toolbutton::kSingleTooth, [](CDisplayPanel& p) { p.CaseWindow().ToggleSingleToothView(); }},
        {toolbutton::kCrowding, [](CDisplayPanel& p) { p.CaseWindow().OnCrowdingTool(); }},
        {toolbutton::kStandardArch, [](CDisplayPanel& p) { p.CaseWindow().OnStandardArchTool(); }},
        {toolbutton::kJawBonePanel, [](CDisplayPanel& p) { p.ToggleJawBonePanel(); }},
        {toolbutton::kBiteCheck, [](CDisplayPanel& p) { p.CaseWindow().OnBiteCheckTool(); }},
        {toolbutton::kPointMarkers, [](CDisplayPanel& p) { p.TogglePointMarkerMode(); }},
        {toolbutton::kAttachments, [](CDisplayPanel& p) { p.CaseWindow().OnAttachmentTool(); }},
        {toolbutton::kAutoFineTune, [](CDisplayPanel& p) { p.OnAutoFineTune(); }},
        {toolbutton::kMultiSelect, [](CDisplayPanel& p) { p.ToggleMultiSelect(); }},
        {toolbutton::kFrameAdjust, [](CDisplayPanel& p) { p.OnFrameAdjustTool(); }},
        {toolbutton::kReferenceState, [](CDisplayPanel& p) { p.ToggleReferenceState(); }},
        {toolbutton::kScreenShot, [](CDisplayPanel& p) { p.OnScreenShotTool(); }},
        {toolbutton::kSystemMenu, [](CDisplayPanel& p) { p.ShowSystemMenu(); }},
        {toolbutton::kDoctorNotes, [](CDisplayPanel& p) { p.ShowDoctorDocument(); }},
        {toolbutton::kWebPage, [](CDisplayPanel& p) { p.OpenWebPage(); }},
        {toolbutton::kUpperJawBone, [](CDisplayPanel& p) { p.ToggleJawBone(0); }},
        {toolbutton::kLowerJawBone, [](CDisplayPanel& p) { p.ToggleJawBone(1); }},
        {toolbutton::kReferenceStateButton, [](CDisplayPanel& p) { p.ToggleReferenceState(); }},
    };
}
