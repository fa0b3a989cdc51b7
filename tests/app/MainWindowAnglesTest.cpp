// The tip and torque the program shows for a selected tooth: angles of the
// tooth's axis, which a translation of the tooth leaves as they were.
#include "MainWindowShots.h"

#include "model/ToothAnnotation.h"
#include "scene/ArchSelectorOverlay.h"
#include "scene/OverlayRenderer.h"

#include <string>

class MainWindowAngles : public MainWindowShots {};

TEST_F(MainWindowAngles, TranslatingASelectedToothLeavesItsTipAndTorque) {
    StartProgram();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    panel->GetOverlayRenderer()->GetArchSelector()->SetVisible(true);
    panel->SetTranslationStep(0.2);
    using Move = void (CDisplayPanel::*)(int, int);
    const struct {
        const char* name;
        Move there, back;
    } moves[] = {{"up", &CDisplayPanel::TranslatePlusZ, &CDisplayPanel::TranslateMinusZ},
                 {"down", &CDisplayPanel::TranslateMinusZ, &CDisplayPanel::TranslatePlusZ},
                 {"mesio-distally", &CDisplayPanel::TranslatePlusX, &CDisplayPanel::TranslateMinusX},
                 {"bucco-lingually", &CDisplayPanel::TranslatePlusY, &CDisplayPanel::TranslateMinusY}};
    // Teeth that carry the occlusal planes (molars and central incisors of
    // both jaws), whose moves the planes follow, and a premolar.
    for (int slot : {3, 5, 8, 14, 24, 30}) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) continue;
        panel->CaseWindow().SelectTooth(tooth);
        ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), tooth);
        ASSERT_TRUE(tooth->IsAnnotationShown()) << slot;
        ToothAnnotation* angles = tooth->GetAnnotation();
        const double tip = angles->GetTip(), torque = angles->GetTorque();
        for (const auto& m : moves) {
            SCOPED_TRACE(std::to_string(slot) + " " + m.name);
            for (int i = 0; i < 5; ++i) (panel->*m.there)(0, 0);
            EXPECT_NEAR(angles->GetTip(), tip, 0.01);
            EXPECT_NEAR(angles->GetTorque(), torque, 0.01);
            for (int i = 0; i < 5; ++i) (panel->*m.back)(0, 0);
            EXPECT_NEAR(angles->GetTip(), tip, 0.01);
            EXPECT_NEAR(angles->GetTorque(), torque, 0.01);
        }
        panel->CaseWindow().DeselectTooth(tooth);
    }
    // A turn still reads as one: tooth 8 tipped two degrees mesially.
    ToothActor* eight = arch->GetTooth(8);
    panel->CaseWindow().SelectTooth(eight);
    for (int i = 0; i < 2; ++i) panel->RotateMinusY(0);
    EXPECT_NEAR(eight->GetAnnotation()->GetTip(), 2.0, 0.05);
    EXPECT_NEAR(eight->GetAnnotation()->GetTorque(), 0.0, 0.1);
}
