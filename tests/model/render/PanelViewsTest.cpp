// The selected-tooth inset and the single-tooth window with the sample case,
// and the panel base as the program first shows a case.
#include "support/SampleArch.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothActor.h"
#include "platform/ui.h"
#include "scene/ArrowActor.h"
#include "scene/AxesGlyphAssembly.h"
#include "scene/BitmapImageActor.h"
#include "scene/BackgroundRenderer.h"
#include "scene/CSingleToothOperateWnd.h"
#include "scene/IGumLineView.h"
#include "scene/IToothMoveCommands.h"
#include "scene/ImageButton.h"
#include "scene/OverlayRenderer.h"
#include "scene/SceneRenderer.h"
#include "scene/SelectedToothRenderer.h"
#include "scene/SphereMarker.h"
#include "scene/ViewCamera.h"
#include "support/BasePanelFixture.h"
#include "support/ImageBaseline.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkProp3DCollection.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace paneltest;

namespace {

const std::string kProgram = MALVORA_PROGRAM_FOLDER;

// Takes the panel's place as the receiver of the inset's moves. Each override goes through Note,
// which stores name, target and flag as one text such as "-y 3 1", so a test can compare the whole
// list of calls, order included.
struct RecordingCommands : IToothMoveCommands {
    std::vector<std::string> calls;
    // Stays null until a fixture sets it, and GetViewCamera hands it out as it is.
    ViewCamera* camera = nullptr;
    void Note(const char* name, int target, int flag) {
        calls.push_back(std::string(name) + " " + std::to_string(target) + " " + std::to_string(flag));
    }
    void TranslatePlusX(int t, int f) override { Note("+x", t, f); }
    void TranslateMinusX(int t, int f) override { Note("-x", t, f); }
    void TranslatePlusY(int t, int f) override { Note("+y", t, f); }
    void TranslateMinusY(int t, int f) override { Note("-y", t, f); }
    void TranslatePlusZ(int t, int f) override { Note("+z", t, f); }
    void TranslateMinusZ(int t, int f) override { Note("-z", t, f); }
    void RotatePlusX(int t, int f) override { Note("r+x", t, f); }
    void RotateMinusX(int t, int f) override { Note("r-x", t, f); }
    void RotatePlusY(int t, int f) override { Note("r+y", t, f); }
    void RotateMinusY(int t, int f) override { Note("r-y", t, f); }
    void RotatePlusZ(int t, int f) override { Note("r+z", t, f); }
    void RotateMinusZ(int t, int f) override { Note("r-z", t, f); }
    ViewCamera* GetViewCamera() override { return camera; }
};

// Keeps what the single-tooth window tells the gum lines: the show and edit calls in their order,
// the others as counters or as the last value.
struct RecordingGumLines : IGumLineView {
    std::vector<std::pair<int, bool>> shown;
    // A non-null start value that is only compared, never followed. It lets a test tell
    // SetCurrentTooth(nullptr) from no call at all.
    ISceneTooth* current = reinterpret_cast<ISceneTooth*>(1);
    int refreshed = 0;
    void ShowToothPoints(int slot, bool show) override { shown.emplace_back(slot, show); }
    void SetCurrentTooth(ISceneTooth* tooth) override { current = tooth; }
    void RefreshCurrentTooth() override { ++refreshed; }
    int cleared = 0, marked = 0;
    std::vector<int> edited;
    void ClearCurrentTooth() override { ++cleared; }
    void MarkCurrentToothEdited() override { ++marked; }
    // Only the tooth number is kept; the other two arguments are dropped and success is reported
    // each time.
    bool EditToothGumLine(int tooth, int, int) override {
        edited.push_back(tooth);
        return true;
    }
};

// The point from GetRotateCenterWorld still has to pass through the jaw assembly's transform
// before it can be compared with camera or marker positions in the scene.
Vector3d Centre(ToothActor* tooth) {
    const Vector3f c = tooth->GetRotateCenterWorld();
    return tooth->GetJawAssembly()->TransformPoint(Vector3d(c.x, c.y, c.z));
}

// As opening a case does: move and pose frames from the collision frame,
// rotation centres at the move frame's origin.
void OpenAsACase(DentalArchAssembly* arch) {
    // The frames must come first, because the rotation centres set in the loop are taken from the
    // move frame's origin.
    arch->ResetPoseAndMoveFrames();
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot)
        if (ToothActor* tooth = arch->GetTooth(slot)) tooth->ResetRotateCenter();
}

