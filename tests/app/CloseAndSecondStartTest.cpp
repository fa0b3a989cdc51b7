// A close request (as SIGTERM makes it) and a second start on another case
// arriving together while the open case has unkept moves. The question about
// the moves is a real box on the display, answered by a click through the
// window system; the second start is a real process handing its case over.
#include "MainWindowShots.h"

#include "core/MotionTransform.h"
#include "model/ToothActor.h"
#include "platform/process.h"
#include "support/WindowSystemInput.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

using namespace testsupport;

struct Together {
    const char* name;
    bool closeFirst;  // the close request comes first, else the second start
    bool letGo;       // the answer: Yes (the moves go) or No
};

class CloseAndSecondStart : public MainWindowShots, public testing::WithParamInterface<Together> {
protected:
    void SetUp() override {
        MainWindowShots::SetUp();
        ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    }
    void TearDown() override {
        user.env().Set("MALVORA_HEADLESS", "1");
        if (second && second->Running()) second->Kill(SIGKILL);
        MainWindowShots::TearDown();
    }
    void StartSecond(const std::string& caseFile) {
        // The second start shows no box of its own.
        user.env().Set("MALVORA_HEADLESS", "1");
        process::StartOptions options;
        std::string error;
        second = process::Start({MALVORA_PROGRAM, caseFile}, options, &error);
        ASSERT_NE(second, nullptr) << error;
        // The questions are real boxes, left for the pointer to answer.
        user.env().Set("MALVORA_HEADLESS", "0");
    }
    bool SecondEnded() const { return second && !second->Running(); }
    bool FrameOpen() const { return app->GetMainWnd()->GetSafeHwnd() != nullptr; }
    std::unique_ptr<process::ChildProcess> second;
};

TEST_P(CloseAndSecondStart, EachCaseAsksOnceAboutItsOwnMovesAndTheCloseEndsTheProgramOnceAnswered) {
    const Together together = GetParam();
    StartProgram();
    if (HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(casetool::WriteSampleCase(user / "case B", casetool::SampleOptions(), &error)) << error;
    const std::string firstCase = panel->GetCase().GetCaseNumber();
    ToothActor* five = panel->GetCase().Arch()->GetTooth(5);
    ASSERT_NE(five, nullptr);
    panel->CaseWindow().SelectTooth(five);
    for (int i = 0; i < 5; ++i) panel->TranslatePlusX(0);
    panel->CaseWindow().DeselectTooth(five);
    panel->CaseWindow().ClearSelectedTooth();
    vtkNew<MotionTransform> moved;
    moved->SetMatrix(five->GetMotionTransform()->GetMatrix());

    // The user: reads each box as it comes up and, once the other request
    // has arrived (or had time to), answers the box on top by a click.
    const std::string caseB = user / "case B/toothdata.dat";
    std::vector<std::string> questions;
    std::vector<QPointer<QMessageBox>> seen;
    bool secondRequested = false, closeRequested = false, busy = false;
    QElapsedTimer sinceOther;
    QTimer person;
    person.setInterval(100);
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (busy || !box || !box->isVisible()) return;
        if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
            seen.emplace_back(box);
            questions.push_back(box->text().toStdString());
        }
        if (!secondRequested) {
            secondRequested = true;
            sinceOther.start();
            StartSecond(caseB);
            return;
        }
        if (!closeRequested) {
            closeRequested = true;
            sinceOther.start();
            // What the program's SIGTERM handler runs, from the event loop.
            QTimer::singleShot(0, [&] { app->CloseMainWindow(); });
            return;
        }
        // The second start is let go once its case is taken; the close
        // request is made in this process and comes at once.
        const bool arrived = together.closeFirst ? SecondEnded() : sinceOther.elapsed() > 1000;
        if (!arrived && questions.size() < 2 && sinceOther.elapsed() < 8000) return;
        if (QAbstractButton* answer = box->button(together.letGo ? QMessageBox::Yes : QMessageBox::No)) {
            busy = true;
            xinput::ClickOn(answer, answer->rect().center());
            busy = false;
        }
    });
    person.start();
    user.env().Set("MALVORA_HEADLESS", "0");
    if (together.closeFirst) {
        closeRequested = true;
        app->CloseMainWindow();
    } else {
        secondRequested = true;
        StartSecond(caseB);
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return SecondEnded() && !QApplication::activeModalWidget(); }, 60000));
    QTest::qWait(500);
    person.stop();
    user.env().Set("MALVORA_HEADLESS", "1");

    int code = -1;
    EXPECT_TRUE(second->Wait(0, &code));
    EXPECT_EQ(code, 0) << "the second start";
    ASSERT_EQ(questions.size(), 1u) << (questions.size() > 1 ? questions[1] : std::string());
    EXPECT_EQ(questions[0], CDisplayPanel::kUnkeptMovesQuestion);
    if (together.letGo) {
        EXPECT_FALSE(FrameOpen()) << "the close request did not end the program";
        return;
    }
    ASSERT_TRUE(FrameOpen());
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_EQ(panel->GetCase().GetCaseNumber(), firstCase);
    EXPECT_TRUE(panel->GetCase().Arch()->GetTooth(5)->GetMotionTransform()->IsSamePose(moved)) << "the moves were lost";
    // Later, a close asks again: the moves are still there.
    platform::Responder later({platform::Answer::Id(IDYES)});
    app->CloseMainWindow();
    ASSERT_EQ(later.Prompts().size(), 1u);
    EXPECT_EQ(later.Prompts()[0].text, CDisplayPanel::kUnkeptMovesQuestion);
    EXPECT_FALSE(FrameOpen());
}

INSTANTIATE_TEST_SUITE_P(Together, CloseAndSecondStart,
                         testing::Values(Together{"CloseFirstYes", true, true}, Together{"CloseFirstNo", true, false},
                                         Together{"SecondFirstYes", false, true},
                                         Together{"SecondFirstNo", false, false}),
                         [](const testing::TestParamInfo<Together>& info) { return std::string(info.param.name); });

}  // namespace
