/*
 * Builds a tool window for the panel's case from tables of buttons, step sizes and move targets. A
 * click goes through OnCommand to RunCommand, which looks the id up in the commands map and calls
 * what it finds. The commands work on the case through the panel pointer, so SetCaseWindow has to
 * come before them. The window also changes settings that belong to the panel, namely the two
 * steps, the active frame and the collision engine's depth rounding, and RestorePanel sets them
 * again on closing.
 */
#include "analysis/CToothDataSetting.h"

#include "analysis/BufferFaceGeometry.h"
#include "analysis/CDlgInputPin.h"
#include "analysis/DiscArrangement.h"
#include "analysis/DiscArrangementOnCase.h"
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "app/ScreenShot.h"
#include "app/UserInformation.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "controls/DirDialog.h"
#include "controls/NumberField.h"
#include "model/ArchFormChartLibrary.h"
#include "model/DentalArchAssembly.h"
#include "model/OcclusalPlane.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "model/ToothPointMarkers.h"
#include "model/ToothRoot.h"
#include "platform/DialogButtons.h"
#include "platform/fs.h"
#include "scene/SceneRenderer.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <vtkPolyData.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <cstdlib>
#include <utility>

using namespace toothdatasetting;

namespace {

struct ButtonEntry {
    int id;
    const char* caption;
};

// The title is more than a caption: OnInitDialog uses it as the key that finds the group's edit
// fields. A title changed here and not there loses its edits.
struct ButtonGroup {
    const char* title;
    std::vector<ButtonEntry> buttons;
};

// The window's buttons in groups, as they stand on it.
const std::vector<ButtonGroup>& Groups() {
    // Built on the first call and shared from then on, so ButtonIds, ButtonCaption and the window
    // itself agree on ids and order.
    static const std::vector<ButtonGroup> groups = {
        {"移动",
         {{kTranslateMinusX, "x负移"}, {kTranslatePlusX, "x正移"}, {kTranslateMinusY, "y负移"}, {kTranslatePlusY, "y正移"},
          {kTranslateMinusZ, "z负移"}, {kTranslatePlusZ, "z正移"}, {kRotatePlusX, "x左旋"}, {kRotateMinusX, "x右旋"},
          {kRotatePlusY, "y左旋"}, {kRotateMinusY, "y右旋"}, {kRotatePlusZ, "z左旋"}, {kRotateMinusZ, "z右旋"}}},
        {"参照点",
         {{kReferenceInput, "输入参照点"}, {kWidenSections, "<- ->"}, {kNarrowSections, "-><-"},
          {kSaveReferenceInfo, "保存button参照信息"}}},
        {"碰撞与坐标系",
         {{kRebuildBuffers, "计算buf"}, {kRebuildSimpleBuffers, "计算简易buf"}, {kSaveBuffers, "保存buf"},
          {kShowBufferFace, "显示buf面"}, {kSaveFrames, "保存坐标系"}, {kSyncFrames, "同步坐标系"}, {kMergeFrames, "合并坐标系"}}},
        {"牙齿数据",
         {{kWriteToothData, "生成新toothdat"}, {kConfirmPinPositions, "确定修改针位置"}, {kReplaceToothMesh, "更新牙齿"},
          {kBuildRoots, "生成牙根"}, {kImportRoots, "读入牙根STL"}, {kSaveRoots, "保存牙根"}, {kRebuildGumLines, "更新牙龈线"},
          {kExportTeethStl, "按照姿态坐标系分解牙齿"}}},
        {"方案",
         {{kImportStepLimits, "导入步进信息矩阵"}, {kImportVersion1Plan, "导入1.0TP"}, {kStepReports, "碰撞报告"},
          {kUpdateMoveExtents, "更新移动幅度观察点"}, {kApplyMoveFile, "保存来自matlab的move"}}},
        {"针",
         {{kImportPins, "导入pin文件"}, {kExportPins, "导出pin文件"}, {kEnterSinglePin, "输入单牙针"}, {kPinMesial, "近中"},
          {kPinDistal, "远中"}, {kPinLabial, "唇向"}, {kPinLingual, "舌向"}, {kCncPins, "CNC pin"},
          {kWrongPinPose, "牙齿在错误针下的状态"}}},
        {"平面与冠轴",
         {{kOcclusalPlane, "合平面"}, {kOcclusalDone, "完成"}, {kOcclusalCancel, "取消"}, {kAndrewsPlanes, "建立Andrews平面"},
          {kHideAndrewsPlanes, "隐藏adrews平面"}, {kEmbrasureLine, "楔形曲线"}, {kEditCrownAxes, "临床冠"},
          {kHideCrownAxes, "隐藏冠长轴"}, {kShowCrownAxes, "显示冠长轴"}, {kSaveCrownAxes, "保存临床冠"}, {kLoadCrownAxes, "读取临床冠"},
          {kClearCrownAxis, "删除临床冠"}}},
        {"状态匹配",
         {{kStateMatch, "状态匹配"}, {kMatchedView, "观察匹配状态"}, {kViewTogether, "是否一起观察"}, {kSaveStateMatch, "保存状态匹配"},
          {kSaveForMatlab, "保存数据到matlab"}, {kMoveZValues, "牙齿移动的z值"}}},
        {"观察与工具",
         {{kSingleToothView, "单牙显示"}, {kSaveArchForms, "保存牙弓"}, {kShowArchForms, "显示牙弓"}, {kBiteCheck, "观察咬合关系"},
          {kBiteCheckTool, "咬合观察"}, {kBracketAngles, "托槽角度微调"}, {kPlanting, "测试植牙"}, {kButtonFiles, "btn文件"},
          {kResourceFiles, "Res文件"}, {kRegisterApp, "建立注册表"}, {kToothPoints, "牙齿点显示"}, {kTrackTooth, "单个牙齿移动"},
          {kScreenShot, "截图"}, {kBracketFrontTeeth, "牙齿加托槽"}, {kOwnArch, "自身牙弓"}, {kShowXCrossings, "显示X与牙交点"},
          {kTrimGum, "裁减牙龈"}}},
        {"圆盘",
         {{kArrangeOnDisc, "圆盘排列"}, {kWriteVirtualTeeth, "生成虚拟牙齿文件"}, {kDiscCncPins, "生成圆盘-cnc-pin"}}},
    };
    return groups;
}

// Slider position to step, as shown and as handed to the panel.
const char* const kRotationSteps[11] = {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "1", "2", "3", "4", "5"};
// Both step tables have eleven entries, one for each slider position from 0 to 10. The steps are
// uneven, fine at the start and coarse at the end, and each string serves as the label and as the
// number.
const char* const kTranslationSteps[11] = {"0.00", "0.01", "0.02", "0.03", "0.04", "0.05",
                                           "0.10", "0.20", "0.30", "0.40", "2.00"};

// Several entries can share a code: the three coordinate frames all have code 3 and differ only in
// the frame index, 0 to 2.
struct TargetEntry {
    const char* text;
    int code;
    int frame;  // active frame index, -1 none
};
// The order is that of the combo box, so the index into this table is the combo index.
// SelectTarget relies on this, on the length of 12, and on the special places of entries 0 and 7.
const TargetEntry kTargets[12] = {
    {"牙齿", 0, -1},         {"碰撞坐标系", 3, 0},   {"姿态坐标系", 3, 1},   {"移动坐标系", 3, 2},
    {"调整合平面", 4, -1},   {"状态匹配", 5, -1},    {"移动上颌", 12, -1},   {"成组移动", 8, -1},
    {"上牙牙根安装", 9, -1}, {"下牙牙根安装", 10, -1}, {"移动单颗牙根", 11, -1}, {"移牙不移针", 13, -1},
};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

CToothDataSetting::CToothDataSetting() : Dialog("牙齿数据设置") { BuildCommands(); }

CToothDataSetting::~CToothDataSetting() = default;

// The ids come in table order, group by group, and do not need the window to exist.
std::vector<int> CToothDataSetting::ButtonIds() {
    std::vector<int> ids;
    for (const ButtonGroup& group : Groups())
        for (const ButtonEntry& b : group.buttons) ids.push_back(b.id);
    return ids;
}

// An id that stands in no group gives an empty string.
std::string CToothDataSetting::ButtonCaption(int id) {
    for (const ButtonGroup& group : Groups())
        for (const ButtonEntry& b : group.buttons)
            if (b.id == id) return b.caption;
    return {};
}

BOOL CToothDataSetting::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* layout = new QVBoxLayout(d);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // What the move buttons move, and by how much.
    auto* stepRow = new QHBoxLayout;
    targetCombo = new QComboBox(d);
    targetCombo->setObjectName(QString::number(kTargetCombo));
    for (const TargetEntry& t : kTargets) targetCombo->addItem(Text(t.text));
    stepRow->addWidget(targetCombo);
    // Creates one labelled slider and stores it and its value label through the two reference
    // parameters. The slider starts at 0 and its signal is connected only later, so building the
    // window leaves the panel's steps as they are.
    auto addSlider = [&](const char* label, int id, int textId, QSlider*& slider, QLabel*& text, const char* start) {
        stepRow->addWidget(new QLabel(Text(label), d));
        slider = new QSlider(Qt::Horizontal, d);
        slider->setObjectName(QString::number(id));
        // The range must match the eleven entries of the step tables.
        slider->setRange(0, 10);
        slider->setPageStep(1);
        slider->setMinimumWidth(90);
        stepRow->addWidget(slider);
        text = new QLabel(Text(start), d);
        text->setObjectName(QString::number(textId));
        text->setMinimumWidth(30);
        stepRow->addWidget(text);
    };
    addSlider("旋转", kRotationSlider, kRotationText, rotationSlider, rotationText, "0");
    addSlider("平移", kTranslationSlider, kTranslationText, translationSlider, translationText, "0.00");
    layout->addLayout(stepRow);

