// Keys, the wheel, help pages and the arrow-key walk over the teeth. The
// panel sees each key before its window does and consumes none.
#include "app/CDisplayPanel.h"

#include "app/ScreenShot.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "scene/vtkMyWin32RenderWindowInteractor.h"

#include <vtkProperty.h>

namespace {

// Letter keys come as their capital's character code.
constexpr UINT kAKey = 'A';

constexpr const char* kOlderHelpPage = "Vexalin3.0.html";
constexpr const char* kHelpPage = "Vexalin3.5.html";

}  // namespace

// Only Shift and keys without a case of their own are stored in lastKeyDown. Escape, the arrows
// and A leave it as it was. Whichever branch runs, the message still goes on to the base class at
// the end.
BOOL CDisplayPanel::PreTranslateMessage(MSG* msg) {
    if (msg && msg->message == WM_KEYDOWN) {
        const int key = static_cast<int>(msg->wParam);
        // Up and Down jump to the other jaw and need both jaws shown. Left and Right have no such
        // test, because LandOnTooth deals with a tooth in a hidden jaw.
        const bool bothJawsShown = Arch() && !Arch()->IsUpperJawHidden() && !Arch()->IsLowerJawHidden();
        switch (key) {
        case VK_SHIFT:
            lastKeyDown = key;
            break;
        case VK_ESCAPE:
            // Outside capture mode Escape does nothing here, so it cannot start a capture.
            if (screenShot && screenShot->IsCaptureMode()) OnScreenShotTool();
            break;
        case VK_LEFT:
            SelectToothLeft();
            break;
        case VK_UP:
            if (bothJawsShown) SelectOpposingUpperTooth();
            break;
        case VK_RIGHT:
            SelectToothRight();
            break;
        case VK_DOWN:
            if (bothJawsShown) SelectOpposingLowerTooth();
            break;
        case kAKey:
            // Shift, then A: the last key before A was Shift.
            if (lastKeyDown == static_cast<int>(VK_SHIFT)) OnScreenShotTool();
            break;
        default:
            lastKeyDown = key;
            break;
        }
    }
    return Window::PreTranslateMessage(msg);
}

void CDisplayPanel::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    if (vk == VK_F1) OpenHelpPage(kOlderHelpPage);
    Window::OnKeyDown(vk, repeat, flags);
}

void CDisplayPanel::OnHelp() { OpenHelpPage(kHelpPage); }

void CDisplayPanel::OpenHelpPage(const char* name) {
    // The desktop's viewer runs on its own; the panel does not wait for it.
    const std::string path = files::JoinPath(programFolder, name);
    std::string error;
    // A missing file is told apart from a viewer that fails to start, so the user knows which of
    // the two to mend.
    if (!files::Exists(path)) {
        MessageBox(GetSafeHwnd(), "The help file cannot be found:\n" + path, "", MB_OK | MB_ICONWARNING);
    } else if (!process::OpenDocument(path, &error)) {
        // The reason goes on a line of its own only when OpenDocument gave one; otherwise the
        // message ends with the path.
        MessageBox(GetSafeHwnd(), "The help file cannot be opened:\n" + path + (error.empty() ? "" : "\n" + error), "",
                   MB_OK | MB_ICONWARNING);
    }
}

BOOL CDisplayPanel::OnMouseWheel(UINT flags, short delta, POINT screenPt) {
    if (!Arch()) return TRUE;
    const int before = zoomLevel;
    // Only the sign of delta counts: 120 and 240 both zoom in by one call, and 0 or less zooms
    // out.
    if (delta >= 1) OnZoomIn();
    else OnZoomOut();
    // An unchanged zoomLevel means the call had no effect, so the scene is not drawn and the base
    // class is not told.
    if (zoomLevel == before) return TRUE;
    if (Interactor) Interactor->Render();
    return Window::OnMouseWheel(flags, delta, screenPt);
}

void CDisplayPanel::OnMouseMove(UINT flags, POINT pt) {
    if (Arch()) Window::OnMouseMove(flags, pt);
}

