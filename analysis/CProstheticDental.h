// The tooth-position dialog: four groups of seven boxes, one per gap a library
// tooth can fill (upper right A, upper left B, lower left C, lower right D,
// position 1 next to the middle of the jaw). Boxes of slots that hold a
// standing tooth or a planted one are disabled; OK plants the library tooth
// of every ticked slot where the arch-form chart puts it.
#pragma once

#include "app/IPlantingDialog.h"
#include "platform/ui.h"

#include <string>
#include <vector>

class ArchFormChartLibrary;
class PlantingTeethCollection;
class QCheckBox;
class QLabel;

class CProstheticDental : public Dialog, public IPlantingDialog {
public:
    enum { IDD = 336 };
    enum ControlId { kAll = 1000, kInvert = 1001, kOk = 1002, kReason = 1003 };
    // Why a box is greyed, and why nothing at all can be planted.
    static constexpr const char* kStandingText = "A tooth stands in this gap";
    static constexpr const char* kPlantedText = "A library tooth is planted here already";
    static constexpr const char* kNothingToPlantText =
        "Nothing can be planted: every gap holds a tooth. A tooth taken out with \"Extraction\" "
        "(right click on the tooth) leaves a gap that a library tooth can fill.";
    static constexpr const char* kGreyedText = "Greyed boxes: a tooth stands in that gap, or one is planted there.";
    static constexpr const char* kMissingLibraryText = "These library teeth could not be read, nothing was planted for them:";

    explicit CProstheticDental(Window* parent = nullptr);
    ~CProstheticDental() override;

    void SetDentalArch(DentalArchAssembly* arch) override { dentalArch = arch; }
    // Set the arch first: the panel's arch gives the planted teeth.
    void SetCaseWindow(ICaseWindow* panel) override;
    void SetChartLibrary(ArchFormChartLibrary* library) { chartLibrary = library; }
    int RunModal() override { return static_cast<int>(DoModal()); }

    // The control id of a slot's box; 0 for slots without one (0, 1, 16, 17, 32-39).
    static int GetSlotButton(int slot);
    QCheckBox* GetBox(int slot) const;
    // The dialog's word on what it offers: why boxes are greyed, or that none is free.
    QLabel* GetReason() const { return reason; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    DentalArchAssembly* dentalArch = nullptr;      // not owned
    PlantingTeethCollection* planted = nullptr;    // the arch's
    ArchFormChartLibrary* chartLibrary = nullptr;  // the overlay's
    ICaseWindow* panel = nullptr;                  // not owned
    QCheckBox* boxes[40] = {};
    QLabel* reason = nullptr;
};
