// The bracket chooser: a tool window listing the case's bracket groups with
// check boxes (a one-of choice). It places the checked group's brackets on
// the teeth the group names, deletes every bracket, levels the brackets onto
// the Andrews plane, and while the pointer moves over a bracketed tooth
// shows the distance from the crown's highest point to the bracket with two
// red gauge lines and a blue label. Closing it ends the attachment tool.
#pragma once

#include "app/IPanelToolWindows.h"
#include "core/VectorTypes.h"
#include "platform/ui.h"
#include "scene/CylinderActor.h"
#include "scene/TextLabelFollower.h"

#include <vtkSmartPointer.h>

#include <memory>
#include <string>

class DentalArchAssembly;
class IBracketHost;
class IToothButtonCollection;
class QTableWidget;
class QTableWidgetItem;
class ToothActor;
class vtkRenderer;

class CDlgBracketSelect : public Dialog, public IBracketChooser {
public:
    enum { IDD = 337 };
    enum ControlId { kGroupList = 1136, kAdd = 1125, kDelete = 1126, kLevel = 1326 };
    static constexpr const char* kNoGroupText = "Please choose the type of the attachment!";
    static constexpr const char* kBookmarkQuestion = "是否将此状态存为状态节点？";
    static constexpr float kGaugeRadius = 0.1f;
    static constexpr float kLabelScale = 1.7f;

    CDlgBracketSelect();
    ~CDlgBracketSelect() override;

    // ---- the panel's view
    bool CreateHidden(Window* parent) override;
    void SetCaseWindow(ICaseWindow* panel) override;
    void Show(bool show) override;
    Window* GetWindow() override { return this; }
    void InitList() override;
    // One row per group, its name; then row 0 checked.
    void FillGroupList() override;
    void SelectFirstItem() override;
    void ShowToothLabels(bool show, int slot) override;
    void OnToothPicked(int x, int y) override;
    void OnAdd() override;
    void OnDelete() override;
    void OnLevelBrackets() override;

    BOOL OnInitDialog() override;
    QTableWidget* GetGroupList() const { return GroupList; }
    int GetSelectedGroup() const { return SelectedGroup; }
    ToothActor* GetHoverTooth() const { return HoverTooth; }
    // The slot's gauge line 0 (from the bracket) or 1 (from the crown's
    // highest point); null before the pointer first met the tooth.
    CylinderActor* GetGaugeLine(int slot, int line) const;
    TextLabelFollower* GetDistanceLabel() const { return DistanceLabel; }

    // Where a molar's bracket stands: the hit h moved across the tooth
    // (along (-X) x n, X the pose frame's X in the scene, n the jaw's plane
    // normal) by the crown's most labial depth below h, at most 0.5 either
    // way, plus the tooth's offset correction.
    static Vector3d MolarBracketPoint(ToothActor* tooth, const Vector3d& hit, const Vector3d& normal,
                                      float offsetCorrection);
    // The tooth whose crown the ray from nearPoint to farPoint (scene) meets
    // first, among the shown teeth of the arch; null when it meets none.
    static ToothActor* ToothUnderRay(DentalArchAssembly* arch, const double nearPoint[3], const double farPoint[3]);
    // Where the line through the scene point along the direction first meets
    // the crown, coming from behind the point: the crown cell, -1 none.
    static int ProjectAlong(ToothActor* tooth, const Vector3d& point, const Vector3d& direction, Vector3d& hit);
    // A point of the tooth's pose frame in the scene.
    static Vector3d PoseFrameToScene(ToothActor* tooth, const Vector3d& local);

protected:
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnItemChanged(QTableWidgetItem* item);
    // The collection the case's version places brackets in.
    IToothButtonCollection* Collection() const;
    // Places the checked group; `shown` leaves the brackets shown per jaw,
    // else hidden. False when nothing could be placed at all.
    bool PlaceGroup(IToothButtonCollection* items, bool shown);
    void RebuildGaugeLines(int slot, ToothActor* tooth, const Vector3d& highest, const Vector3d& base);
    void ShowDistanceLabel(const std::string& text, int slot);
    bool JawHidden(int slot) const;

    QTableWidget* GroupList = nullptr;  // the dialog's child
    ICaseWindow* DisplayPanel = nullptr;
    vtkRenderer* MainRenderer = nullptr;  // the panel's scene
    std::unique_ptr<IBracketHost> Host;
    vtkSmartPointer<CylinderActor> GaugeLines[40][2];
    vtkSmartPointer<TextLabelFollower> DistanceLabel;
    ToothActor* HoverTooth = nullptr;  // not owned
    int SelectedGroup = -1;
    bool Filling = false;
};
