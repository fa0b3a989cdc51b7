// Dispatcher rows of views, zoom, jaws, modes, the screenshot and the system menu.
#include "app/ToolButtonTable.h"

#include "app/CDisplayPanel.h"

namespace {

// A zoom step draws only when it changed the zoom.
void ZoomIn(CDisplayPanel& panel) {
    const int before = panel.GetZoomLevel();
    panel.OnZoomIn();
    if (panel.GetZoomLevel() != before) panel.Render();
}

void ZoomOut(CDisplayPanel& panel) {
    const int before = panel.GetZoomLevel();
    panel.OnZoomOut();
    if (panel.GetZoomLevel() != before) panel.Render();
}

}  // namespace

std::vector<ToolButtonRow> ViewToolButtonRows() {
    return {
        {0, [](CDisplayPanel& p) { p.OnFrontView(); p.Render(); }},
        {1, [](CDisplayPanel& p) { p.OnBackView(); p.Render(); }},
        {2, [](CDisplayPanel& p) { p.OnSideView1(); p.Render(); }},
        {3, [](CDisplayPanel& p) { p.OnSideView2(); p.Render(); }},
        {4, [](CDisplayPanel& p) { p.OnOcclusalView(); p.Render(); }},
        {5, ZoomIn},
        {6, ZoomOut},
        {7, [](CDisplayPanel& p) { p.TogglePanMode(); }},
        {8, [](CDisplayPanel& p) { p.ShowBothJaws(); }},
        {9, [](CDisplayPanel& p) { p.ShowUpperJawOnly(); }},
        {10, [](CDisplayPanel& p) { p.ShowLowerJawOnly(); }},
        {11, [](CDisplayPanel& p) { p.ToggleGumSurface(); }},
        {15, [](CDisplayPanel& p) { p.ToggleDistanceTool(); }},
        {17, [](CDisplayPanel& p) { p.TogglePointMarkerMode(); }},
        {20, [](CDisplayPanel& p) { p.OnFrameAdjustTool(); }},
        {28, [](CDisplayPanel& p) { p.OnScreenShotTool(); }},
        {51, [](CDisplayPanel& p) { p.ShowSystemMenu(); }},
        {2300, [](CDisplayPanel& p) { p.ToggleJawBone(0); }},
        {2301, [](CDisplayPanel& p) { p.ToggleJawBone(1); }},
    };
}
