// The pieces of a plan row: the node buttons (which are also the links of the
// node chain and own their pose sets) and the small step frames. Their images
// are held here as sizes, so that the row's layout and hit tests work on
// numbers; the drawing shows the named images at these places.
#pragma once

#include "treatment/TreatmentNodePoses.h"

#include <memory>
#include <string>

class BookmarkRecord;

// An image placed at a point: bounds are [x, x + width] by [y, y + height].
struct TimelineImage {
    std::string name;
    int width = 0;
    int height = 0;
    float x = 0, y = 0, z = 0;
    bool visible = false;
    double XMin() const { return x; }
    double XMax() const { return double(x) + width; }
    double YMin() const { return y; }
    double YMax() const { return double(y) + height; }
};

class TreatmentNodeActor {
public:
    TreatmentNodeActor() : poses(std::make_unique<TreatmentNodePoses>()) {}
    virtual ~TreatmentNodeActor() = default;
    TreatmentNodeActor(const TreatmentNodeActor&) = delete;
    TreatmentNodeActor& operator=(const TreatmentNodeActor&) = delete;

    virtual void SetPosition(float x, float y, float z);
    // Image 0 (the frame) hit by a point.
    bool HitTest(float x, float y) const;
    void SetVisible(bool on);
    bool IsVisible() const { return image.visible; }

    // n becomes this element's predecessor.
    void InsertBefore(TreatmentNodeActor* n);
    TreatmentNodeActor* GetPrev() const { return prev; }
    void SetPrev(TreatmentNodeActor* p) { prev = p; }
    TreatmentNodeActor* GetNext() const { return next; }
    void SetNext(TreatmentNodeActor* n) { next = n; }

    // The thumbnail grows by 6 both ways and sits on the frame's corner.
    void SetHighlighted(bool on);
    void Unhighlight() {
        if (highlighted) SetHighlighted(false);
    }
    bool IsHighlighted() const { return highlighted; }

    void CapturePoses(const BookmarkRecord& record);
    bool MatchesBookmark(const BookmarkRecord& record) const;
    TreatmentNodePoses* GetPoses() const { return poses.get(); }

    void SetImage(const TimelineImage& i) { image = i; }
    const TimelineImage& GetImage() const { return image; }
    void SetThumbnail(const TimelineImage& t);
    const TimelineImage& GetThumbnail() const { return thumbnail; }
    void SetId(int i) { id = i; }
    int GetId() const { return id; }
    void SetStepIndex(int s) { stepIndex = s; }
    int GetStepIndex() const { return stepIndex; }

private:
    TimelineImage image;      // image 0: the frame
    TimelineImage thumbnail;  // image 1
    int id = -1;
    bool highlighted = false;
    TreatmentNodeActor* prev = nullptr;
    TreatmentNodeActor* next = nullptr;
    std::unique_ptr<TreatmentNodePoses> poses;
    float px = 0, py = 0, pz = 0;
    int stepIndex = 0;
};

class TreatmentStageActor {
public:
    virtual ~TreatmentStageActor() = default;
    void SetPosition(float x, float y, float z) {
        normal.x = selectedImage.x = x;
        normal.y = selectedImage.y = y;
        normal.z = selectedImage.z = z;
    }
    // Selected: image 1 shown, image 0 hidden; else the other way round.
    void SetSelected(bool on) {
        selectedImage.visible = on;
        normal.visible = !on;
    }
    bool IsSelected() const { return selectedImage.visible; }
    void Hide() { normal.visible = selectedImage.visible = false; }
    bool IsShown() const { return normal.visible || selectedImage.visible; }
    void SetInUse(bool on) { inUse = on; }
    bool IsInUse() const { return inUse; }
    void SetStepIndex(int s) { stepIndex = s; }
    int GetStepIndex() const { return stepIndex; }
    void SetId(int i) { id = i; }
    int GetId() const { return id; }

    TimelineImage normal;         // image 0
    TimelineImage selectedImage;  // image 1

private:
    bool inUse = false;
    int stepIndex = 0;
    int id = 0;
};