// ---- navigation --------------------------------------------------------------------

int CDisplayPanel::SelectedToothNumber() const { return selectedTooth ? selectedTooth->GetToothNumber() : 0; }

// Facing teeth add up to 33: from lower tooth 30 the walk goes to 3, or to the next lower number
// that has a tooth. From upper tooth 3 the sum gives 30, which fails the test below 17, so Up does
// nothing in the upper jaw.
void CDisplayPanel::SelectOpposingUpperTooth() {
    const int n = SelectedToothNumber();
    if (!Arch() || n <= 0) return;
    const int a = 33 - n;
    if (a < 17) SelectToothAtOrBelow(a);
}

// Mirror of the upper case: from 8 the target is 25, and from 25 it is 8, which is not above 16,
// so nothing moves.
void CDisplayPanel::SelectOpposingLowerTooth() {
    const int n = SelectedToothNumber();
    if (!Arch() || n <= 0) return;
    const int a = 33 - n;
    if (a > 16) SelectToothAtOrBelow(a);
}

// The numbers run in opposite directions in the two jaws, so Left goes from 5 to 4 but from 20 to
// 21. With nothing selected, the search from 33 downwards finds the highest-numbered tooth. At 1
// and 32 the next slot is out of range and the selection stays.
void CDisplayPanel::SelectToothLeft() {
    if (!Arch()) return;
    const int n = SelectedToothNumber();
    if (n <= 0) SelectToothAtOrBelow(33);
    else if (n > 16) SelectToothAtOrAbove(n + 1);
    else SelectToothAtOrBelow(n - 1);
}

void CDisplayPanel::SelectToothRight() {
    if (!Arch()) return;
    const int n = SelectedToothNumber();
    if (n <= 0) SelectToothAtOrAbove(1);
    else if (n < 16) SelectToothAtOrAbove(n + 1);
    else if (n <= 17) SelectToothAtOrAbove(n);
    else SelectToothAtOrBelow(n - 1);
}

void CDisplayPanel::SelectToothAtOrBelow(int slot) {
    if (!Arch()) return;
    while (slot >= 1 && !Arch()->GetTooth(slot)) --slot;
    // No tooth was found down to slot 1: the selection stays as it is.
    if (slot < 1) return;
    LandOnTooth(Arch()->GetTooth(slot));
}

void CDisplayPanel::SelectToothAtOrAbove(int slot) {
    if (!Arch()) return;
    while (slot <= 32 && !Arch()->GetTooth(slot)) ++slot;
    if (slot > 32) return;
    LandOnTooth(Arch()->GetTooth(slot));
}

// The arrow walks end here. An extracted tooth is first shown as blue points with the axes on it,
// and the user is asked whether to restore it. Yes restores it, gives it a white surface again and
// returns before the selection code; No hides it and goes on to that code.
void CDisplayPanel::LandOnTooth(ToothActor* tooth) {
    if (!tooth) return;
    if (tooth->IsExtracted()) {
        tooth->VisibilityOn();
        tooth->GetProperty()->SetRepresentationToPoints();
        PlaceAxesGlyph(tooth, true);
        tooth->SetColor(0, 0, 255);
        // The message box blocks, so the preview has to be drawn before it opens.
        Render();
        if (MessageBox(GetSafeHwnd(), kRestoreExtractedText, "", MB_YESNO | MB_ICONQUESTION) == IDYES) {
            RestoreExtractedTooth(tooth);
            tooth->GetProperty()->SetRepresentationToSurface();
            tooth->SetColor(255, 255, 255);
            Render();
            return;
        }
        tooth->VisibilityOff();
    }
    const int n = tooth->GetToothNumber();
    const bool jawHidden = n > 16 ? Arch()->IsLowerJawHidden() : Arch()->IsUpperJawHidden();
    // A tooth in a hidden jaw is not selected, and the old selection is dropped as well, so the
    // next arrow key starts as if nothing were selected.
    if (jawHidden) {
        if (selectedTooth) DeselectTooth(selectedTooth);
        return;
    }
    SelectTooth(tooth);
}
