/*
 * Shows how far a tooth has moved, as flat texts whose screen places are worked out from world
 * offsets, plus two caption meshes that sit in the scene itself. Build makes the texts hidden,
 * AddToRenderer hands them to a renderer and creates the meshes, and ShowToothMove fills in the
 * figures and turns them on. Build has to come before AddToRenderer, which skips texts not yet
 * made, and SetPosition does nothing until both have run. The renderer is kept as a plain pointer
 * and must outlive this object, because the destructor takes the texts and meshes out of it.
 */
#include "scene/MoveInfoAssembly.h"

#include "scene/OverlayGeometry.h"
#include "scene/OverlayToolInterfaces.h"
#include "scene/ToothRenderer.h"
#include "scene/vtkMyTextActor.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTextProperty.h>

#include <cmath>
#include <cstdlib>

namespace {

const char* const kDegree = " \xC2\xB0";  // UTF-8 degree sign

std::string Degrees(double v) { return overlay::Fixed(v, 2) + kDegree; }

// Display height of a world distance upwards from (x, y).
int DisplayHeight(ToothRenderer* r, double x, double y, double height) {
    // Both ends are projected and subtracted, so the result follows the current zoom; the cast
    // drops the fraction. SetPosition uses these heights as font sizes.
    double a[3], b[3];
    r->WorldToDisplay(x, y, 0, a);
    r->WorldToDisplay(x, y + height, 0, b);
    return static_cast<int>(b[1] - a[1]);
}

}  // namespace

MoveInfoAssembly::MoveInfoAssembly() = default;

MoveInfoAssembly::~MoveInfoAssembly() {
    if (Renderer) {
        for (vtkMyTextActor* t : Values)
            if (t) Renderer->RemoveActor2D(t);
        for (vtkMyTextActor* t : Labels)
            if (t) Renderer->RemoveActor2D(t);
        Renderer->RemoveViewProp(Assembly);
    }
    for (vtkActor* a : LabelMeshes)
        if (a) Assembly->RemovePart(a);
}

vtkMyTextActor* MoveInfoAssembly::GetText(int i) const {
    if (i < 0 || i >= kTexts) return nullptr;
    return i < kValueTexts ? Values[i] : Labels[i - kValueTexts];
}

void MoveInfoAssembly::Build() {
    for (int i = 0; i < kTexts; ++i) {
        auto t = vtkSmartPointer<vtkMyTextActor>::New();
        (i < kValueTexts ? Values[i] : Labels[i - kValueTexts]) = t;
        double r = 0.6, g = 0.76, b = 0.96;
        // i counts through both arrays: 0 to 22 are Values and 23 to 28 are Labels, so i == 23
        // colours Labels[0] and i >= 26 colours Labels[3] to Labels[5].
        if (i == 3 || i == 12) r = 1, g = 0, b = 0;
        if (i == 4 || i == 13) r = 0, g = 1, b = 0;
        if (i == 5 || i == 14) r = 1, g = 1, b = 0;
        if (i == 15 || i == 16) r = 1, g = 1, b = 0.4667;
        if (i == 23 || i >= 26) r = 1, g = 1, b = 1;
        t->GetTextProperty()->SetColor(r, g, b);
        t->SetVisibility(0);
    }
    Values[15]->SetInput("");
    Values[16]->SetInput("");
}

void MoveInfoAssembly::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    for (vtkMyTextActor* t : Values)
        if (t) renderer->AddActor2D(t);
    for (vtkMyTextActor* t : Labels)
        if (t) renderer->AddActor2D(t);
    renderer->AddViewProp(Assembly);
    // Must be set before BuildMeshes, which takes its mesh source from this pointer.
    Renderer = renderer;
    BuildMeshes();
}

