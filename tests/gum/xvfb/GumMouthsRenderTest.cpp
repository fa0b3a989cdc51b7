// The gum on mouths that stand otherwise than the kept ones (crowded teeth,
// leaning molars and incisors, wider and narrower arches, premolars taken
// out), on the sample and the real dentition, in the six views a clinician
// turns the arch through: front, back, either side, the upper jaw from below
// and the lower jaw from above. Every row holds the fit measures on the mesh
// it draws and leaves its picture to look at; four are kept as baselines.
#include "support/DentitionVariants.h"
#include "support/GumFit.h"
#include "support/GumCaseFixtures.h"
#include "support/GumKindFixtures.h"

#include "GumDrawing.h"
#include "support/ImageBaseline.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <vtkPNGWriter.h>
#include <vtkWindowToImageFilter.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

namespace {

using gumfixtures::GumCase;
using gumfixtures::GumKind;
using testsupport::DentitionVariant;
using testsupport::DentitionVariantName;

const DentitionVariantName kMouths[] = {
    {DentitionVariant::Crowded, "crowded"},
    {DentitionVariant::LastMolarsTippedMesially, "molars-mesial"},
    {DentitionVariant::LastMolarsTippedDistally, "molars-distal"},
    {DentitionVariant::WiderArch, "wider"},
    {DentitionVariant::NarrowerArch, "narrower"},
    {DentitionVariant::LowerIncisorsTippedForward, "incisors-forward"},
    {DentitionVariant::PremolarsMissing, "premolars-missing"},
    {DentitionVariant::CrowdedAndMolarsTipped, "crowded-molars"},
};

struct Dentition {
    GumCase which;
    const char* name;
};
const Dentition kDentitions[] = {{GumCase::Sample, "sample"}, {GumCase::Real, "real"}};

// Pictures compared with baselines as well: the crowded real dentition with
// leaning molars on both surfaces, and on the second surface the real last
// molars tipped forward and the crowded sample with leaning molars. Their
// back and side views show the second surface ending behind the last molars
// of both jaws in flat closing faces, which no measure reads.
const char* const kBaselineShots[] = {
    "gum-real-crowded-molars",
    "gum2-real-crowded-molars",
    "gum2-real-molars-mesial",
    "gum2-sample-crowded-molars",
};

using Row = std::tuple<GumKind, Dentition, DentitionVariantName>;
class GumMouthsRender : public ::testing::TestWithParam<Row> {};

TEST_P(GumMouthsRender, TheGumInSixViews) {
    const auto& [kind, dentition, mouth] = GetParam();
    const std::string name = std::string(kind.name) + "-" + dentition.name + "-" + mouth.name;
    const DentitionVariant v = mouth.variant;
    gumfixtures::GumCaseOfKind c(dentition.which, kind.kind, [v](ToothDataFile& file, std::string* error) {
        return testsupport::MakeDentitionVariant(file, v, 7u, error);
    });
    ASSERT_NE(c.gum, nullptr) << c.error;
    const gumdrawing::JawViews views = gumdrawing::ViewsOfTheJaws(c.arch(), c.gum->GetJawActor(0), c.gum->GetJawActor(1));
    const gumdrawing::View &both = views.both, &upper = views.upper, &lower = views.lower;

    // Square views: the arch fills their width.
    constexpr double kZoom = 1.25;
    // Top row: front, back, the patient's right; bottom row: the patient's
    // left, the upper jaw from below, the lower jaw from above.
    const double front[3] = {0, 1, 0}, back[3] = {0, -1, 0}, right[3] = {1, 0, 0}, left[3] = {-1, 0, 0};
    const double below[3] = {0, 0, -1}, above[3] = {0, 0, 1}, up[3] = {0, 0, 1}, forward[3] = {0, 1, 0};
    vtkNew<vtkRenderWindow> window;
    window->SetSize(1500, 1000);
    window->SetMultiSamples(0);
    gumdrawing::AddViewIn(window, both, {0.0, 0.5, 1.0 / 3, 1.0}, front, up, kZoom);
    gumdrawing::AddViewIn(window, both, {1.0 / 3, 0.5, 2.0 / 3, 1.0}, back, up, kZoom);
    gumdrawing::AddViewIn(window, both, {2.0 / 3, 0.5, 1.0, 1.0}, right, up, kZoom);
    gumdrawing::AddViewIn(window, both, {0.0, 0.0, 1.0 / 3, 0.5}, left, up, kZoom);
    gumdrawing::AddViewIn(window, upper, {1.0 / 3, 0.0, 2.0 / 3, 0.5}, below, forward, kZoom);
    gumdrawing::AddViewIn(window, lower, {2.0 / 3, 0.0, 1.0, 0.5}, above, forward, kZoom);
    window->Render();

    // What the picture shows holds the fit table's measures.
    const testsupport::GumFit fit =
        testsupport::MeasureGumFit(c.arch(), c.gumLines, c.gum->GetJawPolyData(0), c.gum->GetJawPolyData(1));
    EXPECT_TRUE(fit.HoldsEveryMeasure()) << name << ": " << fit.Describe();

    if (std::find(std::begin(kBaselineShots), std::end(kBaselineShots), name) != std::end(kBaselineShots)) {
        EXPECT_TRUE(testsupport::MatchesBaseline(window, name));
        return;
    }
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputConnection(grab->GetOutputPort());
    writer->SetFileName(testsupport::TestOutputFile(name + ".png").string().c_str());
    writer->Write();
}

INSTANTIATE_TEST_SUITE_P(Mouths, GumMouthsRender,
                         ::testing::Combine(::testing::ValuesIn(gumfixtures::kGumKinds),
                                            ::testing::ValuesIn(kDentitions), ::testing::ValuesIn(kMouths)),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name + "_" + std::get<2>(info.param).name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
