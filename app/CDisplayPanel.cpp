/*
 * Runs the main panel: it builds the scene, the overlay and the tool windows around one
 * PlanningCase, and routes window messages to them. The constructor makes only the case, the
 * colour slider and the debug mesh; OnCreate does the rest in a fixed order, since the timeline
 * and the chart library are reached through overlayTools. The overlay, the case and the windows
 * hold pointers back to the panel or to each other's parts, and the destructor undoes these links
 * while the members still exist. Commands arrive in OnCommand, and the logo animation is driven by
 * OnTimer.
 */
#include "app/CDisplayPanel.h"

#include "app/CMenuList.h"
#include "app/IPanelOverlayTools.h"
#include "app/ScreenShot.h"
#include "controls/SliderCtrlEx.h"
#include "app/PanelOverlayTools.h"
#include "app/PanelPartFactory.h"
#include "core/ToothLocalFrame.h"
#include "model/AndrewsPlane.h"
#include "model/ArchFormChartLibrary.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPointMarkers.h"
#include "platform/fs.h"
#include "platform/window_gl.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/BackgroundRenderer.h"
#include "scene/LogoActors.h"
#include "scene/OverlayRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/SystemMenuOverlay.h"
#include "scene/SphereMarker.h"
#include "scene/ViewCamera.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include <vtkAssembly.h>
#include <vtkOpenGLActor.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

CDisplayPanel::CDisplayPanel()
    : planningCase(std::make_unique<PlanningCase>()), colourSlider(std::make_unique<CSliderCtrlEx>()) {
    // The panel hands itself to the case as its view, so the destructor has to take this back
    // before the panel is gone.
    planningCase->SetView(this, this);
    // The debug mesh chain runs from redPolyData through the mapper to the actor. It is empty
    // until SetDebugGeometry fills it, and OnCreate puts the actor into the scene.
    redActor = vtkSmartPointer<vtkOpenGLActor>::New();
    redMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    redPolyData = vtkSmartPointer<vtkPolyData>::New();
    redMapper->SetInputData(redPolyData);
    redActor->SetMapper(redMapper);
    redActor->GetProperty()->SetColor(1, 0, 0);
}

CDisplayPanel::~CDisplayPanel() {
    // The frame closes the case before the panel goes; the case objects are
    // not touched here.
    if (Scene && axesGlyph) Scene->RemoveActor(axesGlyph);
    axesGlyph = nullptr;
    sphereMarker.reset();
    if (Scene) Scene->RemoveActor(planningCase->GetPointMarkers());
    // The windows from here on were given a pointer to this panel. They are released in the
    // destructor's body, while every member they might reach still exists.
    menuList.reset();
    toothDataSettingDialog.reset();
    heightVerifyDialog.reset();
    collisionInfoDialog.reset();
    standardArchDialog.reset();
    moveInfoDialog.reset();
    crowdingDialog.reset();
    embrasureWindow.reset();
    jawBoneMoveDialog.reset();
    attachmentSelectDialog.reset();
    bracketSelectDialog.reset();
    biteCheckBar.reset();
    bracketAngleDialog.reset();
    singleToothDialog.reset();
    if (Scene && redActor) Scene->RemoveActor(redActor);
    // The debug chain is unhooked from the actor down to the data before the pointers are dropped,
    // so no link between them is left.
    if (redActor) redActor->SetMapper(nullptr);
    if (redMapper) redMapper->SetInputData(nullptr);
    redPolyData = nullptr;
    redMapper = nullptr;
    redActor = nullptr;
    // A case still open no longer has a view to call.
    planningCase->SetView(nullptr, nullptr);
    // The chart library was obtained from overlayTools, so the case must let go of it before the
    // members are destroyed.
    planningCase->SetChartLibrary(nullptr);
}

