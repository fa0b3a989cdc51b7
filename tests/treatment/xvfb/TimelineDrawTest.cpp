// The timeline drawn from the program's pictures: an upper plan of three
// nodes played to a middle step, a lower row of two nodes, the buttons.
#include "support/TreatmentFixtures.h"

#include "core/ResFilesCollection.h"
#include "scene/ImageButton.h"
#include "scene/ToothRenderer.h"
#include "scene/vtkMyTextActor.h"
#include "support/ImageBaseline.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/ITimelineHost.h"
#include "treatment/TreatmentDataManagerActors.h"
#include "treatment/TreatmentTimelineView.h"

#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <map>

namespace {

struct Host : ITimelineHost {
    // Keyed by button id and owning the records. The timeline receives plain pointers to them, so
    // the host has to outlive it; in the test it is declared first and therefore destroyed last.
    std::map<int, std::unique_ptr<BookmarkRecord>> bookmarks;
    void SetCurrentStep(int) override {}
    void RefreshArchDisplay(int) override {}
    void CommitToothChanges(int) override {}
    void EnableCameraInteraction(bool) override {}
    // The one callback that answers with anything: the others are empty, so what the test draws
    // comes from the timeline alone. An id that was never dropped gives null.
    const BookmarkRecord* GetBookmarkByButtonId(int id) override {
        auto it = bookmarks.find(id);
        return it == bookmarks.end() ? nullptr : it->second.get();
    }
};

TEST(TimelineDraw, PlansOfBothRows) {
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(std::string(MALVORA_PROGRAM_FOLDER) + "/res/toothres.tres"));
    DentalArchAssembly* arch = fixtures::SharedArch();

    vtkNew<vtkRenderWindow> window;
    window->SetSize(900, 320);
    // Smoothed edges differ between graphics drivers, which would disturb the comparison with the
    // stored picture.
    window->SetMultiSamples(0);
    vtkNew<ToothRenderer> overlay;
    overlay->SetResourcePackage(&package);
    overlay->SetBackground(0.93, 0.94, 0.95);
    window->AddRenderer(overlay);
    vtkCamera* camera = overlay->GetActiveCamera();
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(150, 20, 0);
    camera->SetPosition(150, 20, 100);
    // The parallel scale is half the view's height in world units: 160 over a window 320 pixels
    // high makes one unit one pixel. The view then spans x from -300 to 600 and y from -140 to
    // 180.
    camera->SetParallelScale(160);
    camera->SetClippingRange(1, 1000);

    Host host;
    TreatmentDataManagerActors timeline;
    timeline.SetHost(&host);
    TreatmentTimelineView view(&timeline, overlay);
    view.LoadImages();
    timeline.SetPosition(0, 90, 0);
    timeline.SetVisible(true, arch, true);
    // Drags a bookmark from its button into the blank frame of its row. Ids from 116 belong to the
    // lower row: 116 uses picture "bookmark1", while 101 uses "bookmark_1".
    auto drop = [&](int id, double mm) {
        auto b = std::make_unique<BookmarkRecord>();
        b->SetArch(id >= 116 ? 1 : 0);
        for (int slot = 1; slot <= 32; ++slot) b->GetTransforms()[slot]->Copy(fixtures::Pose(mm, 0, 0));
        // The record must be with the host before the button goes down, since the timeline is
        // handed only its id and picture.
        host.bookmarks[id] = std::move(b);
        TreatmentArchManager* row = timeline.GetArchManager(id >= 116 ? 1 : 0);
        const TimelineImage& blank = row->GetBlankFrame()->GetImage();
        TimelineImage thumb{id >= 116 ? "bookmark" + std::to_string(id - 115) : "bookmark_" + std::to_string(id - 100),
                            30, 30};
        ASSERT_TRUE(timeline.OnButtonDown(-900, -900, id, &thumb, arch));
        // The release point lies 3 units inside the blank frame's corner, so it falls within the
        // drop target wherever earlier drops have moved that frame.
        timeline.OnButtonUp(float(blank.XMin() + 3), float(blank.YMin() + 3));
        ASSERT_TRUE(timeline.IsPlanChanged());
        // Cleared after each drop so that the check above speaks for the next drop and not for
        // this one.
        timeline.ClearPlanChanged();
        timeline.RebuildSteps(arch);
    };
    drop(101, 0.0);
    drop(102, 1.5);
    drop(103, 2.4);
    drop(116, 0.0);
    drop(117, 1.2);
    timeline.GoToStep(arch, 3, -1);
    timeline.ShowStepNumber(3);
    view.Sync();

    EXPECT_GT(view.GetPictureCount(), 20);
    // The label counts from one, so step 3 reads as 4.
    EXPECT_EQ(std::string(view.GetStepLabel()->GetInput()), "     4");
    EXPECT_TRUE(testsupport::MatchesBaseline(window, "treatment-timeline"));

    // Step 0 highlights the first node only.
    timeline.GoToStep(arch, 0, -1);
    view.Sync();
    TreatmentNodeActor* first = timeline.GetArchManager(0)->GetFirstNode();
    EXPECT_TRUE(first->IsHighlighted());
    // The blank frame is linked into the same list behind the nodes, so the walk has to stop there
    // as well as at the end.
    for (auto* e = first->GetNext(); e != nullptr && e != timeline.GetArchManager(0)->GetBlankFrame(); e = e->GetNext())
        EXPECT_FALSE(e->IsHighlighted());

    // A node that takes another bookmark shows that bookmark's picture, not
    // the one drawn for it before.
    {
        auto other = std::make_unique<BookmarkRecord>();
        other->SetArch(0);
        for (int slot = 1; slot <= 32; ++slot) other->GetTransforms()[slot]->Copy(fixtures::Pose(3.1, 0, 0));
        TreatmentNodeActor* second = timeline.GetArchManager(0)->GetNodeAt(1);
        // Confirms the old picture was really built; otherwise the new name below would not show
        // that a picture had been exchanged.
        ASSERT_EQ(view.GetPicture(&second->GetThumbnail())->GetName(), "bookmark_2");
        // The node actor stays the same and only its contents change, so `second` is still good
        // afterwards. `other` lives only to the end of this block, and the node is given the
        // host's own record again before that.
        timeline.GetArchManager(0)->ReplaceNode(second, 104, TimelineImage{"bookmark_4", 30, 30}, *other);
        view.Sync();
        EXPECT_EQ(view.GetPicture(&second->GetThumbnail())->GetName(), "bookmark_4");
        // Back to the dropped bookmark, as the step arrangement left it.
        timeline.GetArchManager(0)->ReplaceNode(second, 102, TimelineImage{"bookmark_2", 30, 30},
                                                *host.bookmarks[102]);
        view.Sync();
        EXPECT_EQ(view.GetPicture(&second->GetThumbnail())->GetName(), "bookmark_2");
    }

    // Removing a node takes its pictures away.
    const int before = view.GetPictureCount();
    TreatmentNodeActor* last = timeline.GetArchManager(1)->GetNodeAt(1);
    // The node is found by a point 4 units inside its picture, and `last` is not used again once
    // it has been removed.
    timeline.RemoveNodeAt(float(last->GetImage().XMin() + 4), float(last->GetImage().YMin() + 4));
    timeline.RebuildSteps(arch);
    view.Sync();
    EXPECT_EQ(view.GetPictureCount(), before - 2);
    timeline.SetVisible(false, arch, false);
}

}  // namespace
