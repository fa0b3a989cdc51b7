// The drawing of the treatment timeline in the overlay renderer: every row
// item, button, tip and the drag image as image buttons with the resource
// pictures of their names, the step number as a text actor and the stage
// mark as the "阶段" mesh, each put where the timeline keeps it.
#pragma once

#include <vtkNew.h>

#include <map>
#include <memory>
#include <set>

class ImageButton;
class ToothRenderer;
class TreatmentDataManagerActors;
struct TimelineImage;
class vtkActor;
class vtkMyTextActor;

class TreatmentTimelineView {
public:
    TreatmentTimelineView(TreatmentDataManagerActors* timeline, ToothRenderer* renderer);
    virtual ~TreatmentTimelineView();
    TreatmentTimelineView(const TreatmentTimelineView&) = delete;
    TreatmentTimelineView& operator=(const TreatmentTimelineView&) = delete;

    // Gives the timeline its images' sizes and loads its images.
    void LoadImages();
    // Puts every picture where the timeline keeps it; pictures of removed
    // nodes go.
    void Sync();
    vtkMyTextActor* GetStepLabel() const { return stepLabel; }
    vtkActor* GetStageMark() const { return stageMark; }
    int GetPictureCount() const { return int(pictures.size()); }

private:
    // The picture of one item; a second picture (selected step frames).
    void Show(const void* key, const TimelineImage& image, const TimelineImage* second = nullptr,
              bool secondShown = false);

    TreatmentDataManagerActors* timeline;  // not owned
    ToothRenderer* renderer;               // not owned
    std::map<const void*, std::unique_ptr<ImageButton>> pictures;
    std::set<const void*> seen;
    vtkNew<vtkMyTextActor> stepLabel;
    vtkNew<vtkActor> stageMark;
};
