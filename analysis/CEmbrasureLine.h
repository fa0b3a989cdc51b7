// The embrasure view: a plain window that draws the last embrasure
// computation of the upper arch (EmbrasureLine).
#pragma once

#include "analysis/EmbrasureLine.h"
#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

class ClinicalCrownMajorAxis;
class QWidget;

class CEmbrasureLine : public Dialog, public IToolWindow, public IEmbrasureView {
public:
    enum { IDD = 335 };

    CEmbrasureLine();
    ~CEmbrasureLine() override = default;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }
    IEmbrasureView* GetEmbrasureView() override { return this; }

    // Computes on the case's reference plane, arch and crown axes (axes may
    // be null: no axis lines), then repaints; the caller shows the window.
    void Compute(OcclusalPlane& plane, DentalArchAssembly& arch, ClinicalCrownMajorAxis* axes) override;
    void Compute(OcclusalPlane& plane, DentalArchAssembly& arch, const EmbrasureLine::AxisPoint& axisPoint);
    const EmbrasureLine& GetLine() const { return line; }
    // The drawing area.
    QWidget* GetCanvas() const { return canvas; }

    BOOL OnInitDialog() override;

private:
    EmbrasureLine line;
    QWidget* canvas = nullptr;
};
