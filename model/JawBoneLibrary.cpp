/*
 * Joins a case's jaw bones to two renderers: the bone actors go into the case's scene, the toggle
 * buttons and labels into the overlay. SetRenderer must precede CreateButtons, which takes the
 * pictures from that renderer and registers the buttons and labels there. SetCase must precede
 * Load, which does nothing without a case.
 */
#include "model/JawBoneLibrary.h"

#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawBone.h"
#include "platform/fs.h"
#include "scene/OverlayGeometry.h"
#include "scene/ToothRenderer.h"
#include "scene/vtkMyTextActor.h"

#include <vtkRenderer.h>
#include <vtkTextProperty.h>

JawBoneLibrary::JawBoneLibrary() : Bones(std::make_unique<JawBone>()) {
    for (int jaw = 0; jaw < 2; ++jaw) Actors[jaw] = Bones->GetActor(jaw);
}

// The overlay renderer is not owned but is used here, so it must still be alive or have been reset
// to null through SetRenderer.
JawBoneLibrary::~JawBoneLibrary() {
    if (OverlayRenderer) {
        for (int jaw = 0; jaw < 2; ++jaw) {
            if (Labels[jaw]) OverlayRenderer->RemoveActor2D(Labels[jaw]);
            Buttons[jaw].RemoveFromRenderer();
        }
    }
}

void JawBoneLibrary::CreateButtons() {
    // Null when there is no renderer or it is not a ToothRenderer.
    auto* pictures = ToothRenderer::SafeDownCast(OverlayRenderer);
    for (int jaw = 0; jaw < 2; ++jaw) {
        overlay::SetButtonImage(Buttons[jaw], 0, pictures, "JawBoneClose");
        overlay::SetButtonImage(Buttons[jaw], 1, pictures, "JawBoneOpen");
        Buttons[jaw].SetId(kFirstButtonId + jaw);
        Labels[jaw] = vtkSmartPointer<vtkMyTextActor>::New();
        Labels[jaw]->SetInput(jaw == 0 ? "Maxilla" : "Mandible");
        if (OverlayRenderer) {
            Buttons[jaw].AddToRenderer(OverlayRenderer);
            OverlayRenderer->AddActor2D(Labels[jaw]);
        }
    }
}

void JawBoneLibrary::ReleaseButton(int jaw, int) {
    const int i = jaw == 0 ? 0 : 1;
    Buttons[i].SetVisibility(0);
    if (Labels[i]) Labels[i]->SetVisibility(0);
}

void JawBoneLibrary::ReleaseButtons(int unused) {
    ReleaseButton(0, unused);
    ReleaseButton(1, unused);
}

void JawBoneLibrary::Layout(float x, float y, float z) {
    Anchor[0] = x;
    Anchor[1] = y;
    Anchor[2] = z;
    // For an anchor at (0,0) the upper button lies at (27,107) and the lower at (27,53). Buttons
    // are placed even when the labels below cannot be.
    Buttons[0].SetPosition(x + 27, y + 27 + 80, z);
    Buttons[1].SetPosition(x + 27, y - 27 + 80, z);
    if (!OverlayRenderer || !Labels[0]) return;
    // Labels are 2-D actors placed in display coordinates, so world positions are projected first.
    // The result holds only for the current view and window size; Layout has to run again when
    // either changes.
    auto display = [this](double wx, double wy, double wz, double out[3]) {
        OverlayRenderer->SetWorldPoint(wx, wy, wz, 1.0);
        OverlayRenderer->WorldToDisplay();
        OverlayRenderer->GetDisplayPoint(out);
    };
    double low[3], high[3];
    display(x, y, z, low);
    display(x, y + 18, z, high);
    // The font is as high as 18 world units on the display: at 2 pixels per unit, 36.
    const int fontSize = static_cast<int>(high[1] - low[1]);
    const double offsets[2] = {37 + 80, -15 + 80};
    for (int jaw = 0; jaw < 2; ++jaw) {
        Labels[jaw]->GetTextProperty()->SetFontSize(fontSize);
        double at[3];
        display(x - 57, y + offsets[jaw], z, at);
        Labels[jaw]->SetPosition(at[0], at[1]);
    }
}

void JawBoneLibrary::GetBounds(int rect[4]) {
    rect[0] = static_cast<int>(Anchor[0]);
    rect[1] = static_cast<int>(Anchor[1] + 200);
    rect[2] = static_cast<int>(Anchor[0] + 200);
    rect[3] = static_cast<int>(Anchor[1] - 600);
}

void JawBoneLibrary::SetCase(IArchCase* openCase) {
    Case = openCase;
    MainRenderer = openCase ? openCase->GetSceneRenderer() : nullptr;
    Bones->SetOwner(openCase);
}

void JawBoneLibrary::Load() {
    if (!Case) return;
    DentalArchAssembly* arch = Case->GetDentalArch();
    // The placements must be read before LoadMeshes and LoadLinkingAxis, which build them into the
    // stored points and direction.
    if (arch)
        arch->LoadJawBoneMatrices(
            files::FindPath(Case->GetCaseFolder(), "\\Working Folder\\JawBone\\JawBoneMoveMatrix.jbmm"));
    // Handing over the case again refreshes the folder copy, which was taken when SetCase ran.
    Bones->SetOwner(Case);
    Bones->LoadMeshes();
    Bones->LoadLinkingAxis();
    for (int jaw = 0; jaw < 2; ++jaw) {
        Actors[jaw] = Bones->GetActor(jaw);
        // The renderer ignores an actor it already has, so a repeated Load adds no duplicate.
        if (MainRenderer) MainRenderer->AddActor(Actors[jaw]);
    }
}

void JawBoneLibrary::ShowJawBone(int jaw, bool show) {
    // Without a mesh the stored flag stays as it was too, so IsJawBoneShown may still report the
    // initial true.
    if (!Bones->HasMesh(jaw)) return;
    const int i = jaw == 0 ? 0 : 1;
    Shown[i] = show;
    Actors[i]->SetVisibility(show ? 1 : 0);
}

vtkMyTextActor* JawBoneLibrary::GetLabel(int jaw) const { return Labels[jaw == 0 ? 0 : 1]; }
