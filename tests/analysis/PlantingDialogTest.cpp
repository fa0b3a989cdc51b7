// The tooth-position dialog: a box per gap a library tooth can fill, laid
// out in four groups, free only where no tooth stands and none is planted.
#include "analysis/AnalysisParts.h"
#include "analysis/CProstheticDental.h"
#include "app/IPlantingDialog.h"
#include "app/PanelPartFactory.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "support/PlantingTestAccess.h"
#include "support/SampleArch.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>

#include <vector>

namespace {

// Slot 5 is extracted only, slot 7 is extracted and planted, and slot 6 stands between them
// untouched, so the three neighbouring boxes cover the three states a box can show.
TEST(PlantingTeethDialog, BoxesOfStandingAndPlantedTeethAreDisabledAnExtractedToothsIsFree) {
    platform::EnsureApplication();
    fixtures::SampleArch sample(false);
    DentalArchAssembly* arch = sample.arch;
    arch->GetTooth(5)->SetExtracted(true);
    arch->GetTooth(7)->SetExtracted(true);
    auto planted = vtkSmartPointer<ToothActor>::New();
    PlantingTestAccess::Put(*arch->GetPlantingTeeth(), 7, planted);

    CProstheticDental dialog;
    // The arch is handed over before the window is made, so the boxes can take their state from it
    // when they are created.
    dialog.SetDentalArch(arch);
    dialog.SetCaseWindow(nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    QDialog* d = dialog.GetDialogWidget();
    // Slots 2 to 15 and 18 to 31 have a box, 14 in each jaw.
    EXPECT_EQ(d->findChildren<QCheckBox*>().size(), 28);
    EXPECT_EQ(d->findChildren<QGroupBox*>().size(), 4);
    // Each box carries its control id as its object name. An id without a box gives null, so the
    // loop below asserts the box before using it.
    auto box = [&](int id) { return d->findChild<QCheckBox*>(QString::number(id)); };
    EXPECT_TRUE(box(1308)->isEnabled()) << "slot 5: extracted, a gap";
    EXPECT_FALSE(box(1306)->isEnabled()) << "slot 7: extracted but planted";
    EXPECT_FALSE(box(1307)->isEnabled()) << "slot 6: a standing tooth";
    for (int slot = 2; slot <= 31; ++slot) {
        const int id = CProstheticDental::GetSlotButton(slot);
        // Slots 16 and 17 lie inside the loop's range but are the outer ends of their jaws and
        // have no box.
        if (slot == 16 || slot == 17) {
            EXPECT_EQ(id, 0) << slot;
            continue;
        }
        ASSERT_NE(box(id), nullptr) << slot;
        EXPECT_EQ(dialog.GetBox(slot), box(id));
        // Slot 5 is named by itself, so the expectation holds whether or not GetTooth still
        // returns an extracted tooth. Slot 7 is kept out of the free ones because its gap is
        // already filled.
        EXPECT_EQ(box(id)->isEnabled(), slot == 5 || (!arch->GetTooth(slot) && slot != 7)) << slot;
    }
    // Zero stands for no box, both for the four outermost slots and for numbers outside the 32
    // tooth slots.
    for (int slot : {0, 1, 16, 17, 32, 39}) EXPECT_EQ(CProstheticDental::GetSlotButton(slot), 0) << slot;
    EXPECT_EQ(CProstheticDental::GetSlotButton(8), 1305) << "A1: the upper right central incisor";
    EXPECT_EQ(CProstheticDental::GetSlotButton(24), 1099) << "D1";
    // A greyed box says why; the dialog says what greyed boxes mean.
    EXPECT_EQ(box(1307)->toolTip().toStdString(), CProstheticDental::kStandingText);
    EXPECT_EQ(box(1306)->toolTip().toStdString(), CProstheticDental::kPlantedText);
    EXPECT_TRUE(box(1308)->toolTip().isEmpty());
    ASSERT_NE(dialog.GetReason(), nullptr);
    EXPECT_EQ(dialog.GetReason()->text().toStdString(), CProstheticDental::kGreyedText);
    // Takes the planted tooth out again, so the slot ends as it began.
    PlantingTestAccess::Put(*arch->GetPlantingTeeth(), 7, nullptr);
}

TEST(PlantingTeethDialog, WithEveryGapFilledItSaysThatNothingCanBePlantedAndHow) {
    platform::EnsureApplication();
    fixtures::SampleArch sample(false);
    DentalArchAssembly* arch = sample.arch;
    // Every slot with a box holds a standing tooth or a planted one.
    std::vector<int> filled;
    // The range goes past the slots that have boxes, and GetSlotButton filters out the rest. The
    // slots filled are remembered, because only these may be emptied at the end.
    for (int slot = 0; slot < 40; ++slot)
        if (CProstheticDental::GetSlotButton(slot) && !arch->GetTooth(slot)) {
            PlantingTestAccess::Put(*arch->GetPlantingTeeth(), slot, vtkSmartPointer<ToothActor>::New());
            filled.push_back(slot);
        }
    CProstheticDental dialog;
    dialog.SetDentalArch(arch);
    dialog.SetCaseWindow(nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    for (QCheckBox* box : dialog.GetDialogWidget()->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isEnabled());
    ASSERT_NE(dialog.GetReason(), nullptr);
    // The general text about greyed boxes gives way to this one when no box is free.
    EXPECT_EQ(dialog.GetReason()->text().toStdString(), CProstheticDental::kNothingToPlantText);
    EXPECT_FALSE(dialog.GetDialogWidget()->windowTitle().isEmpty());
    for (int slot : filled) PlantingTestAccess::Put(*arch->GetPlantingTeeth(), slot, nullptr);
}

TEST(PlantingTeethDialog, TheAnalysisPartsMakeItForThePanel) {
    PanelPartFactory parts;
    // A new factory has no maker for this dialog and answers null, so the panel depends on
    // RegisterAnalysisParts having run first.
    EXPECT_EQ(parts.MakePlantingDialog(), nullptr);
    RegisterAnalysisParts(parts);
    EXPECT_NE(parts.MakePlantingDialog(), nullptr);
}

}  // namespace