// The mesh is copied, so the caller keeps its own and later changes to it do not show here. Null
// empties the debug mesh. Nothing is drawn by this call; the change appears with the next render.
void CDisplayPanel::SetDebugGeometry(vtkPolyData* mesh) {
    if (!redPolyData) return;
    if (mesh) redPolyData->DeepCopy(mesh);
    else redPolyData->Initialize();
    redPolyData->Modified();
}

vtkPolyData* CDisplayPanel::GetDebugGeometry() const { return redPolyData; }

int CDisplayPanel::OnCreate() {
    programVersion.assign(1, '3');
    planningCase->SetProgramVersion(programVersion);
    // A folder set before the window is created is kept; only an empty one falls back to the
    // program's own. It must be known here because the pipeline and the overlay both receive it.
    if (programFolder.empty()) SetProgramFolder(files::ProgramFolder());
    CreatePipeline(programFolder);

    // Without a part factory a plain PanelPartFactory supplies the overlay tools, but the tool
    // windows and the single-tooth window are then not made.
    overlayTools = partFactory ? partFactory->MakeOverlayToolFactory() : PanelPartFactory().MakeOverlayToolFactory();
    Overlay()->SetToolFactory(overlayTools.get());
    Overlay()->SetProgramFolder(programFolder);
    Overlay()->Init();
    // The maker's link needs no case.
    if (SystemMenuOverlay* menu = Overlay()->GetSystemMenu()) menu->ShowLink(true);
    if (IPanelMultiToothMove* multi = MultiToothButtons()) multi->SetCaseWindow(this);
    // This works only after overlayTools is set, as Timeline() and GetArchFormChartLibrary()
    // return null until then.
    planningCase->SetChartLibrary(overlayTools->GetChartLibrary());
    if (IPanelTimeline* timeline = Timeline()) timeline->SetCase(planningCase.get());
    SelectedTooth->Init();
    SelectedTooth->SetPanel(this);
    Background->SetupBackgrounds();
    menuList = std::make_unique<CMenuList>();

    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);

    // TakeReference adopts the reference that New already holds. A plain assignment would add a
    // second one and the glyph would never be freed.
    axesGlyph.TakeReference(AxesGlyphAssembly::New(0.006, 0.0075, 0.0075, 0, 0, 60, 60, 30, 24, 24));
    axesGlyph->SetVisibility(false);
    Scene->AddActor(axesGlyph);

    sphereMarker = std::make_unique<SphereMarker>();
    sphereMarker->Create(1.5f);
    sphereMarker->SetVisible(false);
    sphereMarker->AddToRenderer(Scene);

    distanceTool.SetCamera(Camera);
    distanceTool.SetActive(false);

    Scene->AddActor(redActor);
    RenderWindow->Render();

    if (partFactory) singleToothDialog = partFactory->MakeSingleToothWindow();
    if (singleToothDialog) {
        singleToothDialog->CreateHidden(this);
        singleToothDialog->SetCaseWindow(this);
        singleToothDialog->Show(false);
    }

    // The case's point markers are drawn in the scene for the panel's life.
    Scene->AddActor(planningCase->GetPointMarkers());

    // When the windows are put off, CreateToolWindows has to be called later to get them.
    if (!toolWindowsPutOff) CreateToolWindows();
    SetTimer(kLogoTimer, kLogoPeriodMs);
    return 1;
}