// Each call adds two more parts to the assembly and points LabelMeshes at the new ones, so
// AddToRenderer, which calls it, is to run once.
void MoveInfoAssembly::BuildMeshes() {
    // Null when the renderer is of another class; the mappers made below then draw nothing.
    ToothRenderer* source = ToothRenderer::SafeDownCast(Renderer);
    const char* names[2] = {"moveinfo", "ToothAngle"};
    for (int i = 0; i < 2; ++i) {
        vtkNew<vtkActor> actor;
        actor->SetMapper(overlay::NewMeshMapper(source, names[i]));
        actor->GetProperty()->SetColor(1, 1, 1);
        actor->SetScale(1.6);
        Assembly->AddPart(actor);
        Assembly->SetVisibility(0);
        LabelMeshes[i] = actor;
    }
    if (Labels[3]) Labels[3]->SetInput("Distance:");
    if (Labels[4]) Labels[4]->SetInput("  Overjet:");
    if (Labels[5]) Labels[5]->SetInput("Overbite:");
}

// The texts get display coordinates and the meshes world coordinates, so after a zoom or a resize
// this has to be called again for the texts to line up with the meshes.
void MoveInfoAssembly::SetPosition(float x, float y, float z) {
    ToothRenderer* r = ToothRenderer::SafeDownCast(Renderer);
    if (!r || !Values[0]) return;
    auto place = [r](vtkMyTextActor* t, double wx, double wy, int size) {
        double d[3];
        r->WorldToDisplay(wx, wy, 0, d);
        t->SetPosition(d[0], d[1]);
        t->GetTextProperty()->SetFontSize(size);
    };
    // If 18 world units cover 24 pixels, h1 is 24 and the captions at 2 * h1 / 3 get size 16.
    const int h1 = DisplayHeight(r, x, y, 18);
    const int h2 = DisplayHeight(r, x + 80, y + 50, 40);
    const int h3 = DisplayHeight(r, x + 50, y - 137, 55);
    const int h4 = DisplayHeight(r, x + 60, y - 137, 55);
    for (int i = 0; i < 3; ++i) {
        // Three rows going down: the first column's texts lie at y - 10, y - 38 and y - 66.
        const double dy = 28.0 * i;
        place(Values[i], x - 5, y - 10 - dy, h1);
        place(Values[6 + i], x + 220, y - 10 - dy, h1);
        place(Values[3 + i], x + 50, y - 137 - dy, h3);
        place(Values[12 + i], x + 60, y - 137 - dy, h4);
        place(Values[9 + i], x + 100, y - 130 - dy, h1);
    }
    place(Values[15], x + 80, y + 50, h2);
    place(Values[16], x + 108, y + 50, 2 * h2 / 3);
    place(Values[18], x + 100, y - 248, h1);
    place(Values[19], x + 100, y - 270, h1);
    place(Values[20], x + 100, y - 292, h1);
    place(Values[21], x + 100, y - 335, h1);
    place(Values[22], x + 100, y - 360, h1);
    place(Labels[0], x + 130, y - 102, 2 * h1 / 3);
    place(Labels[1], x + 150, y - 248, 2 * h1 / 3);
    place(Labels[2], x + 150, y - 270, 2 * h1 / 3);
    place(Labels[3], x, y - 292, h1);
    place(Labels[4], x, y - 335, h1);
    place(Labels[5], x, y - 360, h1);
    if (LabelMeshes[0]) LabelMeshes[0]->SetPosition(x + 120, y - 47, z);
    if (LabelMeshes[1]) LabelMeshes[1]->SetPosition(x + 62, y - 245, z);
}

void MoveInfoAssembly::SetVisible(bool visible) {
    // Texts 20 to 22 and the Labels are not touched here and keep the hidden state that Build gave
    // them.
    for (int i = 0; i < 20; ++i)
        if (Values[i]) Values[i]->SetVisibility(visible ? 1 : 0);
    Assembly->SetVisibility(visible ? 1 : 0);
}

// Only stores the numbers; the texts change at the next ShowToothMove.
void MoveInfoAssembly::SetOverjetOverbite(float overjet, float overbite) {
    Overjet = overjet;
    Overbite = overbite;
}