    auto* columns = new QHBoxLayout;
    QVBoxLayout* column[2] = {new QVBoxLayout, new QVBoxLayout};
    columns->addLayout(column[0]);
    columns->addLayout(column[1]);
    layout->addLayout(columns);
    // The edits that go with a group's buttons.
    const std::map<std::string, std::vector<std::pair<int, const char*>>> groupEdits = {
        {"碰撞与坐标系", {{kBufferNumberEdit, "buf No "}}},
        {"方案", {{kCncStartEdit, "cnc数据起始号"}}},
        {"针", {{kPinMoveEdit, "移动距离"}}},
    };
    int at = 0;
    for (const ButtonGroup& group : Groups()) {
        auto* box = new QGroupBox(Text(group.title), d);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(2);
        int n = 0;
        for (const ButtonEntry& b : group.buttons) {
            QPushButton* button = CommandButton(*this, box, Text(b.caption), b.id, ReturnKey::GoesToDialog);
            // Kept by id so that EnableButton, ResetInputState and GetReferenceButtonText can
            // reach a button later.
            buttons[b.id] = button;
            // Four buttons to a row: the fifth has n = 4 and starts row 1.
            grid->addWidget(button, n / 4, n % 4);
            ++n;
        }
        auto found = groupEdits.find(group.title);
        if (found != groupEdits.end()) {
            for (const auto& [id, label] : found->second) {
                // Rounds up to the first row without buttons. With 7 buttons this is row 2; n then
                // becomes 12, so a further edit would take row 3.
                const int row = (n + 3) / 4;
                grid->addWidget(new QLabel(Text(label), box), row, 0);
                auto* edit = new QLineEdit(QStringLiteral("0"), box);
                edit->setObjectName(QString::number(id));
                grid->addWidget(edit, row, 1);
                edits[id] = edit;
                n = (row + 1) * 4;
            }
        }
        // The first five groups fill the left column and the remaining ones the right.
        column[at < 5 ? 0 : 1]->addWidget(box);
        ++at;
    }
    column[0]->addStretch();
    column[1]->addStretch();