Vector3f ToFloat(const Vector3d& v) { return Vector3f(float(v.x), float(v.y), float(v.z)); }

void ShowFront(ViewCamera* camera, DentalArchAssembly* arch) {
    double b[6];
    arch->GetBounds(b);
    // The view is aimed at the middle of the arch's bounds: x from -30 to 20 gives -5.
    camera->SetViewFrame(Vector3f(float((b[0] + b[1]) / 2), float((b[2] + b[3]) / 2), float((b[4] + b[5]) / 2)),
                         Vector3f(0, 1, 0), Vector3f(1, 0, 0));
    camera->ShowFrontView();
}

// The panel with the sample case, its own arch in the scene and a copy in the inset.
struct Inset : testing::Test {
    // Members are destroyed in reverse order, so the shown panel goes before the two arches its
    // renderers were given.
    fixtures::SampleArch sample{false};
    vtkSmartPointer<DentalArchAssembly> copy;
    std::unique_ptr<Shown> shown;
    // Borrowed from the panel, so it is good only as long as shown lives.
    SelectedToothRenderer* inset = nullptr;
    RecordingCommands commands;

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests can use the arch
        // without checking it again.
        ASSERT_TRUE(sample.arch);
        OpenAsACase(sample.arch);
        shown = std::make_unique<Shown>(kProgram, 1000, 500);
        RecordingPanel& panel = shown->panel;
        panel.GetSceneRenderer()->AddActor(sample.arch);
        ShowFront(panel.GetCamera(), sample.arch);
        // Cloned only after OpenAsACase, so the copy is made from an arch whose frames and
        // rotation centres are already reset.
        copy = sample.arch->Clone();
        inset = panel.GetSelectedToothRenderer();
        inset->Init();
        inset->SetPanel(&commands);
        commands.camera = panel.GetCamera();
        inset->SetArch(copy);
        inset->OnResize(1000, 500);
    }
    // Refreshes the records of the main arch's tooth, not the copy's, then picks one: kind 0 gives
    // the plain record, any other kind the moved one.
    SingleToothViewInfo* Record(int slot, int kind) {
        ToothActor* tooth = sample.arch->GetTooth(slot);
        tooth->UpdateSingleToothViewInfo();
        return kind == 0 ? tooth->GetSingleToothViewInfo() : tooth->GetSingleToothViewInfoMoved();
    }
    // Sets the target, shows the inset and draws once, so that the checks and clicks that follow
    // meet a drawn scene.
    void Select(int slot, int kind) {
        inset->SetMoveTarget(Record(slot, kind), shown->panel.GetCamera());
        inset->SetVisible(true);
        shown->panel.Render();
    }
    // Display coordinates count from the lower left, so a y of 400 in a panel 500 high is near the
    // top.
    void Display(const Vector3d& p, double out[3]) { inset->WorldToDisplay(p.x, p.y, p.z, out); }
};

}  // namespace

TEST_F(Inset, ToothCentreSitsAtTheTargetPoint) {
    Select(8, 0);
    ToothActor* tooth = copy->GetTooth(8);
    ASSERT_EQ(inset->GetTooth(), tooth);
    double d[3];
    Display(Centre(tooth), d);
    // The target point lies at 0.88 of the width and 0.8 of the height: 1000 by 500 gives (880,
    // 400).
    EXPECT_NEAR(d[0], 880, 1.0);
    EXPECT_NEAR(d[1], 400, 1.0);
    EXPECT_TRUE(tooth->GetVisibility());
    // The other teeth are hidden one by one while the arch itself stays visible; hiding the arch
    // would hide the chosen tooth too.
    EXPECT_FALSE(copy->GetTooth(9)->GetVisibility());
    EXPECT_TRUE(copy->GetVisibility());
    EXPECT_TRUE(inset->GetAxesGlyph()->GetVisibility());

    // A width of zero leaves the target point as it was, whatever the height. The next resize, to
    // 500 by 250, halves both coordinates to (440, 200).
    inset->OnResize(0, 300);
    int x, y;
    inset->GetTargetDisplayPoint(x, y);
    EXPECT_EQ(x, 880);
    EXPECT_EQ(y, 400);
    inset->OnResize(500, 250);
    inset->GetTargetDisplayPoint(x, y);
    EXPECT_EQ(x, 440);
    EXPECT_EQ(y, 200);
}

