/*
 * Keeps a node button's two images on one stored position, links the buttons into a chain and
 * compares their poses with bookmarks. Changing the thumbnail ends in SetPosition, which places
 * both images again from px, py and pz.
 */
#include "treatment/TimelineItems.h"

#include "treatment/BookmarkRecord.h"

void TreatmentNodeActor::SetPosition(float x, float y, float z) {
    px = x;
    py = y;
    pz = z;
    image.x = x;
    image.y = y;
    image.z = z;
    const float shift = highlighted ? 0.0f : 3.0f;
    thumbnail.x = x + shift;
    thumbnail.y = y + shift;
    thumbnail.z = z;
}

bool TreatmentNodeActor::HitTest(float x, float y) const {
    return x >= image.XMin() && x <= image.XMax() && y >= image.YMin() && y <= image.YMax();
}

void TreatmentNodeActor::SetVisible(bool on) {
    image.visible = on;
    thumbnail.visible = on;
}

void TreatmentNodeActor::InsertBefore(TreatmentNodeActor* n) {
    if (prev == nullptr) {
        // n keeps any predecessor it already has.
        prev = n;
        n->next = this;
    } else {
        // The old predecessor is linked to n before prev is overwritten: P, this becomes P, n,
        // this.
        prev->next = n;
        n->prev = prev;
        n->next = this;
        prev = n;
    }
}

void TreatmentNodeActor::SetHighlighted(bool on) {
    highlighted = on;
    // The change is relative, so on and off must alternate; Unhighlight tests the flag first.
    const int grow = on ? 6 : -6;
    thumbnail.width += grow;
    thumbnail.height += grow;
    SetPosition(px, py, pz);
}

void TreatmentNodeActor::SetThumbnail(const TimelineImage& t) {
    const bool shown = thumbnail.visible;
    thumbnail = t;
    thumbnail.visible = shown;
    SetPosition(px, py, pz);
}

void TreatmentNodeActor::CapturePoses(const BookmarkRecord& record) {
    poses->Set(record.GetTransforms(), record.GetName(), record.GetFlags());
}

bool TreatmentNodeActor::MatchesBookmark(const BookmarkRecord& record) const {
    const int jaw = record.GetArch();
    for (int slot = PoseFirstSlot(jaw); slot <= PoseLastSlot(jaw); ++slot)
        if (!poses->GetTransform(slot)->IsSamePose(record.GetTransforms()[slot])) return false;
    return true;
}