    // The activated signal comes only from a choice by the user. Setting the index in code, as
    // SelectTarget and ResetInputState do, therefore does not call back and does not raise the
    // message box.
    QObject::connect(targetCombo, QOverload<int>::of(&QComboBox::activated), d, [this](int index) { SelectTarget(index); });
    QObject::connect(rotationSlider, &QSlider::valueChanged, d,
                     [this](int position) { SetSliderPosition(kRotationSlider, position); });
    QObject::connect(translationSlider, &QSlider::valueChanged, d,
                     [this](int position) { SetSliderPosition(kTranslationSlider, position); });
    targetCombo->setCurrentIndex(0);
    targetCode = 0;
    return TRUE;
}

// ---- panel, showing and closing ---------------------------------------------------

void CToothDataSetting::SetCaseWindow(ICaseWindow* p) {
    panel = p;
    if (!panel) return;
    if (DentalArchAssembly* arch = panel->GetCase().Arch())
        if (CollMouthType* mouth = arch->GetCollisionEngine()) mouth->setDepthRounding(false);
    // Taken here, before the sliders can overwrite the panel's steps; RestorePanel writes these
    // two values back.
    savedRotationStep = panel->GetRotationStep();
    savedTranslationStep = panel->GetTranslationStep();
}

// Returns the reference point input and the move target to their starting state. The checks let it
// run before the controls exist. The sliders are not touched.
void CToothDataSetting::ResetInputState() {
    referencePointInput = false;
    if (auto found = buttons.find(kReferenceInput); found != buttons.end())
        found->second->setText(Text(kReferenceInputOff));
    if (targetCombo) targetCombo->setCurrentIndex(0);
    targetCode = 0;
}

