// The height check's window without a case: a scanner's characters and
// Return wherever the focus is, and a fresh start ending a running arm.
#include "analysis/CArmCtrl.h"
#include "analysis/CDlgHeightCmpCurve.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "platform/ScriptedArm.h"
#include "platform/ui.h"
#include "support/TempEnv.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <fstream>

namespace {

class HeightVerifyWindow : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        ASSERT_TRUE(dialog.CreateHidden(nullptr));
        dialog.SetCaseWindow(nullptr);
        dialog.Show(true);
        dialog.GetWidget()->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntilExposed(dialog.GetWidget()));
        dialog.GetBarCodeEdit()->setFocus();
        QApplication::processEvents();
    }
    // As a scanner types: each character, then Return, to the focused control.
    void Scan(const std::string& code) {
        for (char c : code) QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    testsupport::IsolatedUserFolders user;
    CDlgToothHeightVerify dialog;
};

TEST_F(HeightVerifyWindow, AScannedCodeIsReadWhereverTheFocusIs) {
    dialog.GetList()->setFocus();
    QApplication::processEvents();
    Scan("1234500");
    EXPECT_EQ(dialog.GetHintText()->text(), QStringLiteral("条形码信息不正确"));
    EXPECT_EQ(dialog.GetBarCodeEdit()->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetBarCodeEdit());
    // A new code replaces the old one from its first character, once per Return.
    dialog.GetList()->setFocus();
    Scan("000000");
    EXPECT_EQ(dialog.GetBarCodeEdit()->text(), QStringLiteral("000000"));
    EXPECT_EQ(dialog.GetHintText()->text(), QStringLiteral("牙齿文件不存在"));
    Scan("1234567");
    EXPECT_EQ(dialog.GetBarCodeEdit()->text(), QString());
    EXPECT_EQ(dialog.GetHintText()->text(), QStringLiteral("条形码信息不正确"));
}

TEST_F(HeightVerifyWindow, AFreshStartEndsTheRunningArm) {
    const std::string script = user / "arm.txt";
    std::ofstream(script) << "0 0 1 0 100000\n";
    user.env().Set(ScriptedArm::kScriptVariable, script);
    dialog.StartArm();
    ASSERT_NE(dialog.GetArm(), nullptr);
    auto* arm = dynamic_cast<ScriptedArm*>(dialog.GetArm()->GetDevice());
    ASSERT_NE(arm, nullptr);
    ASSERT_TRUE(arm->IsRunning());
    dialog.SetCaseWindow(nullptr);
    EXPECT_EQ(dialog.GetArm(), nullptr);

    // Without a script the arm cannot start: the hint says so.
    user.env().Set(ScriptedArm::kScriptVariable, "");
    platform::Responder ok([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    dialog.StartArm();
    EXPECT_EQ(dialog.GetArm(), nullptr);
    EXPECT_EQ(dialog.GetHintText()->text(), QStringLiteral("请检查设备连接是否正常"));
}

TEST_F(HeightVerifyWindow, ShownAgainItIsTheActiveWindowForTheScanner) {
    dialog.Show(false);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    dialog.Show(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog.GetWidget(); }, 5000));
    Scan("1234500");
    EXPECT_EQ(dialog.GetHintText()->text(), QStringLiteral("条形码信息不正确"));
}

TEST_F(HeightVerifyWindow, CompareStaysDisabledWhileItsChartIsOpen) {
    QTest::mouseClick(dialog.GetCompareButton(), Qt::LeftButton);
    ASSERT_NE(dialog.GetChart(), nullptr);
    EXPECT_FALSE(dialog.GetCompareButton()->isEnabled());
    // A compare while a chart is open replaces it; the button stays off.
    dialog.OnCompare();
    ASSERT_NE(dialog.GetChart(), nullptr);
    EXPECT_FALSE(dialog.GetCompareButton()->isEnabled());
    // Closing the chart enables it again.
    SendMessage(dialog.GetChart()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.GetCompareButton()->isEnabled());
}

}  // namespace
