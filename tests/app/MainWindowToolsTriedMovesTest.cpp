#include "MainWindowToolsTried.h"

#include "res/MultiToothMoveLabels.h"
#include "core/MotionTransform.h"
#include "model/ArchFormChart.h"
#include "model/ArchFormChartLibrary.h"
#include "model/AndrewsPlane.h"
#include "model/OcclusalPlane.h"
#include "platform/fs.h"
#include "treatment/MultiToothMoveButtons.h"
#include "treatment/TreatmentParts.h"
#include "tools/casetool/CrownAxes.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"

#include <vtkMatrix4x4.h>

#include <cstring>
#include <map>

namespace {

using Point = std::array<double, 3>;

Point Centre(ToothActor* tooth) {
    const double* c = tooth->GetCenter();
    return {c[0], c[1], c[2]};
}
Point Minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point Unit(const Point& a) {
    const double n = std::sqrt(Dot(a, a));
    return {a[0] / n, a[1] / n, a[2] / n};
}
Point Mean(DentalArchAssembly* arch, int first, int last) {
    Point sum{};
    int n = 0;
    for (int slot = first; slot <= last; ++slot)
        if (ToothActor* tooth = arch->GetTooth(slot)) {
            const Point c = Centre(tooth);
            for (int k = 0; k < 3; ++k) sum[k] += c[k];
            ++n;
        }
    return {sum[0] / n, sum[1] / n, sum[2] / n};
}

// Where a crown stands as a clinician reads it, from the unmoved arches: its
// distance from the midline, from the middle of its arch seen occlusally,
// and from the other jaw.
class ArchReading {
public:
    explicit ArchReading(DentalArchAssembly* arch) : arch(arch) {
        const Point upper = Mean(arch, 1, 16), lower = Mean(arch, 17, 32);
        up = Unit(Minus(upper, lower));
        for (int jaw = 0; jaw < 2; ++jaw) {
            const Point a = jaw == 0 ? Mean(arch, 1, 8) : Mean(arch, 17, 24);
            const Point b = jaw == 0 ? Mean(arch, 9, 16) : Mean(arch, 25, 32);
            across[jaw] = Unit(Minus(b, a));
            middle[jaw] = jaw == 0 ? upper : lower;
        }
        between = {(upper[0] + lower[0]) / 2, (upper[1] + lower[1]) / 2, (upper[2] + lower[2]) / 2};
    }
    double FromMidline(int slot) const {
        const int jaw = slot < 17 ? 0 : 1;
        return std::abs(Dot(Minus(Centre(arch->GetTooth(slot)), middle[jaw]), across[jaw]));
    }
    double FromArchMiddle(int slot) const {
        const int jaw = slot < 17 ? 0 : 1;
        const Point d = Minus(Centre(arch->GetTooth(slot)), middle[jaw]);
        const double h = Dot(d, up);
        const Point flat{d[0] - h * up[0], d[1] - h * up[1], d[2] - h * up[2]};
        return std::sqrt(Dot(flat, flat));
    }
    double FromOtherJaw(int slot) const {
        const double h = Dot(Minus(Centre(arch->GetTooth(slot)), between), up);
        return slot < 17 ? h : -h;
    }

private:
    DentalArchAssembly* arch;
    Point up{}, between{}, across[2]{}, middle[2]{};
};

// The multi-tooth button that shows the word.
int MultiToothButtonLabelled(const char* word) {
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(resgen::kMultiToothMoveLabels[i], word) == 0) return toolbutton::kFirstMultiToothMove + i;
    return -1;
}

}  // namespace

