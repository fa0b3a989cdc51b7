// The tooth-position dialog in which the user ticks the gaps to fill with
// library teeth. A library above registers a creator with the
// PanelPartFactory; the panel runs one object per command
// (ICaseWindow::OpenPlantingDialog).
#pragma once

class ICaseWindow;
class DentalArchAssembly;

class IPlantingDialog {
public:
    virtual ~IPlantingDialog() = default;
    // The case's arch first, then the panel (its planted teeth and charts).
    virtual void SetDentalArch(DentalArchAssembly* arch) = 0;
    virtual void SetCaseWindow(ICaseWindow* panel) = 0;
    // Runs modally; IDOK when the ticked gaps were planted.
    virtual int RunModal() = 0;
};