TEST_F(Inset, FrameModeShowsTheBallAndSendsArrowMoves) {
    // Look along the tooth's own z so that its x and y arrows lie flat.
    ToothActor* main = sample.arch->GetTooth(8);
    // Frame 2's axes are turned into scene directions by the jaw's transform. They are taken as
    // vectors, so the jaw's position does not enter.
    const Vector3d z = main->GetJawAssembly()->TransformVector(main->GetFrame(2)->GetZAxis());
    const Vector3d x = main->GetJawAssembly()->TransformVector(main->GetFrame(2)->GetXAxis());
    // The tooth's x axis is square to its z axis, so it is a valid up vector for a view along z.
    shown->panel.GetCamera()->SetViewUp(x.x, x.y, x.z);
    shown->panel.GetCamera()->SetViewDirection(ToFloat(z));
    Select(8, 3);
    // Kind 3 makes Record return the moved record, whose mode the inset takes over. The same 3
    // comes back as the target in the recorded commands.
    EXPECT_EQ(inset->GetMoveMode(), 3);
    ToothActor* tooth = copy->GetTooth(8);
    // The arch (and so the tooth) is hidden; the ball stands in for it.
    EXPECT_FALSE(copy->GetVisibility());
    EXPECT_TRUE(inset->GetSphereMarker()->IsVisible());
    const Vector3d c = Centre(tooth);
    const double* at = inset->GetSphereMarker()->GetActor()->GetPosition();
    EXPECT_NEAR(at[0], c.x, 1e-3);
    EXPECT_NEAR(at[1], c.y, 1e-3);
    EXPECT_NEAR(at[2], c.z, 1e-3);

    // A point two thirds along the "Y-" arrow.
    Vector3d y = tooth->GetJawAssembly()->TransformVector(tooth->GetFrame(2)->GetYAxis());
    // With unit length, the scale of -12 below is a distance in scene units: from a centre at (5,
    // 5, 5) with y along (0, 1, 0) the point is (5, -7, 5).
    y.Normalize();
    const Vector3d p = Vector3d::Add(c, y.Scale(-12.0));
    double d[3];
    Display(p, d);
    shown->panel.Render();
    // Adding 0.5 before the cut to int rounds to the nearest pixel for these positive coordinates.
    inset->OnClick(int(d[0] + 0.5), int(d[1] + 0.5));
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"-y 3 1"}));

    // Emptied so that the next comparison covers only the calls made from here on.
    commands.calls.clear();
    inset->OnClick(5, 5);  // nothing there
    // Axis 2 with false is the negative turn about z. As the click into the empty corner adds
    // nothing, this is the one entry in the list.
    inset->RotateSelected(2, false);
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"r-z 3 1"}));
}

TEST_F(Inset, RefreshFollowsTheMainCamera) {
    Select(8, 0);
    ViewCamera* main = shown->panel.GetCamera();
    // Only the main camera turns here; the inset's own camera gets the new direction through
    // Refresh.
    main->RotateAboutTarget(30.0, 10.0);
    inset->Refresh(main);
    const Vector3f a = main->GetViewDirectionVector(), b = inset->GetOwnCamera()->GetViewDirectionVector();
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
    // Only the direction is taken over: the inset keeps its own distance of 60, whatever the main
    // camera's is.
    EXPECT_EQ(inset->GetOwnCamera()->CameraDistance, 60.0f);
}

TEST_F(Inset, NoRecordShowsNothingAndClicksDoNothing) {
    // Nothing has been selected yet, so even a click on the target point, where a tooth would be,
    // must send no command.
    inset->OnClick(880, 400);
    inset->RotateSelected(0, true);
    EXPECT_TRUE(commands.calls.empty());
    Select(8, 0);
    // A null record after a real one has to hide the tooth shown before as well as forget it.
    inset->SetMoveTarget(nullptr, nullptr);
    EXPECT_EQ(inset->GetTooth(), nullptr);
    EXPECT_FALSE(copy->GetTooth(8)->GetVisibility());
    inset->ClearArch();
    EXPECT_EQ(inset->GetArch(), nullptr);
}