// Runs on showing and on hiding alike, so the window does not come back with an old input mode or
// target.
void CToothDataSetting::OnShowWindow(BOOL show, UINT status) {
    Dialog::OnShowWindow(show, status);
    ResetInputState();
}

void CToothDataSetting::RestorePanel() {
    if (!panel) return;
    panel->PutRotationStep(savedRotationStep);
    panel->PutTranslationStep(savedTranslationStep);
    if (DentalArchAssembly* arch = panel->GetCase().Arch())
        if (CollMouthType* mouth = arch->GetCollisionEngine()) mouth->setDepthRounding(true);
    // Index 2 is the frame that kTargets lists as 移动坐标系; choosing another frame in the combo box
    // may have changed it.
    panel->SetActiveFrameIndex(2);
}

void CToothDataSetting::OnClose() {
    // The panel gets its settings back before the base class closes the window.
    RestorePanel();
    referencePointInput = false;
    Dialog::OnClose();
}

void CToothDataSetting::OnCancel() {
    // Escape closes the window as its close box does; it stays with the panel.
    RestorePanel();
    referencePointInput = false;
    Dialog::OnCancel();
    ResetInputState();
}

void CToothDataSetting::OnPickPoint(const double world[3], ToothActor* tooth) {
    if (!panel) return;
    if (IToothButtonCollection* items = panel->GetCase().GetToothItemCollection()) items->PickReferencePoint(world, tooth);
}

// ---- controls -------------------------------------------------------------------------

void CToothDataSetting::SelectTarget(int index) {
    if (index < 0 || index >= 12) return;
    // Brings the combo box into line when the call comes from code and not from the box.
    if (targetCombo && targetCombo->currentIndex() != index) targetCombo->setCurrentIndex(index);
    const TargetEntry& t = kTargets[index];
    targetCode = t.code;
    // The first entry, the plain teeth, needs no frame, message or redraw. The active frame stays
    // as an earlier choice left it.
    if (index == 0) return;
    // Only the three frame entries get here. The axes glyph of the selected tooth is placed again
    // because the active frame has just changed.
    if (t.frame >= 0 && panel) {
        panel->SetActiveFrameIndex(t.frame);
        if (ToothActor* tooth = panel->GetSelectedTooth()) panel->PlaceAxesGlyph(tooth, false);
    }
    MessageBox(GetSafeHwnd(), index == 7 ? "组移动" : t.text, "", MB_OK);
    Render();
}

int CToothDataSetting::GetTargetIndex() const { return targetCombo ? targetCombo->currentIndex() : 0; }

void CToothDataSetting::SetSliderPosition(int sliderId, int position) {
    // Guards the table lookups below, which have entries for 0 to 10 only.
    if (position < 0 || position > 10) return;
    const bool rotation = sliderId == kRotationSlider;
    QSlider* slider = rotation ? rotationSlider : translationSlider;
    QLabel* text = rotation ? rotationText : translationText;
    // Moving the slider emits valueChanged, which calls this method again. With the slider at 0
    // and a call for 6, the inner call finds 6 already set and writes the label and the step; the
    // outer one then returns, so the work is done once.
    if (slider && slider->value() != position) {
        // The slider's own signal comes back here once.
        slider->setValue(position);
        return;
    }
    // Position 7 means a rotation step of 2 or a translation step of 0.20, as label and as the
    // number handed to the panel.
    const char* step = rotation ? kRotationSteps[position] : kTranslationSteps[position];
    if (text) text->setText(Text(step));
    if (!panel) return;
    if (rotation) panel->PutRotationStep(std::atof(step));
    else panel->PutTranslationStep(std::atof(step));
}

