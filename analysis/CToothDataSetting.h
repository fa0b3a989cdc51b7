// The maintenance window of the working panel: about ninety buttons with
// which case data are prepared, repaired and turned into production files.
// Almost every button is one call into the case's model, plans, pins,
// planes or tool windows; the buttons are one table from id to action, built
// in rows per group of buttons, and a button without an action does nothing.
// The ids are the named constants of ToothDataSettingIds.h.
#pragma once

#include "analysis/ToothDataSettingIds.h"
#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ICaseWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class ToothActor;

class CToothDataSetting : public Dialog, public IToolWindow, public IReferencePointPicker {
public:
    enum { IDD = 266 };
    static constexpr const char* kFolderPrompt = "要打开的文件目录";
    static constexpr const char* kReferenceInputOn = "关闭输入";
    static constexpr const char* kReferenceInputOff = "输入参照点";
    static constexpr const char* kSingleJawText = "选择单颌";
    static constexpr const char* kToothFaultText = "号牙有问题！";
    static constexpr const char* kNoPinsText = "没有牙齿有针，未写出钻孔表";
    static constexpr const char* kStepReportsWrittenText = "碰撞报告已写出：";
    static constexpr const char* kNoPlanText = "没有治疗方案，未写报告";
    static constexpr const char* kReportNotWrittenText = "碰撞报告未能写出：";
    static constexpr const char* kMergeHeadMissingText = "坐标系头文件不全，未合并：";
    static constexpr const char* kMergeDamagedText = "坐标系文件已损坏，未合并：";
    static constexpr const char* kBufferSaveFailedText = "碰撞数据未能保存：";

    CToothDataSetting();
    ~CToothDataSetting() override;

    // ---- IToolWindow
    bool CreateHidden(Window* parent) override { return CreateModeless(parent) != FALSE; }
    void Show(bool show) override { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return this; }
    IReferencePointPicker* GetReferencePointPicker() override { return this; }

    // Keeps the panel and its steps of this moment (given back at closing);
    // the collision depths show unrounded while the window is used.
    void SetCaseWindow(ICaseWindow* p) override;
    ICaseWindow* GetPanel() const { return panel; }

    // ---- IReferencePointPicker
    bool IsPickingReferencePoints() const override { return referencePointInput; }
    void OnPickPoint(const double world[3], ToothActor* tooth) override;

    // ---- the buttons
    // Runs the button's action; false when the button has none.
    bool RunCommand(int id);
    bool HasCommand(int id) const { return commands.count(id) != 0; }
    // Every button of the window, in its order on the window.
    static std::vector<int> ButtonIds();
    static std::string ButtonCaption(int id);

    // ---- what the controls hold
    int GetTargetCode() const { return targetCode; }
    double GetSavedRotationStep() const { return savedRotationStep; }
    double GetSavedTranslationStep() const { return savedTranslationStep; }
    // The combo's entry with its effects (message, frame, glyph, render).
    void SelectTarget(int index);
    int GetTargetIndex() const;
    // A slider's position with its effects on the text and the panel's step.
    void SetSliderPosition(int sliderId, int position);
    std::string GetStepText(int textId) const;
    std::string GetReferenceButtonText() const;
    void SetEditText(int editId, const std::string& text);

    BOOL OnInitDialog() override;
    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnClose() override;

private:
    // A button and what it does.
    struct CommandRow {
        int id;
        std::function<void()> action;
    };
    void BuildCommands();
    std::function<void()> WithCase(std::function<void()> action);
    // The command table's rows, a group of buttons each.
    std::vector<CommandRow> MoveRows();
    std::vector<CommandRow> ReferencePointRows();
    std::vector<CommandRow> BufferAndFrameRows();
    std::vector<CommandRow> ToothDataRows();
    std::vector<CommandRow> PlanRows();
    std::vector<CommandRow> PinRows();
    std::vector<CommandRow> PlaneAndAxisRows();
    std::vector<CommandRow> StateMatchRows();
    std::vector<CommandRow> ViewAndToolRows();
    std::vector<CommandRow> DiscRows();
    // Back to the tooth target with picks going to the panel.
    void ResetInputState();
    // The steps of the opening moment back on the panel, rounding on, frame 2.
    void RestorePanel();
    void Render();
    // The folder the user picks (empty: cancelled).
    std::string PickFolder();
    std::string CaseFile(const std::string& relative) const;
    std::string ProgramFile(const std::string& relative) const;
    // The number in an edit; false, after a message naming the field, when
    // it holds none (a whole one within int for the counters, a distance
    // within a case for the pin move).
    bool ReadEditReal(int editId, float& value);
    bool ReadEditWhole(int editId, int& value);
    void EnableButton(int id, bool enable);

    // The commands told in steps.
    // New collision buffers over the directions, the contacts shown again.
    void RebuildBuffers(int directions);
    void WriteNewToothData();
    void ExportDrillTables(bool attachedOnly);
    void MergeCoordinateHeads();
    void MoveToWrongPinPose();
    void ShowBufferFace();
    void RebuildGumLines();
    void BuildRoots();
    void StartOcclusalPlane();
    void FinishOcclusalPlane();
    void ToggleStateMatch();
    void ToggleMatchedView();
    void ToggleViewTogether();
    void ToggleBiteCheck();
    void ToggleScreenShot();
    void BracketFrontTeeth();
    void EnterSinglePin();
    void ShowArchForms();
    void BuildAndrewsPlanes();
    void ArrangeOnDisc();
    void WriteVirtualTeeth();

    ICaseWindow* panel = nullptr;  // the owner
    int targetCode = 0;
    double savedRotationStep = 1.0;
    double savedTranslationStep = 0.2;
    bool referencePointInput = false;
    std::map<int, std::function<void()>> commands;

    QComboBox* targetCombo = nullptr;
    QSlider* rotationSlider = nullptr;
    QSlider* translationSlider = nullptr;
    QLabel* rotationText = nullptr;
    QLabel* translationText = nullptr;
    std::map<int, QLineEdit*> edits;
    std::map<int, QPushButton*> buttons;
};