namespace {

// The single-tooth window inside a shown top-level window, with its copy of
// the sample case and recorded gum lines.
struct SingleTooth : testing::Test {
    fixtures::SampleArch sample{false};
    // Declared before wnd, so the child window is destroyed before its parent.
    Window top;
    CSingleToothOperateWnd wnd;
    vtkSmartPointer<DentalArchAssembly> copy;
    RecordingGumLines gum;
    vtkSmartPointer<ViewCamera> reference = vtkSmartPointer<ViewCamera>::New();

    void SetUp() override {
        ASSERT_TRUE(sample.arch);
        OpenAsACase(sample.arch);
        // Qt needs its application object before the first widget is made, so this precedes both
        // Create calls.
        platform::EnsureApplication();
        top.Create(nullptr, RECT{0, 0, 400, 300}, WS_OVERLAPPEDWINDOW);
        wnd.Create(&top, RECT{0, 0, 400, 300}, WS_CHILD | WS_VISIBLE | 0x8, 1);
        top.ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::WaitUntilExposed(top.GetWidget()));
        // The drawing surface may be ready only some time after the window is shown, so the set-up
        // waits up to five seconds for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(wnd.GetSafeHwnd()); }, 5000));
        copy = sample.arch->Clone();
        wnd.SetArch(copy);
        wnd.SetGumLineInfo(&gum);
        ShowFront(reference, sample.arch);
        // Set after ShowFront, which would otherwise turn the camera back to the front. The vector
        // has length 1 (0.36 + 0.64), so distances along it need no scaling.
        reference->SetViewDirection(Vector3f(0.6f, 0.8f, 0.0f));
    }
    // Returns a copy: the pointer from GetPosition leads into the camera and would show later
    // moves too.
    Vector3f Position() {
        const double* p = wnd.GetCamera()->GetPosition();
        return Vector3f(float(p[0]), float(p[1]), float(p[2]));
    }
    // The cast holds because SetUp gave the window a DentalArchAssembly; after ClearArch the
    // result is null.
    DentalArchAssembly* Copy() { return static_cast<DentalArchAssembly*>(wnd.GetArch()); }
};

}  // namespace

TEST_F(SingleTooth, NoToothHidesEveryToothAndMarker) {
    const Vector3f before = Position();
    wnd.SelectTooth(nullptr, reference);
    wnd.AlignCamera(reference);
    EXPECT_TRUE(Copy()->GetVisibility());
    for (int slot = 0; slot < 40; ++slot) {
        if (ToothActor* t = Copy()->GetTooth(slot)) {
            EXPECT_FALSE(t->GetVisibility()) << slot;
        }
    }
    // The start value was not null, so this shows that the window really passed on the empty
    // selection.
    EXPECT_EQ(gum.current, nullptr);
    EXPECT_EQ(gum.refreshed, 1);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(gum.shown.empty());
    for (auto [slot, show] : gum.shown) {
        EXPECT_FALSE(show);
        // Gum points are switched only for slots 1 to 32 that hold a tooth, though the arch has 40
        // slots.
        EXPECT_TRUE(slot >= 1 && slot <= 32 && Copy()->GetTooth(slot));
    }
    const Vector3f after = Position();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.z, before.z);
}