// May be called more than once: a window that exists is left alone, and one the factory could not
// supply is tried again. Without a factory nothing happens.
void CDisplayPanel::CreateToolWindows() {
    if (!partFactory) return;
    using Kind = PanelPartFactory::ToolWindow;
    // Creates one window hidden and, if tellPanel is set, gives it the panel as its case window. A
    // null from the factory leaves the pointer empty, so users of these windows must check it.
    auto make = [this](std::unique_ptr<IToolWindow>& window, Kind kind, bool tellPanel) {
        if (window) return;
        window = partFactory->MakeToolWindow(kind);
        if (!window) return;
        window->CreateHidden(this);
        if (tellPanel) window->SetCaseWindow(this);
    };
    make(collisionInfoDialog, Kind::CollisionInfo, true);
    make(moveInfoDialog, Kind::MoveInfo, true);
    // These two windows have their own types and need one more object, the chart library or the
    // renderer, so the lambda does not fit them. The assignment inside the condition skips the
    // setup when the factory returns null.
    if (!standardArchDialog && (standardArchDialog = partFactory->MakeStandardArchWindow())) {
        standardArchDialog->CreateHidden(this);
        standardArchDialog->SetCaseWindow(this);
        standardArchDialog->SetChartLibrary(GetArchFormChartLibrary());
    }
    if (!crowdingDialog && (crowdingDialog = partFactory->MakeCrowdingWindow())) {
        crowdingDialog->CreateHidden(this);
        crowdingDialog->SetCaseWindow(this);
        crowdingDialog->SetRenderer(Scene);
    }
    make(embrasureWindow, Kind::Embrasure, false);
    make(jawBoneMoveDialog, Kind::JawBoneMove, true);
    make(biteCheckBar, Kind::BiteCheckBar, true);
    make(bracketAngleDialog, Kind::BracketAngle, true);
}

void CDisplayPanel::OnPaint() { Render(); }

void CDisplayPanel::OnSize(UINT, int cx, int cy) {
    // A size of zero, as when the window is minimised, is ignored so that the render window and
    // overlays keep their last usable layout.
    if (cx <= 0 || cy <= 0 || !RenderWindow) return;
    RenderWindow->SetSize(cx, cy);
    Overlay()->Layout(cx, cy);
    Background->OnResize(cx, cy);
    SelectedTooth->OnResize(cx, cy);
}

void CDisplayPanel::OnTimer(UINT_PTR id) {
    if (id == kDemoTimer) OnDemoTick();
    if (id == kLogoTimer) {
        LogoActors* logo = Overlay() ? Overlay()->GetLogo() : nullptr;
        // Counting from zero, the first ten ticks hold the logo at 2.0. From the eleventh,
        // logoProgress grows by 2 a tick; starting from 0 it reaches 50 on the 35th tick, and the
        // timer stops there.
        if (logoTickCount <= 10 && logo) logo->SetAnimationProgress(2.0f);
        ++logoTickCount;
        if (logoTickCount > 10) {
            logoProgress += 2.0f;
            if (logo) logo->SetAnimationProgress(logoProgress);
            if (logoProgress >= 50.0f) {
                logoTickCount = 0;
                KillTimer(kLogoTimer);
            }
        }
        // Before the window's first frame is on screen a draw would only hold
        // it back (the frame drawn at its first paint waits to be shown); the
        // next draw shows the logo where it stands.
        if (platform::GLFrameShown(GetSafeHwnd())) Render();
    }
    // The base class gets every timer id, including the two handled above.
    Window::OnTimer(id);
}

