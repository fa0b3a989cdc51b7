/*
 * Lays out four image buttons and a case number with its label mesh around a view centred on the
 * origin. Init needs the resource renderer and creates the text and label actors, so it comes
 * before AddToRenderer, which skips actors that do not exist yet. SetPosition then places
 * everything from one anchor. The case text and label have their own visibility path through
 * SetCaseText and ClearCaseText, apart from the buttons.
 */
#include "scene/SystemMenuOverlay.h"

#include "scene/BitmapImageActor.h"
#include "scene/OverlayGeometry.h"
#include "scene/ToothRenderer.h"
#include "scene/vtkMyTextActor.h"

#include <vtkActor.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTextProperty.h>

SystemMenuOverlay::SystemMenuOverlay() = default;

SystemMenuOverlay::~SystemMenuOverlay() {
    // Target is a plain pointer that keeps nothing alive, so the renderer must still exist when
    // this overlay is destroyed.
    if (Target) {
        if (CaseLabel) Target->RemoveActor(CaseLabel);
        if (CaseText) Target->RemoveActor2D(CaseText);
    }
}

vtkMyTextActor* SystemMenuOverlay::GetCaseText() const { return CaseText; }
vtkActor* SystemMenuOverlay::GetCaseLabel() const { return CaseLabel; }

void SystemMenuOverlay::Init() {
    auto setImage = [this](int button, int index, const char* name) {
        overlay::SetButtonImage(Buttons[button], index, Renderer, name);
    };
    setImage(0, 0, "sys0");
    setImage(1, 0, "doctorText");
    setImage(2, 0, "linkA");
    setImage(2, 1, "linkB");
    Buttons[2].GetActor(0)->SetVisibility(0);
    Buttons[2].GetActor(1)->SetVisibility(0);
    setImage(3, 0, "VintrelLogo");
    Buttons[3].GetActor(0)->SetScale(0.5);
    Buttons[3].GetActor(0)->SetVisibility(0);
    // The ids run from 51 to 54 in array order.
    for (int i = 0; i < 4; ++i) Buttons[i].SetId(51 + i);

    if (!CaseText) CaseText = vtkSmartPointer<vtkMyTextActor>::New();
    vtkTextProperty* p = CaseText->GetTextProperty();
    p->SetFontSize(20);
    p->SetFontFamilyToArial();
    p->SetJustificationToLeft();
    p->SetColor(0, 0.125, 0.25);
    if (!CaseLabel) CaseLabel = vtkSmartPointer<vtkActor>::New();
}

void SystemMenuOverlay::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    for (ImageButton& b : Buttons) b.AddToRenderer(renderer);
    if (CaseLabel) renderer->AddActor(CaseLabel);
    if (CaseText) renderer->AddActor2D(CaseText);
    Target = renderer;
}

void SystemMenuOverlay::SetPosition(vtkRenderer*, float x, float y, float z) {
    // Negating x or y moves a button to the opposite edge: the anchor (-400, 300) puts button 0 at
    // (-397, 290) and button 2 at (215, -345).
    Buttons[0].SetPosition(x + 3, y - 10, z);
    Buttons[1].SetPosition(x + 280, -y - 40, z);
    Buttons[2].SetPosition(-x - 185, -y - 45, z);
    Buttons[3].SetPosition(x + 10, -y, z);
    if (Renderer && CaseText) {
        // The text is a 2-D actor placed in pixels, so two world points 30 units apart in y are
        // projected. Their pixel distance becomes the font size, which ties the text to the zoom
        // at the time of this call.
        double a[3], b[3];
        Renderer->WorldToDisplay(x + 160, -y - 40, z, a);
        Renderer->WorldToDisplay(x + 160, -y - 10, z, b);
        CaseText->GetTextProperty()->SetFontSize(static_cast<int>(b[1] - a[1]));
        CaseText->SetPosition(a[0], a[1]);
    }
    if (CaseLabel) CaseLabel->SetPosition(x + 155, -y - 99, z);
}

void SystemMenuOverlay::SetVisible(bool visible) {
    // The case text and its label are not touched here.
    for (ImageButton& b : Buttons) b.SetVisibility(visible ? 1 : 0);
}

void SystemMenuOverlay::SetButtonVisible(bool visible, int index) {
    if (index >= 0 && index < 4) Buttons[index].SetVisibility(visible ? 1 : 0);
}

void SystemMenuOverlay::ShowLink(bool show) {
    Buttons[kLinkButton].SetVisibility(show ? 1 : 0);
    // The second picture would lie over the first.
    if (show) Buttons[kLinkButton].ShowPressed(0);
}

void SystemMenuOverlay::GetRect(int rect[4]) {
    overlay::SpanUpperLeftToLowerRight(Buttons[0], Buttons[2], rect);
}

void SystemMenuOverlay::SetCaseText(const std::string& text) {
    if (!CaseText) return;
    CaseText->SetInput(text.c_str());
    ShowCaseLabel();
}

void SystemMenuOverlay::ClearCaseText() {
    if (!CaseText) return;
    CaseText->SetInput("");
    if (CaseLabel) CaseLabel->SetVisibility(0);
}

void SystemMenuOverlay::ShowCaseLabel() {
    if (!CaseLabel) return;
    // Each call builds a new mapper for the mesh, which replaces the one set before.
    CaseLabel->SetMapper(overlay::NewMeshMapper(Renderer, "caseID"));
    CaseLabel->GetProperty()->SetColor(0, 0.125, 0.25);
    CaseLabel->SetScale(2.5);
    CaseLabel->SetVisibility(1);
}
