// The step-adjustment pages: one row per zone (the interval between two
// neighbouring plan nodes) of one jaw's plan, with its uniform translation
// and rotation steps; two sliders set the selected zone's steps and mark it
// uniform, and OK writes the rows into the interval records and rebuilds the
// plan, putting the steps back when the plan grows too long.
#pragma once

#include "platform/ui.h"

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

class DentalArchAssembly;
class TreatmentDataManagerActors;
class TreatmentInteractorIntervalInfo;

// The logic of both pages; the jaw and the control ids that differ are given
// by the twins below.
class CAdjustArchPage : public PropertyPage {
public:
    static constexpr int kMaxZones = 15;
    enum ControlId {
        kTranslationSlider = 1004,
        kRotationSlider = 1005,
        kTranslationValue = 1149,
        kRotationValue = 1150,
        kTranslationCaption = 1242,
        kRotationCaption = 1243,
    };

    ~CAdjustArchPage() override;

    void SetTreatmentData(TreatmentDataManagerActors* t) { timeline = t; }
    void SetArchAssembly(DentalArchAssembly* a) { archModel = a; }
    int GetJaw() const { return jaw_; }
    int GetTemplateId() const { return templateId_; }

    BOOL OnInitDialog() override;
    // A click on the list: the row under the pointer, -1 for none.
    void OnZoneListClick(int item);
    void OnTranslationSliderDraw();
    void OnRotationSliderDraw();
    void OnTranslationSliderReleased();
    void OnRotationSliderReleased();
    void OnOK() override;
    void OnCancel() override;
    BOOL OnSetActive() override;

    // The name of a plan node's button id on this page: "A" to "O", else "Node".
    std::string NodeName(int buttonId) const;

    int GetRowCount() const { return rowCount; }
    int GetSelectedRow() const { return selectedRow; }
    float GetKeptTranslation(int row) const { return keptTranslation[row]; }
    float GetKeptRotation(int row) const { return keptRotation[row]; }
    // The controls; null until the page's window is set up.
    QTableWidget* ZoneList() const { return zoneList; }
    QSlider* TranslationSlider() const { return translationSlider; }
    QSlider* RotationSlider() const { return rotationSlider; }
    QLabel* TranslationValueLabel() const { return translationValue; }
    QLabel* RotationValueLabel() const { return rotationValue; }
    QLabel* TypeLabel() const { return typeLabel; }

protected:
    // jaw 0 upper, 1 lower; the page's template, caption, list and type
    // label ids, and the button id of node "A".
    CAdjustArchPage(int jaw, int templateId, const std::string& caption, int listId, int typeLabelId,
                    int firstNodeId);

private:
    TreatmentInteractorIntervalInfo* Intervals() const;
    void FillZoneList();
    void FitZoneColumns();
    void EnableControls(bool on);
    void ShowType(int record);
    // The slider positions of a row's step columns.
    void SetSlidersFromRow(int row);
    double ColumnValue(int row, int column) const;
    void BuildControls();

    const int jaw_;
    const int templateId_;
    const int listId_;
    const int typeLabelId_;
    const int firstNodeId_;

    int rowCount = 0;
    int selectedRow = -1;
    TreatmentDataManagerActors* timeline = nullptr;
    DentalArchAssembly* archModel = nullptr;
    float keptTranslation[kMaxZones];
    float keptRotation[kMaxZones];
    // The window's controls go with it (the sheet destroys its pages' windows).
    QPointer<QLabel> rotationValue;
    QPointer<QLabel> translationValue;
    QPointer<QSlider> rotationSlider;
    QPointer<QSlider> translationSlider;
    QPointer<QTableWidget> zoneList;
    QPointer<QLabel> translationCaption;
    QPointer<QLabel> rotationCaption;
    QPointer<QLabel> typeLabel;
    // The uniform flags as the page found them, for Cancel.
    bool keptUniform[kMaxZones] = {};
};

class CAdjustUpArchPage : public CAdjustArchPage {
public:
    enum { IDD = 262 };
    enum { kZoneList = 1136, kTypeLabel = 1247, kFirstNodeId = 101 };
    CAdjustUpArchPage();
};

class CAdjustDownArchPage : public CAdjustArchPage {
public:
    enum { IDD = 263 };
    enum { kZoneList = 1151, kTypeLabel = 1248, kFirstNodeId = 116 };
    CAdjustDownArchPage();
};

// The page of a jaw (0 upper, 1 lower), given the timeline and the arch model.
std::unique_ptr<CAdjustArchPage> MakeAdjustArchPage(int jaw, TreatmentDataManagerActors* timeline,
                                                    DentalArchAssembly* archModel);

// The jaws whose plans get a page on the step-adjustment sheet (those with at
// least 2 nodes), upper first.
std::vector<int> StepAdjustmentJaws(TreatmentDataManagerActors* timeline);

// The modal "Step Adjustment" sheet with the pages of StepAdjustmentJaws, the
// first one active. Returns how the sheet ended; IDCANCEL without opening it
// when no jaw has a zone.
INT_PTR RunStepAdjustment(TreatmentDataManagerActors* timeline, DentalArchAssembly* archModel,
                          Window* parent = nullptr);
