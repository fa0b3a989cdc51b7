// The crowding and Bolton window: the 5-5 sums, arch lengths and differences
// of both jaws, the Bolton sums and indices, and the width read-out of the
// tooth under the pointer (two red bars at its widest points and a label).
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"

#include <vtkSmartPointer.h>

#include <string>

class ICaseWindow;
class CylinderActor;
class QLabel;
class QLineEdit;
class TextLabelFollower;
class ToothActor;
class vtkRenderer;

class CDlgShowCrowded : public Dialog, public ICrowdingWindow {
public:
    enum { IDD = 279 };
    enum ControlId {
        kRedraw = 1002,
        kUpperSum33 = 1028,
        kLowerSum33 = 1034,
        kIndex33 = 1035,
        kUpperSum66 = 1036,
        kLowerSum66 = 1037,
        kIndex66 = 1038,
        kUpperLength = 1258,
        kUpperSum55 = 1259,
        kLowerLength = 1260,
        kLowerSum55 = 1261,
        kUpperDifference = 1262,
        kLowerDifference = 1263,
        kPicture = 1269,
    };
    static constexpr const char* kCaption = "Spacing/Crowding and Bolton Index Analysis";

    CDlgShowCrowded();
    ~CDlgShowCrowded() override;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override;
    void SetCaseWindow(ICaseWindow* p) override { panel = p; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }

    // ---- ICrowdingWindow
    void SetRenderer(vtkRenderer* r) override { renderer = r; }
    void SetModel(ICrowding* m) override { model = m; }
    // The sums (5-5 cut to hundredths) and indices of the model into the edits.
    void UpdateValues() override;
    void SetArchLength(int jaw, float length) override;
    void RebuildWidthBars() override;
    void ClearWidthBars() override;
    void OnPickTooth(int x, int y) override;
    void ShowWidthBars(bool show) override;

    void RebuildToothWidthBars(int slot);
    // Both bars of a slot and the label; nothing for an empty slot or a hidden jaw.
    void ShowToothWidthBars(int slot, bool show);
    void ShowWidthLabel(const std::string& text, int slot);
    // Button 1002: the current jaw's points are removed.
    void OnRedraw();

    // What an edit shows (empty before the window exists).
    std::string GetEditText(int id) const;
    CylinderActor* GetWidthBar(int slot, int which) const { return bars[slot][which]; }
    TextLabelFollower* GetWidthLabel() const { return widthLabel; }
    ToothActor* GetPickedTooth() const { return pickedTooth; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The close box leaves the crowding mode.
    void OnClose() override;

private:
    void RefreshEdits();
    void SetEdit(int id, const std::string& text);

    std::string texts33[2], texts66[2], index33, index66;
    float sum55[2] = {0, 0};
    float length[2] = {0, 0};
    float difference[2] = {0, 0};
    ICrowding* model = nullptr;     // the case's
    ICaseWindow* panel = nullptr;   // the owner
    vtkSmartPointer<CylinderActor> bars[40][2];
    vtkRenderer* renderer = nullptr;  // the panel's scene
    vtkSmartPointer<TextLabelFollower> widthLabel;
    ToothActor* pickedTooth = nullptr;  // the arch's
};