TEST_F(SingleTooth, OneToothAndItsMarkersFromTheMainDirection) {
    ToothActor* main = sample.arch->GetTooth(14);
    ASSERT_NE(main, nullptr);
    // The tooth comes from the main arch; the window finds its own by the slot and shows number 14
    // of its copy.
    wnd.SelectTooth(main, reference);
    wnd.AlignCamera(reference);
    for (int slot = 0; slot < 40; ++slot) {
        if (ToothActor* t = Copy()->GetTooth(slot)) {
            EXPECT_EQ(t->GetVisibility() != 0, slot == 14) << slot;
        }
    }
    for (auto [slot, show] : gum.shown) EXPECT_EQ(show, slot == 14) << slot;
    // The gum lines receive the main arch's tooth itself, not the copy's.
    EXPECT_EQ(gum.current, main);

    const Vector3f d = reference->GetViewDirectionVector();
    const Vector3f t = ToFloat(Centre(main));
    const double* p = wnd.GetCamera()->GetPosition();
    const double* f = wnd.GetCamera()->GetFocalPoint();
    for (int i = 0; i < 3; ++i) {
        const float ti = i == 0 ? t.x : i == 1 ? t.y : t.z;
        const float di = i == 0 ? d.x : i == 1 ? d.y : d.z;
        // The camera sits 50 units from the tooth's centre along the view direction and its focal
        // point 10 units along the same line. For a centre at the origin and (0.6, 0.8, 0) that is
        // (30, 40, 0) and (6, 8, 0).
        EXPECT_NEAR(p[i], ti + 50 * di, 1e-3);
        EXPECT_NEAR(f[i], ti + 10 * di, 1e-3);
    }

    // Double and right clicks change nothing; the right click offers no menu.
    const Vector3f before = Position();
    QWidget* w = wnd.GetWidget();
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    int menus = 0;
    {
        // Lives only inside this block. It counts popup menus and answers each prompt with command
        // 0, so a menu would be counted and not wait for a user.
        platform::Responder none([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind == platform::PromptKind::PopupMenu) ++menus;
            return platform::Answer::Command(0);
        });
        QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
        // Handles events still queued while the responder is in place, so a menu opened late is
        // counted too.
        QApplication::processEvents();
    }
    EXPECT_EQ(menus, 0);
    // Both counters start at zero and only rise, so a zero sum means that neither call came.
    EXPECT_EQ(gum.marked + gum.cleared, 0);
    const Vector3f after = Position();
    EXPECT_NEAR(after.x, before.x, 1e-5);
    EXPECT_NEAR(after.y, before.y, 1e-5);
    EXPECT_NEAR(after.z, before.z, 1e-5);

    // A resize fits the camera to what shows: the one tooth.
    wnd.MoveWindow(0, 0, 300, 300);
    // Lets the resize reach the window before the camera is read.
    QApplication::processEvents();
    double b[6];
    Copy()->GetTooth(14)->GetBounds(b);
    const double* focal = wnd.GetCamera()->GetFocalPoint();
    EXPECT_NEAR(focal[0], (b[0] + b[1]) / 2, 1e-3);
    EXPECT_NEAR(focal[1], (b[2] + b[3]) / 2, 1e-3);
    EXPECT_NEAR(focal[2], (b[4] + b[5]) / 2, 1e-3);
    wnd.ClearArch();
    EXPECT_EQ(wnd.GetArch(), nullptr);
}

// Command 32900, sent to the window's procedure, edits the current tooth's
// gum line; without a current tooth it does nothing. Clearing is an
// operation of its own that no command reaches.
TEST_F(SingleTooth, TheEditCommandEditsTheCurrentToothsGumLineAndClearingIsAnOperation) {
    // SendMessage returns only after the window's procedure has run, so the counters can be
    // checked at once.
    auto send = [&](UINT id) { wnd.SendMessage(WM_COMMAND, id, 0); };
    wnd.SelectTooth(nullptr, reference);
    send(CSingleToothOperateWnd::kEditGumLineCommand);
    EXPECT_EQ(gum.marked, 0);
    EXPECT_TRUE(gum.edited.empty());

    ToothActor* main = sample.arch->GetTooth(14);
    ASSERT_NE(main, nullptr);
    wnd.SelectTooth(main, reference);
    send(CSingleToothOperateWnd::kEditGumLineCommand);
    EXPECT_EQ(gum.marked, 1);
    // The list holds exactly one entry, so the command sent earlier without a tooth left nothing
    // behind.
    EXPECT_EQ(gum.edited, std::vector<int>{14});
    // The id after it clears nothing.
    send(CSingleToothOperateWnd::kEditGumLineCommand + 1);
    EXPECT_EQ(gum.cleared, 0);

    wnd.ClearToothGumLine();
    EXPECT_EQ(gum.cleared, 1);
    // Still 1 from the edit: clearing does not mark the tooth as edited.
    EXPECT_EQ(gum.marked, 1);
}

