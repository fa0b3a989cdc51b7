// The small tool windows of the analyses without a case: the jaw movement
// panel's buttons and the bite check's slider bar.
#include "analysis/CDlgBiteCheckBar.h"
#include "analysis/CDlgUpArchMove.h"
#include "scene/IToothMoveCommands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QSlider>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Notes each move command as "Name(target,flag)".
struct MoveSpy : IToothMoveCommands {
    std::vector<std::string> calls;
    void Note(const char* name, int target, int flag) {
        calls.push_back(std::string(name) + "(" + std::to_string(target) + "," + std::to_string(flag) + ")");
    }
    void TranslatePlusX(int t, int f) override { Note("TranslatePlusX", t, f); }
    void TranslateMinusX(int t, int f) override { Note("TranslateMinusX", t, f); }
    void TranslatePlusY(int t, int f) override { Note("TranslatePlusY", t, f); }
    void TranslateMinusY(int t, int f) override { Note("TranslateMinusY", t, f); }
    void TranslatePlusZ(int t, int f) override { Note("TranslatePlusZ", t, f); }
    void TranslateMinusZ(int t, int f) override { Note("TranslateMinusZ", t, f); }
    void RotatePlusX(int t, int f) override { Note("RotatePlusX", t, f); }
    void RotateMinusX(int t, int f) override { Note("RotateMinusX", t, f); }
    void RotatePlusY(int t, int f) override { Note("RotatePlusY", t, f); }
    void RotateMinusY(int t, int f) override { Note("RotateMinusY", t, f); }
    void RotatePlusZ(int t, int f) override { Note("RotatePlusZ", t, f); }
    void RotateMinusZ(int t, int f) override { Note("RotateMinusZ", t, f); }
    ViewCamera* GetViewCamera() override { return nullptr; }
};

}  // namespace

TEST(JawMovePanel, EachButtonMovesTheUpperJawOneStep) {
    CDlgUpArchMove panel;
    ASSERT_TRUE(panel.CreateHidden(nullptr));
    MoveSpy spy;
    panel.SetMoveCommands(&spy);
    EXPECT_EQ(panel.GetJaw(), 0);
    using D = CDlgUpArchMove;
    const struct {
        int id;
        const char* call;
    } buttons[] = {
        {D::kMoveRight, "TranslateMinusX(12,1)"}, {D::kMoveLeft, "TranslatePlusX(12,1)"},
        {D::kBackward, "TranslateMinusY(12,1)"},  {D::kForward, "TranslatePlusY(12,1)"},
        {D::kDownward, "TranslateMinusZ(12,1)"},  {D::kUpward, "TranslatePlusZ(12,1)"},
        {D::kCloseMouth, "RotatePlusX(12,1)"},    {D::kOpenMouth, "RotateMinusX(12,1)"},
        {D::kRightUp, "RotatePlusY(12,1)"},       {D::kLeftUp, "RotateMinusY(12,1)"},
        {D::kLateralLeft, "RotatePlusZ(12,1)"},   {D::kLateralRight, "RotateMinusZ(12,1)"},
    };
    for (const auto& b : buttons) {
        auto* button = panel.GetDialogWidget()->findChild<QAbstractButton*>(QString::number(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        spy.calls.clear();
        button->click();
        EXPECT_EQ(spy.calls, std::vector<std::string>{b.call}) << b.id;
    }
    // The jaw choice stays hidden; the mandible would still move the upper jaw (target 12).
    auto* mandible = panel.GetDialogWidget()->findChild<QAbstractButton*>(QString::number(D::kMandible));
    ASSERT_NE(mandible, nullptr);
    EXPECT_TRUE(mandible->isHidden());
    panel.OnSelectMandible();
    spy.calls.clear();
    panel.OnMoveButton(D::kUpward);
    EXPECT_EQ(spy.calls, std::vector<std::string>{"TranslatePlusZ(12,1)"});
}

TEST(BiteCheckBar, TheSliderShowsItsPositionAndResetEmptiesIt) {
    CDlgBiteCheckBar bar;
    ASSERT_TRUE(bar.CreateHidden(nullptr));
    EXPECT_EQ(bar.GetSlider()->minimum(), 0);
    EXPECT_EQ(bar.GetSlider()->maximum(), 200);
    EXPECT_EQ(bar.GetValueText(), "");
    bar.GetSlider()->setValue(37);
    EXPECT_EQ(bar.GetValueText(), "37");
    EXPECT_EQ(bar.GetPosition(), 37);
    bar.ResetSlider();
    EXPECT_EQ(bar.GetSliderPos(), 0);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.GetValueText(), "");
}