// An id that is neither of the two value labels, or a window not yet built, gives an empty string.
std::string CToothDataSetting::GetStepText(int textId) const {
    QLabel* text = textId == kRotationText ? rotationText : textId == kTranslationText ? translationText : nullptr;
    return text ? text->text().toStdString() : std::string();
}

std::string CToothDataSetting::GetReferenceButtonText() const {
    auto found = buttons.find(kReferenceInput);
    return found != buttons.end() ? found->second->text().toStdString() : std::string();
}

void CToothDataSetting::SetEditText(int editId, const std::string& text) {
    if (auto found = edits.find(editId); found != edits.end()) found->second->setText(QString::fromStdString(text));
}

namespace {

// The label of an edit, as the user reads it beside the field.
std::string EditLabel(int editId) {
    // The default covers kPinMoveEdit; a further edit field needs its own case, or it would be
    // named as the moving distance.
    switch (editId) {
    case kBufferNumberEdit: return "buf No";
    case kCncStartEdit: return "cnc数据起始号";
    default: return "移动距离";
    }
}

}  // namespace

bool CToothDataSetting::ReadEditReal(int editId, float& value) {
    auto found = edits.find(editId);
    if (found == edits.end()) return false;
    // Reads within -1000 to 1000. The caller may use the value only when the result is true; a
    // field that does not exist gives false.
    return numberfield::ReadReal(found->second, EditLabel(editId), -1000.0, 1000.0, value);
}

bool CToothDataSetting::ReadEditWhole(int editId, int& value) {
    auto found = edits.find(editId);
    // As for the real numbers, a missing field counts as a failed read; here the limits are the
    // full range of int.
    if (found == edits.end()) return false;
    return numberfield::ReadWhole(found->second, EditLabel(editId), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max(), value);
}

void CToothDataSetting::EnableButton(int id, bool enable) {
    if (auto found = buttons.find(id); found != buttons.end()) found->second->setEnabled(enable);
}

BOOL CToothDataSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // OK and Cancel stay with the base dialog, which is how Escape gets to OnCancel. Other ids are
    // reported as handled, even when no command is registered for them.
    if (id == IDOK || id == IDCANCEL) return Dialog::OnCommand(wParam, lParam);
    RunCommand(id);
    return TRUE;
}

bool CToothDataSetting::RunCommand(int id) {
    auto found = commands.find(id);
    if (found == commands.end()) return false;
    found->second();
    return true;
}

void CToothDataSetting::Render() {
    if (panel) panel->Redraw();
}

// An empty string means the user chose no folder; the callers here take it as a cancel and stop.
std::string CToothDataSetting::PickFolder() {
    DirDialog dialog;
    dialog.m_strTitle = kFolderPrompt;
    if (!dialog.DoBrowse(this)) return {};
    return dialog.m_strPath;
}

// Needs a panel, as the case folder is read through it.
std::string CToothDataSetting::CaseFile(const std::string& relative) const {
    return files::JoinPath(panel->GetCase().GetCaseFolder(), relative);
}

std::string CToothDataSetting::ProgramFile(const std::string& relative) const {
    return files::JoinPath(panel->GetProgramFolder(), relative);
}

// ---- commands told in steps -----------------------------------------------------------

void CToothDataSetting::WriteNewToothData() {
    if (!panel->GetCase().GetToothDataFile()) return;
    FileDialog dialog(false, "dat", "toothdata.qzd", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      "Tooth dat Files (*.dat;*.qzd)|*.dat;*.qzd||", this);
    if (dialog.DoModal() != IDOK) return;
    // Yes and No decide whether the pins go along; Cancel gives up before anything is written.
    const int answer = MessageBox(GetSafeHwnd(), ToothDataFile::kPinQuestion, "", MB_YESNOCANCEL);
    if (answer == IDCANCEL) return;
    std::string error;
    if (!panel->GetCase().WriteToothDataTo(dialog.GetFolderPath(), answer == IDYES, &error))
        MessageBox(GetSafeHwnd(), error, "", MB_OK);
}