TEST(PanelBaseDemo, SampleCaseWithInsetAndToolbarButton) {
    fixtures::SampleArch sample(false);
    ASSERT_TRUE(sample.arch);
    OpenAsACase(sample.arch);
    Shown shown(kProgram, 1000, 500);
    RecordingPanel& panel = shown.panel;
    panel.GetBackgroundRenderer()->SetupBackgrounds();
    panel.GetBackgroundRenderer()->ShowBackground(1);
    panel.GetSceneRenderer()->AddActor(sample.arch);
    ShowFront(panel.GetCamera(), sample.arch);
    for (int i = 0; i < 3; ++i) panel.GetCamera()->ZoomIn();
    // Zooming changes the camera, so the near and far planes are fitted again to keep the arch
    // from being cut.
    panel.GetSceneRenderer()->ResetCameraClippingRange();

    vtkSmartPointer<DentalArchAssembly> copy = sample.arch->Clone();
    SelectedToothRenderer* inset = panel.GetSelectedToothRenderer();
    inset->Init();
    inset->SetArch(copy);
    inset->OnResize(1000, 500);
    ToothActor* tooth = sample.arch->GetTooth(8);
    // The record is brought up to date before SetMoveTarget receives it.
    tooth->UpdateSingleToothViewInfo();
    inset->SetMoveTarget(tooth->GetSingleToothViewInfo(), panel.GetCamera());
    inset->SetVisible(true);
    inset->ResetCameraClippingRange();

    // The tools' plane: one world unit a pixel, origin at the lower left.
    OverlayRenderer* overlay = panel.GetOverlayRenderer();
    vtkCamera* flat = overlay->GetActiveCamera();
    flat->ParallelProjectionOn();
    flat->SetFocalPoint(500, 250, 0);
    flat->SetPosition(500, 250, 100);
    flat->SetViewUp(0, 1, 0);
    // The parallel scale is half the visible height: 250 shows 500 units over 500 pixels. With the
    // focal point at (500, 250) the lower left corner falls on the origin.
    flat->SetParallelScale(250);
    overlay->ResetCameraClippingRange(0, 1000, 0, 500, -1, 1);
    ImageButton button;
    vtkSmartPointer<vtkImageData> picture = overlay->GetImageResource("TPOpen");
    ASSERT_NE(picture, nullptr);
    int dims[3];
    picture->GetDimensions(dims);
    button.SetImage(0, picture);
    // Both states get the same picture; state 0 is the one shown, and its actor is read at the
    // end.
    button.SetImage(1, picture);
    button.ShowPressed(0);
    button.SetPosition(20, 420, 0);
    button.AddToRenderer(overlay);

    EXPECT_TRUE(testsupport::MatchesBaseline(panel.GetRenderWindow(), "panel-base"));

    const QRgb corner = shown.PixelAt(2, 2);
    const QImage frame = shown.Frame();
    // Image rows count from the top and the positions here from the bottom: in a frame 500 high, y
    // 400 is row 99.
    auto at = [&](int x, int y) { return frame.pixel(x, frame.height() - 1 - y); };
    // Six pixels in from the button's left edge and half way up. At one unit a pixel this is the
    // spot of texel (6, dims[1] / 2) read below.
    const QRgb buttonSpot = at(20 + 6, 420 + dims[1] / 2);
    // The background's bottom row is pale blue-grey.
    EXPECT_GT(qBlue(corner), 150);
    EXPECT_GT(qBlue(corner), qRed(corner));
    // Around the target point (the glyph's hub covers the point itself) the
    // tooth shows lit ivory-white, which nothing of the background is.
    int ivory = 0;
    // A square of 21 by 21 pixels around (880, 400), 441 in all. Each pixel bright in all three
    // channels adds 1, and more than 20 are needed.
    for (int y = 390; y <= 410; ++y)
        for (int x = 870; x <= 890; ++x) {
            const QRgb p = at(x, y);
            ivory += qRed(p) > 170 && qGreen(p) > 170 && qBlue(p) > 150;
        }
    EXPECT_GT(ivory, 20);
    // The button shows its own picture (its flat face beside the label).
    const auto* texel = static_cast<unsigned char*>(
        button.GetActor(0)->GetInput()->GetScalarPointer(6, dims[1] / 2, 0));
    // Each channel may differ by up to 12 of 255, so small changes in drawing do not fail the
    // test.
    EXPECT_NEAR(qRed(buttonSpot), texel[0], 12);
    EXPECT_NEAR(qGreen(buttonSpot), texel[1], 12);
    EXPECT_NEAR(qBlue(buttonSpot), texel[2], 12);
}
