// The modeless tool windows of the working panel, as the panel drives them:
// made hidden once with the panel as parent, hidden when a case closes,
// destroyed with the panel. Windows the panel tells more than that have
// their own interface below. The libraries that build them implement these
// and register creators with the PanelPartFactory.
#pragma once

#include <vtkSmartPointer.h>

class ICaseWindow;
class ArchFormChartLibrary;
class ClinicalCrownMajorAxis;
class OcclusalPlane;
class DentalArchAssembly;
class ICrowding;
class IGumLineInfo;
class ToothActor;
class ViewCamera;
class Window;
class vtkRenderer;

class IBiteCheckBar;
class IEmbrasureView;
class IPanelTimeline;
class IPlanTable;
class IReferencePointPicker;

class IToolWindow {
public:
    virtual ~IToolWindow() = default;
    // Creates the window hidden, a child of the panel; false when it failed.
    virtual bool CreateHidden(Window* parent) = 0;
    virtual void SetCaseWindow(ICaseWindow* panel) { (void)panel; }
    virtual void Show(bool show) = 0;
    // The window itself (null before CreateHidden).
    virtual Window* GetWindow() = 0;
    // The window's own side for the panel, when it is one of these kinds.
    virtual IBiteCheckBar* GetBiteCheckBar() { return nullptr; }
    virtual IPlanTable* GetPlanTable() { return nullptr; }
    virtual IReferencePointPicker* GetReferencePointPicker() { return nullptr; }
    virtual IEmbrasureView* GetEmbrasureView() { return nullptr; }
};

// The embrasure view, computed on demand and then shown by its caller.
class IEmbrasureView {
public:
    virtual ~IEmbrasureView() = default;
    // On the case's reference plane, arch and crown axes (axes may be null).
    virtual void Compute(OcclusalPlane& plane, DentalArchAssembly& arch, ClinicalCrownMajorAxis* axes) = 0;
};

// The tooth-data settings window while it takes picks as attachment
// reference points.
class IReferencePointPicker {
public:
    virtual ~IReferencePointPicker() = default;
    virtual bool IsPickingReferencePoints() const = 0;
    // A pick projected onto the crown of the tooth (world point).
    virtual void OnPickPoint(const double world[3], ToothActor* tooth) = 0;
};

// The bite check's slider bar.
class IBiteCheckBar {
public:
    virtual ~IBiteCheckBar() = default;
    // At position 0 with no position shown.
    virtual void ResetSlider() = 0;
    virtual int GetPosition() const = 0;
};

// The spacing and movement tables, filled from the plans of the panel's timeline.
class IPlanTable {
public:
    virtual ~IPlanTable() = default;
    // Takes both jaws' plans and builds the columns (the spacing table fills too).
    virtual void SetTreatmentArches(IPanelTimeline* timeline) = 0;
    virtual void FillTable() {}
};

// The standard arch form window (it lists the case's arch-form charts).
class IStandardArchWindow : public IToolWindow {
public:
    virtual void SetChartLibrary(ArchFormChartLibrary* library) = 0;
    // The charts and the occlusal planes of the jaws shown.
    virtual void OnShowStdArch() {}
    virtual void OnShowOcclusalPlane() {}
    virtual void OnHideStdArch() {}
    virtual void OnHideOcclusalPlane() {}
    virtual void EnableControls(bool enable) { (void)enable; }
};

// The crowding and Bolton values with their width bars.
class ICrowdingWindow : public IToolWindow {
public:
    virtual void SetRenderer(vtkRenderer* renderer) = 0;
    virtual void SetModel(ICrowding* model) = 0;
    virtual void UpdateValues() = 0;
    virtual void RebuildWidthBars() = 0;
    virtual void ClearWidthBars() = 0;
    // The width of the tooth under a display point, with its bars.
    virtual void OnPickTooth(int x, int y) { (void)x; (void)y; }
    virtual void ShowWidthBars(bool show) { (void)show; }
    // A jaw's new arch length (cut to hundredths) and its difference.
    virtual void SetArchLength(int jaw, float length) { (void)jaw; (void)length; }
};

// The single-tooth window: its own copy of the arch follows the main one.
class ISingleToothWindow : public IToolWindow {
public:
    // The window keeps the clone.
    virtual void SetArch(vtkSmartPointer<DentalArchAssembly> clone) = 0;
    virtual void ClearArch() = 0;
    virtual void SetGumLines(IGumLineInfo* lines) = 0;
    // Shows the tooth (null: none) from the direction of the panel's camera.
    virtual void SelectTooth(ToothActor* tooth, ViewCamera* camera) { (void)tooth; (void)camera; }
};

// The attachment type chooser.
class IAttachmentChooser : public IToolWindow {
public:
    virtual void InitList() = 0;
    virtual void FillTypeList() = 0;
    // Chooses the first type.
    virtual void SelectFirstItem() {}
};

// The bracket chooser.
class IBracketChooser : public IToolWindow {
public:
    virtual void InitList() = 0;
    virtual void FillGroupList() = 0;
    // Chooses the first bracket.
    virtual void SelectFirstItem() {}
    // The tooth labels of bracket placement (tooth -1: all).
    virtual void ShowToothLabels(bool show, int tooth) { (void)show; (void)tooth; }
    // The pointer over the display point: the distance gauge of the bracket
    // of the tooth under it.
    virtual void OnToothPicked(int x, int y) { (void)x; (void)y; }
    // Places the chosen group's brackets on the teeth it names.
    virtual void OnAdd() {}
    // Deletes the bracket at every tooth's first place.
    virtual void OnDelete() {}
    // Two levelling steps onto the Andrews plane.
    virtual void OnLevelBrackets() {}
};