void CToothDataSetting::RebuildBuffers(int directions) {
    {
        // The inner block ends the wait cursor before the redraw.
        WaitCursor wait;
        panel->GetCase().Arch()->RebuildCollisionBuffers(directions);
    }
    Render();
}

void CToothDataSetting::ShowBufferFace() {
    int number = 0;
    if (!ReadEditWhole(kBufferNumberEdit, number)) return;
    // A negative number is taken as buffer 0.
    number = std::max(0, number);
    ToothActor* tooth = panel->GetSelectedTooth();
    if (!tooth) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    const int t = tooth->GetToothNumber();
    // The arch's order runs on from the last upper tooth to the first lower
    // one: a neighbour across the jaws is none.
    int previous = arch->GetPreviousTooth(t, true), next = arch->GetNextTooth(t, true);
    // Teeth up to 16 are upper and from 17 lower. If tooth 16 is given 17 as its next neighbour,
    // that becomes -1 and the face is built without a neighbour on that side.
    if (t < 17 && next > 16) next = -1;
    if (t > 16 && previous < 17) previous = -1;
    const CollToothType* record = tooth->GetCollToothType();
    // A number beyond the tooth's buffers shows nothing.
    vtkSmartPointer<vtkPolyData> face =
        record ? BufferFaceGeometry(*record, number, next >= 0, previous >= 0) : nullptr;
    panel->SetDebugGeometry(face);
    Render();
}


void CToothDataSetting::ExportDrillTables(bool attachedOnly) {
    ToothDataFile* data = panel->GetCase().GetToothDataFile();
    if (!data || !data->GetPinSet()) return;
    // Checked before the folder is asked for, so the user does not choose one for tables that
    // would have no pins.
    if (!data->GetPinSet()->HasPinnedTooth(panel->GetCase().Arch())) {
        MessageBox(GetSafeHwnd(), kNoPinsText, "", MB_OK | MB_ICONWARNING);
        return;
    }
    std::string folder = PickFolder();
    if (folder.empty()) return;
    folder = files::JoinPath(folder, "\\");
    // Without user information the tables are written with an empty case name.
    const std::string name = panel->GetUserInformation() ? panel->GetUserInformation()->GetCaseName() : std::string();
    // The tables report their own failures.
    panel->GetCase().ExportDrillTables(folder, name, panel->GetCurrentStep(), attachedOnly);
}

void CToothDataSetting::MergeCoordinateHeads() {
    const std::string folder = PickFolder();
    if (folder.empty()) return;
    std::string missing, damaged;
    // Success ends here. Otherwise one message appears at most: missing files come first, and
    // damaged ones are named only when none is missing.
    if (panel->GetCase().Arch()->MergeCoordinateHeads(folder, &missing, &damaged)) return;
    if (!missing.empty())
        MessageBox(GetSafeHwnd(), kMergeHeadMissingText + missing, "", MB_OK);
    else if (!damaged.empty())
        MessageBox(GetSafeHwnd(), kMergeDamagedText + damaged, "", MB_OK);
}

void CToothDataSetting::MoveToWrongPinPose() {
    panel->GetCase().Arch()->MoveToWrongPinPose();
    // Both jaws are followed up, since the call above works on the whole arch.
    for (int jaw = 0; jaw < 2; ++jaw) panel->GetCase().FollowMovedTeeth(jaw, nullptr);
    Render();
}

void CToothDataSetting::RebuildGumLines() {
    std::vector<int> faulty;
    std::string error;
    if (!panel->GetCase().RebuildGumLines(&faulty, &error)) {
        // Each faulty tooth gets its own message. The general error text is shown only when no
        // single tooth was named.
        for (int n : faulty) {
            char text[64];
            std::snprintf(text, sizeof text, "%d%s", n, kToothFaultText);
            MessageBox(GetSafeHwnd(), text, "", MB_OK);
        }
        if (faulty.empty() && !error.empty()) MessageBox(GetSafeHwnd(), error, "", MB_OK);
    }
    Render();
}

void CToothDataSetting::BuildRoots() {
    // The scene is redrawn only when the case reports that roots were built.
    if (panel->GetCase().BuildRootsFromGumLines()) Render();
}

