// The drawing of the treatment timeline in the overlay renderer: every row
// item, button, tip and the drag image as image buttons with the resource
// pictures of their names, the step number as a text actor and the stage
// mark as the "阶段" mesh, each put where the timeline keeps it.
#pragma once

#include "scene/ImageButton.h"

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

class ToothRenderer;
class TreatmentDataManagerActors;
struct TimelineImage;
class vtkActor;
class vtkImageData;
class vtkMyTextActor;

class TreatmentTimelineView {
public:
    static constexpr int kButtons = 13;

    TreatmentTimelineView(TreatmentDataManagerActors* timeline, ToothRenderer* renderer);
    virtual ~TreatmentTimelineView();
    TreatmentTimelineView(const TreatmentTimelineView&) = delete;
    TreatmentTimelineView& operator=(const TreatmentTimelineView&) = delete;

    // Gives the timeline its images' sizes, loads its images and puts the
    // buttons into the renderer.
    void LoadImages();
    // A picture that is not in the resource package (a bookmark button's),
    // found by name from now on.
    void RegisterPicture(const std::string& name, vtkImageData* image);
    // Puts every picture where the timeline keeps it; pictures of removed
    // nodes go.
    void Sync();
    vtkMyTextActor* GetStepLabel() const { return stepLabel; }
    vtkActor* GetStageMark() const { return stageMark; }
    int GetPictureCount() const { return int(pictures.size()); }
    // The drawn picture of a row item, tip or the drag image (null when none).
    ImageButton* GetPicture(const void* key) const {
        auto it = pictures.find(key);
        return it == pictures.end() ? nullptr : it->second.get();
    }
    // The timeline's buttons with their ids (0: not used), for hit tests.
    ImageButton* GetButtons() { return buttons.data(); }

private:
    // The picture of one item; a second picture (selected step frames).
    void Show(const void* key, const TimelineImage& image, const TimelineImage* second = nullptr,
              bool secondShown = false);
    vtkSmartPointer<vtkImageData> Picture(const std::string& name);

    TreatmentDataManagerActors* timeline;  // not owned
    ToothRenderer* renderer;               // not owned
    std::map<const void*, std::unique_ptr<ImageButton>> pictures;
    std::set<const void*> seen;
    std::array<ImageButton, kButtons> buttons;
    std::map<std::string, vtkSmartPointer<vtkImageData>> registered;
    vtkNew<vtkMyTextActor> stepLabel;
    vtkNew<vtkActor> stageMark;
};