BOOL CDisplayPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only the low word of wParam is the command id. TRUE marks a command as handled; unknown ids
    // go on to the base class.
    switch (LOWORD(wParam)) {
    case kOpenCaseCommand:
        OnOpenData();
        return TRUE;
    case kCloseCaseCommand:
        CloseCase();
        return TRUE;
    case CMenuList::kHelp:
        OnHelp();
        return TRUE;
    case CMenuList::kRestoreTooth:
        OnRestoreToothPosition();
        return TRUE;
    case CMenuList::kExtraction:
        OnExtractTooth();
        return TRUE;
    case CMenuList::kDeleteItem:
        DeleteSelectedAttachment();
        return TRUE;
    case kRemoveNodeCommand:
        OnRemoveNode();
        return TRUE;
    case kLoadPlanCommand:
        OnLoadTreatmentPlan();
        return TRUE;
    // Taken without any action, so the base class does not see it.
    case kUnusedPlanCommand:
        return TRUE;
    case CMenuList::kDeleteBookmark:
        DeleteMenuBookmark();
        return TRUE;
    case CMenuList::kRenameBookmark:
        RenameMenuBookmark();
        return TRUE;
    case CMenuList::kApplyBookmark:
        ApplyMenuBookmark();
        return TRUE;
    case kToothDataSettingsCommand:
        OpenToothDataSettings();
        return TRUE;
    case CMenuList::kToothNaming:
        OnToothNamingSettings();
        return TRUE;
    case CMenuList::kHeightCheck:
        OpenHeightVerification();
        return TRUE;
    case CMenuList::kAutoFineTune:
        OnAutoFineTune();
        return TRUE;
    case CMenuList::kAdjustCoor:
    case CMenuList::kPlanManagement:
        // The ids that share a case are passed on, so the callee can tell which command was
        // chosen.
        OpenMaintenanceWindow(LOWORD(wParam));
        return TRUE;
    case CMenuList::kToothDataFileActions:
        ShowToothDataFileMenu();
        return TRUE;
    case CMenuList::kPointMarkerMode:
        TogglePointMarkerMode();
        return TRUE;
    case CMenuList::kCaseHistory:
    case CMenuList::kImportPlanPackage:
    case CMenuList::kPlanView:
        RunCasePlanDialog(LOWORD(wParam));
        return TRUE;
    case CMenuList::kTrim:
        OnTrim();
        return TRUE;
    default:
        return Window::OnCommand(wParam, lParam);
    }
}

void CDisplayPanel::OnCameraChanged(ViewCamera* camera) {
    // The selected-tooth view follows the main camera only while there is an arch to show.
    if (Arch()) SelectedTooth->Refresh(camera);
}

vtkRenderer* CDisplayPanel::GetCaseSceneRenderer() { return Scene; }

AxesGlyphAssembly* CDisplayPanel::GetAxesGlyph() const { return axesGlyph; }

// Null until OnCreate has made overlayTools, and so are Timeline and TypeLibrary; callers must
// check.
ArchFormChartLibrary* CDisplayPanel::GetArchFormChartLibrary() const {
    return overlayTools ? overlayTools->GetChartLibrary() : nullptr;
}

IPanelTimeline* CDisplayPanel::Timeline() const { return overlayTools ? overlayTools->GetPanelTimeline() : nullptr; }

IPanelTypeLibrary* CDisplayPanel::TypeLibrary(int kind) const {
    return overlayTools ? overlayTools->GetPanelTypeLibrary(kind) : nullptr;
}

void CDisplayPanel::PlaceAxesGlyph(ToothActor* tooth, bool atRotateCentre) {
    // The glyph is placed for the frame in activeFrameIndex, so it has to be placed again when
    // that index changes.
    if (axesGlyph) axesGlyph->PlaceAtArchTooth(tooth, activeFrameIndex, atRotateCentre);
}

void CDisplayPanel::ShowAxesGlyph(bool show) {
    if (axesGlyph) axesGlyph->SetVisibility(show);
}

void CDisplayPanel::AddToTeethAssembly(vtkProp3D* prop) {
    if (teethAssembly && prop) teethAssembly->AddPart(prop);
}

void CDisplayPanel::SetupColourSlider() {
    const COLORREF orange = RGB(255, 165, 0), yellow = RGB(255, 255, 0);
    CSliderCtrlEx& s = *colourSlider;
    // Old callback and colours are cleared first, so a repeated call does not pile up ranges.
    s.ClearCallback();
    s.ClearColors();
    s.SetRange(0, 1000, true);
    s.SetTicFreq(100);
    // Orange covers the whole range and is added before the bands that lie over it. Each band
    // fades to yellow over 50, stays yellow for 100 and fades back over 50: 250 to 450, and the
    // same again 400 higher, 650 to 850.
    s.AddColorRange(0, 1000, orange);
    s.AddColorRange(250, 300, orange, yellow);
    s.AddColorRange(300, 400, yellow);
    s.AddColorRange(400, 450, yellow, orange);
    s.AddColorRange(650, 700, orange, yellow);
    s.AddColorRange(700, 800, yellow);
    s.AddColorRange(800, 850, yellow, orange);
    s.Refresh();
}