void CToothDataSetting::StartOcclusalPlane() {
    // The notice does not end the command here; the answer of the case below decides whether the
    // buttons change.
    if (panel->GetCase().ShowsBothJaws()) MessageBox(GetSafeHwnd(), kSingleJawText, "", MB_OK);
    if (panel->GetCase().StartOcclusalPlane()) {
        // The three buttons act as one switch: while the plane is being adjusted, only done and
        // cancel can be pressed. FinishOcclusalPlane sets them the other way round.
        EnableButton(kOcclusalPlane, false);
        EnableButton(kOcclusalDone, true);
        EnableButton(kOcclusalCancel, true);
    }
    Render();
}

void CToothDataSetting::FinishOcclusalPlane() {
    if (panel->GetCase().ShowsBothJaws()) {
        MessageBox(GetSafeHwnd(), kSingleJawText, "", MB_OK);
        return;
    }
    // On failure the buttons stay as they are, so the adjustment goes on and can be finished or
    // cancelled later.
    if (!panel->GetCase().FinishOcclusalPlane()) return;
    EnableButton(kOcclusalPlane, true);
    EnableButton(kOcclusalDone, false);
    EnableButton(kOcclusalCancel, false);
    Render();
}

void CToothDataSetting::BuildAndrewsPlanes() {
    if (panel->GetCase().BuildAndrewsPlanes()) Render();
}

void CToothDataSetting::ToggleStateMatch() {
    IStateMatch* match = panel->GetCase().GetStateMatch();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    if (!match) return;
    if (!match->IsAnyJawLoaded()) {
        // Set to inactive before loading, so that the switch below starts from the off state and
        // the first press ends with the match on.
        match->SetActive(false);
        const std::string folder = PickFolder();
        if (folder.empty()) return;
        match->LoadJaws(folder);
    }
    const bool active = match->IsActive();
    // Both matched jaws are hidden first. Switching off then needs no more, and switching on shows
    // only jaws that have teeth and are not hidden in the case.
    match->SetJawVisible(0, false);
    match->SetJawVisible(1, false);
    if (!active) {
        if (arch->JawHasTeeth(0) && !arch->IsUpperJawHidden()) match->SetJawVisible(0, true);
        if (arch->JawHasTeeth(1) && !arch->IsLowerJawHidden()) match->SetJawVisible(1, true);
    }
    match->SetActive(!active);
    Render();
}

void CToothDataSetting::ToggleMatchedView() {
    IStateMatch* match = panel->GetCase().GetStateMatch();
    DentalArchAssembly* arch = panel->GetCase().Arch();
    if (!match) return;
    match->SetActive(!match->IsActive());
    if (match->IsActive()) {
        // The case's own jaws are about to be hidden, so the flag for viewing both together must
        // be off to agree with the scene.
        match->SetViewTogether(false);
        const bool upper = !arch->IsUpperJawHidden(), lower = !arch->IsLowerJawHidden();
        // With one jaw in view, only that jaw is exchanged for its matched copy. In the remaining
        // cases, both shown or both hidden, the last branch exchanges the two together.
        if (upper && !lower) {
            match->SetJawVisible(0, true);
            panel->ShowJaw(0, false);
        } else if (lower && !upper) {
            match->SetJawVisible(1, true);
            panel->ShowJaw(1, false);
        } else {
            panel->ShowJaw(0, false);
            panel->ShowJaw(1, false);
            match->SetJawVisible(0, true);
            match->SetJawVisible(1, true);
        }
    } else {
        // Goes by what the match is showing: a jaw without a visible matched copy is left as it
        // is.
        for (int jaw = 0; jaw < 2; ++jaw)
            if (match->IsJawShown(jaw)) {
                match->SetJawVisible(jaw, false);
                panel->ShowJaw(jaw, true);
            }
    }
    Render();
}

void CToothDataSetting::ToggleViewTogether() {
    IStateMatch* match = panel->GetCase().GetStateMatch();
    if (!match) return;
    // Changed before the loop, which uses the new value to show or hide the case's jaws beside
    // their matched copies.
    match->SetViewTogether(!match->GetViewTogether());
    for (int jaw = 0; jaw < 2; ++jaw)
        if (match->IsJawShown(jaw)) panel->ShowJaw(jaw, match->GetViewTogether());
    Render();
}