// On the real dentition, teeth of all four quadrants flagged together: each
// button moves every one of them the way its word says.
TEST_F(MainWindowToolsTried, EachMultiToothButtonMovesEveryFlaggedCrownTheWayItsWordSays) {
    RegisterTreatmentParts(parts);
    StartProgram(false, true);
    if (HasFatalFailure()) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    // A central incisor and a first premolar of each quadrant.
    const int flagged[] = {8, 5, 9, 12, 24, 21, 25, 28};
    for (int slot : flagged) ASSERT_NE(arch->GetTooth(slot), nullptr) << "slot " << slot;
    const ArchReading reading(arch);

    ClickButton(toolbutton::kMultiSelect);
    ASSERT_TRUE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    // Each jaw alone and seen occlusally, so that every crown can be reached.
    for (int jaw = 0; jaw < 2; ++jaw) {
        ClickButton(jaw == 0 ? toolbutton::kUpperJawOnly : toolbutton::kLowerJawOnly);
        ClickButton(toolbutton::kOcclusalView);
        panel->Render();
        for (int slot : flagged)
            if ((slot < 17) == (jaw == 0)) DoubleClickOn(arch->GetTooth(slot));
    }
    ASSERT_TRUE(PanelTestAccess::IsMultiSelectModeOn(*panel));
    auto* buttons = dynamic_cast<MultiToothMoveButtons*>(panel->GetOverlayRenderer()->GetMultiToothMove());
    ASSERT_NE(buttons, nullptr);
    for (int slot : flagged) ASSERT_TRUE(buttons->IsFlagged(slot)) << "slot " << slot << " was not flagged";

    using Reading = double (ArchReading::*)(int) const;
    const struct {
        const char* word;
        Reading reading;
        int sense;  // +1: the reading grows, -1: it shrinks
    } moves[] = {
        {"Mesial", &ArchReading::FromMidline, -1},     {"Distal", &ArchReading::FromMidline, +1},
        {"Lingual", &ArchReading::FromArchMiddle, -1}, {"Buccal", &ArchReading::FromArchMiddle, +1},
        {"Intrude", &ArchReading::FromOtherJaw, +1},   {"Extrude", &ArchReading::FromOtherJaw, -1},
    };
    ClickButton(toolbutton::kUpperJawOnly);
    ClickButton(toolbutton::kOcclusalView);
    for (const auto& move : moves) {
        SCOPED_TRACE(move.word);
        const int button = MultiToothButtonLabelled(move.word);
        ASSERT_GE(button, 0);
        std::map<int, double> before;
        for (int slot : flagged) before[slot] = (reading.*move.reading)(slot);
        for (int i = 0; i < 3; ++i) ClickButton(button);
        for (int slot : flagged) {
            const double change = ((reading.*move.reading)(slot) - before[slot]) * move.sense;
            EXPECT_GT(change, 0.05) << "slot " << slot << " moved " << change << " mm the wrong way";
        }
        if (std::strcmp(move.word, "Mesial") == 0) ExpectShot("malvora-real-multi-tooth-mesial");
    }
}

// The brackets that automatic fine tuning places on a newer case serve the
// levelling only: they stay hidden, whatever the jaw buttons do, and the
// case keeps no file of them; one left in the working folder is not read.
TEST_F(MainWindowToolsTried, AutoFineTuneOnANewerCaseLevelsByHiddenBracketsAndKeepsNoFileOfThem) {
    RegisterTreatmentParts(parts);
    // The sample with the crown axes that brackets are placed by.
    std::filesystem::copy(fixtures::SampleCaseFolder(), user / "program-case",
                          std::filesystem::copy_options::recursive);
    std::string error;
    std::vector<int> failed;
    ASSERT_TRUE(casetool::GenerateCrownAxes(user / "program-case", &error, &failed)) << error;
    const std::filesystem::path working = user / "program-case/Working Folder";
    const std::filesystem::path left = working / "toothbracket.tb";
    LaunchProgram();
    if (HasFatalFailure()) return;
    ASSERT_GT(panel->GetCase().GetDataVersion(), 3.0f);
    auto brackets = [&] { return dynamic_cast<ToothButtonCollection*>(panel->GetCase().GetBracketCollection()); };
    auto bracketed = [&] {
        std::vector<int> flagged;
        for (int slot = 1; brackets() && slot <= 32; ++slot)
            if (brackets()->GetAttachment(slot, 0)) flagged.push_back(slot);
        return flagged;
    };
    auto drawn = [&](int slot) {
        ToothButtonActor* bracket = brackets() ? brackets()->GetAttachment(slot, 0) : nullptr;
        return bracket && bracket->GetVisibility();
    };
    {
        platform::Responder ok([](const platform::Prompt& p) -> std::optional<platform::Answer> {
            if (p.kind != platform::PromptKind::MessageBox) return std::nullopt;
            return platform::Answer::Id(IDOK);
        });
        ClickCaseMenu(CMenuList::kAutoFineTune);
    }
    const std::vector<int> placed = bracketed();
    ASSERT_GE(placed.size(), 20u);
    int moved = 0;
    for (int slot : placed) {
        EXPECT_FALSE(drawn(slot)) << "slot " << slot;
        if (!panel->GetCase().Arch()->GetTooth(slot)->GetMotionTransform()->GetMatrix()->IsIdentity()) ++moved;
    }
    EXPECT_GT(moved, 0) << "the hidden brackets levelled no tooth";
    panel->Render();
    ExpectShot("malvora-newer-case-fine-tuned");

    // The jaw buttons leave them hidden.
    ClickButton(toolbutton::kUpperJawOnly);
    ClickButton(toolbutton::kBothJaws);
    for (int slot : placed) EXPECT_FALSE(drawn(slot)) << "slot " << slot;

    // What an earlier build kept of them, made from the same brackets.
    const std::filesystem::path leftOver = user / "left-over-brackets";
    ASSERT_TRUE(brackets()->SaveFile(leftOver.string()));

    // Close keeps no file of them.
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        app->CloseMainWindow();
        app.reset();
        panel = nullptr;
    }
    EXPECT_FALSE(std::filesystem::exists(left));

    // Left in the working folder, such a file is neither read nor rewritten.
    std::filesystem::copy_file(leftOver, left);
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(left.string(), bytes));
    LaunchProgram();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(bracketed().empty());
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        app->CloseMainWindow();
        app.reset();
        panel = nullptr;
    }
    std::string after;
    ASSERT_TRUE(files::ReadFile(left.string(), after));
    EXPECT_TRUE(after == bytes) << "the left-over file was rewritten";
}