std::string MoveInfoAssembly::ToothLabel(const std::string& number, int notation) {
    // Returned without parsing, so the 1 to 32 check below does not apply to this notation.
    if (notation == 1) return number;
    const int n = std::atoi(number.c_str());
    if (n < 1 || n > 32) return "";
    // Quadrants of eight: upper right, upper left, lower left, lower right;
    // the digits count from the midline.
    const int quadrant = (n - 1) / 8;
    const int inQuadrant = (n - 1) % 8;
    // Number 1 gives digit 8 ("A8") and 9 gives digit 1 ("B1"). The third quadrant takes the
    // letter D and the fourth C, so 17 gives "D8" and 32 gives "C8".
    const int digit = quadrant % 2 == 0 ? 8 - inQuadrant : inQuadrant + 1;
    if (notation == 2) return std::string(1, "ABDC"[quadrant]) + std::to_string(digit);
    // Character arithmetic that turns the quadrant into tens: for 17 it is 10 * '3' - 10 * '0' + 8
    // = 38.
    if (notation == 3) return std::to_string(10 * "1234"[quadrant] - 10 * '0' + digit);
    return "";
}

void MoveInfoAssembly::ShowToothMove(IMoveReadoutTooth* tooth) {
    // A null tooth leaves the last read-out standing. Values[0] can speak for all texts because
    // Build creates them in one loop.
    if (!tooth || !Values[0]) return;
    const Vector3f t = tooth->GetMotionTranslation();
    const Vector3f rot = tooth->GetMotionRotation();
    SetVisible(true);
    const std::string name = tooth->GetToothName();
    const int n = std::atoi(name.c_str());
    float x = t.x, y = t.y;
    // The height comes from the two rotation centres and not from t, unlike x and y.
    const float z = tooth->GetRotateCenterWorld().z - tooth->GetRotateCenter().z;
    // For these two quadrants x changes sign, and the flipped value is what Translation keeps and
    // what picks the column below.
    if ((n >= 1 && n <= 8) || (n >= 17 && n <= 24)) x = -x;
    Translation[0] = x, Translation[1] = y, Translation[2] = z;
    Rotation[0] = rot.x, Rotation[1] = rot.y, Rotation[2] = rot.z;

    const double e = 1e-6;
    auto abs2 = [](float v) { return overlay::Fixed(std::fabs(v), 2); };
    // Each amount is written without its sign into one of two columns, and the other is emptied: x
    // = -0.5 clears text 0 and puts 0.50 in text 6. Within 1e-6 of zero both columns show 0.00.
    // The y tests run the other way round, so a negative y fills the first column.
    Values[0]->SetInput(x >= -e ? abs2(x).c_str() : "");
    Values[1]->SetInput(y <= e ? abs2(y).c_str() : "");
    Values[2]->SetInput(z >= -e ? abs2(z).c_str() : "");
    Values[6]->SetInput(x <= e ? abs2(x).c_str() : "");
    Values[7]->SetInput(y >= -e ? abs2(y).c_str() : "");
    Values[8]->SetInput(z <= e ? abs2(z).c_str() : "");
    for (int i : {3, 4, 5, 12, 13, 14}) Values[i]->SetInput("-");
    for (int i = 0; i < 3; ++i) Values[9 + i]->SetInput(Degrees(Rotation[i]).c_str());
    const std::string label = ToothLabel(name, Numbering);
    // The first character goes into its own text so that it can be larger: "A8" becomes "A" at
    // size h2 and "8" at two thirds of it. An empty label clears both.
    Values[15]->SetInput(label.substr(0, 1).c_str());
    Values[16]->SetInput(label.size() > 1 ? label.substr(1).c_str() : "");
    Values[18]->SetInput(Degrees(tooth->GetTip()).c_str());
    Values[19]->SetInput(Degrees(tooth->GetTorque()).c_str());
    Values[20]->SetInput((overlay::Fixed(tooth->GetDistanceValue(), 2) + " mm").c_str());
    // 10000 is the value Overjet and Overbite start with and means that none has been set.
    Values[21]->SetInput(Overjet == 10000 ? "--" : (overlay::Fixed(Overjet, 2) + " mm").c_str());
    Values[22]->SetInput(Overbite == 10000 ? "--" : (overlay::Fixed(Overbite, 2) + " mm").c_str());
    Labels[0]->SetInput("(degree)");
    Labels[1]->SetInput("degree");
    Labels[2]->SetInput("degree");
}
