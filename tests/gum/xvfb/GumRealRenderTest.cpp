// The real dentition with its gum of either kind, as a clinician looks at it:
// both jaws from the front, the upper jaw from below (the palate), the lower
// jaw from above (the floor of the mouth). The same for the dentition with
// ragged opened borders and for the dentition mirrored left to right.
#include "support/DentitionVariants.h"
#include "support/GumCaseFixtures.h"
#include "support/GumKindFixtures.h"

#include "GumDrawing.h"
#include "support/ImageBaseline.h"

#include <gtest/gtest.h>

#include <vtkRendererCollection.h>

#include <optional>
#include <string>
#include <tuple>

namespace {

using gumfixtures::GumKind;
using testsupport::DentitionVariant;

struct Dentition {
    std::optional<DentitionVariant> variant;  // none: as kept
    const char* name;                         // in the pictures' names
};
const Dentition kDentitions[] = {{std::nullopt, "real"},
                                 {DentitionVariant::RaggedBorder, "real-ragged"},
                                 {DentitionVariant::Mirrored, "real-mirrored"}};

class GumRealRender : public ::testing::TestWithParam<std::tuple<GumKind, Dentition>> {};

// One view of 600 x 450 pixels in the window, in place of what it showed.
vtkRenderWindow* DrawView(vtkRenderWindow* window, const gumdrawing::View& view, const double eye[3],
                          const double up[3]) {
    window->GetRenderers()->RemoveAllItems();
    gumdrawing::AddView(window, view, 0.0, 1.0, eye, up);
    window->Render();
    return window;
}

// Each view against its baseline: the gum meets every crown, the palate and
// the floor of the mouth are smooth, the ends round off behind the last
// molars.
TEST_P(GumRealRender, TheGumOfTheRealCaseFromTheFrontAndFromEachBitingSide) {
    const auto& [kind, dentition] = GetParam();
    const std::string name = std::string(kind.name) + "-" + dentition.name;
    gumfixtures::RemakeCrowns remake;
    if (dentition.variant) {
        const DentitionVariant v = *dentition.variant;
        remake = [v](ToothDataFile& file, std::string* error) {
            return testsupport::MakeDentitionVariant(file, v, 7u, error);
        };
    }
    gumfixtures::GumCaseOfKind c(gumfixtures::GumCase::Real, kind.kind, remake);
    ASSERT_NE(c.gum, nullptr) << c.error;
    const gumdrawing::JawViews views = gumdrawing::ViewsOfTheJaws(c.arch(), c.gum->GetJawActor(0), c.gum->GetJawActor(1));
    const gumdrawing::View &both = views.both, &upper = views.upper, &lower = views.lower;
    const double front[3] = {0, 1, 0}, below[3] = {0, 0, -1}, above[3] = {0, 0, 1};
    const double up[3] = {0, 0, 1}, forward[3] = {0, 1, 0};
    vtkNew<vtkRenderWindow> window;
    window->SetSize(600, 450);
    window->SetMultiSamples(0);
    EXPECT_TRUE(testsupport::MatchesBaseline(DrawView(window, both, front, up), name + "-front"));
    EXPECT_TRUE(testsupport::MatchesBaseline(DrawView(window, upper, below, forward), name + "-upper-occlusal"));
    EXPECT_TRUE(testsupport::MatchesBaseline(DrawView(window, lower, above, forward), name + "-lower-occlusal"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GumRealRender,
                         ::testing::Combine(::testing::ValuesIn(gumfixtures::kGumKinds), ::testing::ValuesIn(kDentitions)),
                         [](const ::testing::TestParamInfo<std::tuple<GumKind, Dentition>>& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