// The arch-form tool on the real dentition: the chart shown is the one of
// the jaw shown, whichever way the jaw or the arch was chosen.
TEST_F(MainWindowToolsTried, TheArchFormChartShownBelongsToTheJawShown) {
    StartProgram(false, true);
    if (HasFatalFailure()) return;
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ArchFormChartLibrary* charts = panel->CaseWindow().GetArchFormChartLibrary();
    ASSERT_NE(charts, nullptr);
    ClickButton(toolbutton::kStandardArch);
    ASSERT_TRUE(charts->IsShown());
    auto expectShown = [&](int jaw) {
        EXPECT_EQ(arch->IsUpperJawHidden(), jaw != 0);
        EXPECT_EQ(arch->IsLowerJawHidden(), jaw != 1);
        EXPECT_EQ(charts->GetChart(jaw)->GetVisibility() != 0, true);
        EXPECT_EQ(charts->GetChart(1 - jaw)->GetVisibility() != 0, false);
    };
    const struct {
        int button;
        int jaw;
    } choices[] = {{toolbutton::kArchFormLower, 1}, {toolbutton::kArchFormUpper, 0},
                   {toolbutton::kLowerJawOnly, 1}, {toolbutton::kUpperJawOnly, 0}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.button);
        ClickButton(choice.button);
        expectShown(choice.jaw);
        if (choice.button == toolbutton::kArchFormLower) ExpectShot("malvora-real-arch-form-lower");
    }
}

// The reference plane's turn and shift parts are never drawn: drawn, the
// ring lay over toolbar buttons and the arrows did nothing.
TEST_F(MainWindowToolsTried, TheArchFormToolDrawsNoPlaneButtonsOverTheScene) {
    StartProgram(false, true);
    if (HasFatalFailure()) return;
    ClickButton(toolbutton::kStandardArch);
    ASSERT_NE(panel->GetCase().GetOcclusalPlane(), nullptr);
    panel->Render();
    const QImage shown = Frame();
    for (OcclusalPlane* plane : {panel->GetCase().GetOcclusalPlane(),
                                 static_cast<OcclusalPlane*>(panel->GetCase().GetAndrewsPlane())})
        for (int jaw = 0; plane && jaw < 2; ++jaw)
            for (int part = 0; part < 4; ++part)
                if (vtkActor* button = plane->GetButtonPart(jaw, part)) button->SetVisibility(false);
    panel->Render();
    EXPECT_TRUE(Frame() == shown) << "the plane's buttons are drawn";
}