void CToothDataSetting::ToggleBiteCheck() {
    IBiteCheck* check = panel->GetCase().GetBiteCheck();
    IToolWindow* bar = panel->GetBiteCheckBar();
    if (!check) return;
    if (check->IsActive()) {
        check->SetActive(false);
        check->SetVisible(false);
        if (bar) bar->Show(false);
    } else {
        check->SetActive(true);
        check->UpdateJawMeshes();
        // The check starts at position 0 and the slider is reset below, so that the bar and the
        // scene begin in agreement.
        check->SetPosition(0);
        check->SetVisible(true);
        if (bar) {
            // The bar is held as a general tool window and may offer no slider interface, hence
            // the test.
            if (IBiteCheckBar* slider = bar->GetBiteCheckBar()) slider->ResetSlider();
            bar->Show(true);
        }
    }
    Render();
}

void CToothDataSetting::ToggleScreenShot() {
    ScreenShot* shot = panel->GetScreenShot();
    if (!shot) return;
    // Capture mode and camera interaction are set opposite ways, so a drag for the rectangle does
    // not also turn the view. Leaving the mode removes the rectangle too.
    if (shot->IsCaptureMode()) {
        shot->SetCaptureMode(false);
        shot->RemoveRectangle();
        panel->EnableCameraInteraction(true);
    } else {
        shot->SetCaptureMode(true);
        panel->EnableCameraInteraction(false);
    }
    Render();
}

void CToothDataSetting::BracketFrontTeeth() {
    SceneRenderer* scene = panel->GetSceneRenderer();
    // The projection in the callback needs the scene, so without one nothing is placed.
    if (!scene) return;
    const bool placed =
        panel->GetCase().BracketFrontTeeth([scene](const double point[3], double projected[3], ToothActor* tooth) {
            return scene->ProjectPointAlongView(point, projected, tooth, false);
        });
    if (placed) Render();
}

void CToothDataSetting::EnterSinglePin() {
    ToothDataFile* data = panel->GetCase().GetToothDataFile();
    const bool hasPins = data && data->GetPinSet();
    CDlgInputPin dialog(this);
    if (dialog.DoModal() != IDOK || !hasPins) return;
    const int n = dialog.GetToothNumber();
    // Tooth numbers run from 1 to 39 here; others are dropped without a message.
    if (n < 1 || n > 39) return;
    float first[6], second[6];
    dialog.GetPin(0, first);
    dialog.GetPin(1, second);
    // Each pin is handed over as six floats, and the scene is redrawn only if the case accepts
    // them.
    if (panel->GetCase().SetToothPins(n, first, second)) Render();
}

void CToothDataSetting::ShowArchForms() {
    ArchFormChartLibrary* charts = panel->GetArchFormChartLibrary();
    if (!charts) return;
    // The charts switch even when there is no arch window. The window then follows the new state
    // of the charts and not its own, so the two cannot drift apart here.
    charts->Show(!charts->IsShown());
    IStandardArchWindow* window = panel->GetStandardArchDialog();
    if (!window) return;
    if (charts->IsShown()) {
        window->Show(true);
        window->OnShowStdArch();
    } else {
        window->Show(false);
    }
}

void CToothDataSetting::ArrangeOnDisc() {
    // The arrangement gets deselection as a callback, so a tooth is released through the panel
    // that keeps the selection.
    ArrangeCaseOnDisc(panel->GetCase(), [this](ToothActor* tooth) { panel->DeselectTooth(tooth); });
}

void CToothDataSetting::WriteVirtualTeeth() {
    const std::string path = files::MappedDrivePath("d:\\Male_1.dat");
    std::string error;
    // Tested from left to right: an empty mapped path skips the rest, and a folder that cannot be
    // made skips the writing. In those two cases error stays empty and the message shows the path
    // alone.
    if (path.empty() || !files::MakeFolders(std::filesystem::path(path).parent_path().string()) ||
        !WriteVirtualToothFile(path, *panel->GetCase().Arch(), &error))
        MessageBox(GetSafeHwnd(), "未能写出虚拟牙齿文件：" + path + (error.empty() ? "" : "\n" + error), "", MB_OK);
}
