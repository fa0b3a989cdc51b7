// The window's culling while a moved jaw's gum is still being built: the
// gum keeps its place in the drawn list untested and is finished by its own
// draw, and the picture is the one its finished mesh gives, in view and out
// of it.
#include "support/GumKindFixtures.h"

#include "gum/GumMapper.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkCullerCollection.h>
#include <vtkNew.h>
#include <vtkPropCollection.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<unsigned char> Pixels(vtkRenderWindow* window) {
    window->Render();
    vtkNew<vtkUnsignedCharArray> rgb;
    const int* size = window->GetSize();
    window->GetPixelData(0, 0, size[0] - 1, size[1] - 1, 0, rgb);
    return std::vector<unsigned char>(rgb->GetPointer(0), rgb->GetPointer(0) + rgb->GetNumberOfValues());
}

void Nudge(gumfixtures::GumOfKind& s, double step) {
    ToothActor* tooth = s.tooth(5);
    tooth->GetMotionTransform()->Translate(step, 0.0, 0.0, 0, step);
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
    const int slots[] = {5};
    s.surface->MarkTeethChanged(0, slots, 1);
}

// What the renderer's culler keeps of its visible props.
std::vector<vtkProp*> Culled(vtkRenderer* renderer) {
    std::vector<vtkProp*> props;
    vtkCollectionSimpleIterator it;
    vtkPropCollection* all = renderer->GetViewProps();
    all->InitTraversal(it);
    while (vtkProp* prop = all->GetNextProp(it))
        if (prop->GetVisibility()) props.push_back(prop);
    vtkCullerCollection* cullers = renderer->GetCullers();
    cullers->InitTraversal(it);
    int count = static_cast<int>(props.size()), initialized = 0;
    cullers->GetNextCuller(it)->Cull(renderer, props.data(), count, initialized);
    props.resize(count);
    return props;
}

}  // namespace

TEST(GumCulling, AGumStillBuildingIsDrawnInItsPlaceAndLooksAsWhenFinished) {
    // The window outlives the case, as the panel's does.
    vtkNew<vtkRenderWindow> window;
    window->SetSize(400, 300);
    window->SetMultiSamples(0);
    vtkNew<vtkRenderer> renderer;
    gumfixtures::GumOfKind s(gum::CreateGingivaSurfaceOfKind(0));
    ASSERT_NE(s.gum, nullptr);
    for (int slot = 0; slot < 40; ++slot)
        if (ToothActor* tooth = s.tooth(slot)) tooth->UpdatePropPose();
    renderer->AddViewProp(s.arch());
    s.surface->SetRenderer(renderer);
    window->AddRenderer(renderer);
    ASSERT_NE(gum::GumCuller::SafeDownCast(renderer->GetCullers()->GetItemAsObject(0)), nullptr);
    renderer->ResetCamera();
    vtkActor* upper = s.gum->GetJawActor(0);

    struct Case {
        const char* name;
        bool inView;
    };
    for (const Case& c : {Case{"in view", true}, Case{"out of view", false}}) {
        SCOPED_TRACE(c.name);
        vtkCamera* camera = renderer->GetActiveCamera();
        if (!c.inView) {
            // Looking away from the case, far beside it.
            double centre[3];
            camera->GetFocalPoint(centre);
            camera->SetPosition(centre[0] + 500.0, centre[1], centre[2]);
            camera->SetFocalPoint(centre[0] + 600.0, centre[1], centre[2]);
            camera->SetClippingRange(1.0, 200.0);
        }
        Nudge(s, 0.3);
        ASSERT_TRUE(s.gum->IsMeshBuildPending());
        // The culler leaves the building gum in its place, untested.
        const std::vector<vtkProp*> held = Culled(renderer);
        EXPECT_TRUE(s.gum->IsMeshBuildPending());
        EXPECT_NE(std::find(held.begin(), held.end(), upper), held.end());
        const std::vector<unsigned char> whileBuilding = Pixels(window);
        EXPECT_FALSE(s.gum->IsMeshBuildPending());
        // Finished, the gum is culled by its bounds as any prop.
        const std::vector<vtkProp*> tested = Culled(renderer);
        EXPECT_EQ(std::find(tested.begin(), tested.end(), upper) != tested.end(), c.inView);
        EXPECT_EQ(whileBuilding, Pixels(window));
    }
}
