/*
 * Copies the timeline's state onto the screen: the timeline decides places, names and visibility,
 * and Sync reads them again on every pass and moves the drawn objects to match. Row items, tips
 * and the drag image get an image button when first met, kept in a map under the item's address.
 * Show makes or updates one and notes its key as seen, and Sync then drops those not seen in the
 * pass. The fixed buttons live in an array that LoadImages fills, so LoadImages belongs before the
 * first Sync.
 */
#include "treatment/TreatmentTimelineView.h"

#include "scene/BitmapImageActor.h"
#include "scene/ImageButton.h"
#include "scene/ToothRenderer.h"
#include "scene/vtkMyTextActor.h"
#include "treatment/TreatmentDataManagerActors.h"

#include <vtkActor.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkTextProperty.h>

namespace {

// Width and height of a named picture, or the fallbacks.
void SizeOf(ToothRenderer* renderer, const char* name, int* w, int* h) {
    if (vtkSmartPointer<vtkImageData> image = renderer->GetImageResource(name)) {
        int dims[3];
        image->GetDimensions(dims);
        *w = dims[0];
        *h = dims[1];
    }
}

}  // namespace

TreatmentTimelineView::TreatmentTimelineView(TreatmentDataManagerActors* t, ToothRenderer* r)
    : timeline(t), renderer(r) {}

TreatmentTimelineView::~TreatmentTimelineView() {
    // The renderer is not owned and must still exist here: what was added to it is taken out
    // before the members holding it are destroyed.
    for (auto& [key, button] : pictures) button->RemoveFromRenderer();
    for (ImageButton& b : buttons) b.RemoveFromRenderer();
    if (renderer != nullptr) {
        renderer->RemoveActor2D(stepLabel);
        renderer->RemoveActor(stageMark);
    }
}

void TreatmentTimelineView::LoadImages() {
    // These sizes stand when a picture is missing, since SizeOf then leaves them untouched.
    int fw = 10, fh = 14, bw = 38, bh = 38;
    SizeOf(renderer, "TreatmentStepBmp", &fw, &fh);
    SizeOf(renderer, "treatmentblank", &bw, &bh);
    timeline->LoadImages(fw, fh, bw, bh);
    for (int i = 0; i < kButtons; ++i) {
        const TimelineButton& b = timeline->GetButtons()[i];
        ImageButton& button = buttons[i];
        // An entry with id 0 is unused: it gets no picture, name or id, and Sync keeps it hidden.
        if (b.id != 0) {
            if (vtkSmartPointer<vtkImageData> picture = Picture(b.image.name)) button.SetImage(0, picture);
            button.SetName(b.image.name);
            button.SetId(b.id);
            // Each button's picture at its own scale: "Adjust steps" and
            // "Spacing" stand 110 apart and are drawn 99 wide.
            button.GetActor(0)->SetScale(b.scale, b.scale, b.scale);
        }
        button.SetVisibility(0);
    }
    stepLabel->SetInput("");
    stepLabel->GetTextProperty()->SetColor(0, 0, 0);
    stepLabel->SetVisibility(0);
    renderer->AddActor2D(stepLabel);
    // Without the mesh the mark has no mapper and draws nothing, but it can still be placed and
    // switched like the rest.
    if (vtkSmartPointer<vtkPolyData> mesh = renderer->GetPolyDataResource("阶段")) {
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(mesh);
        stageMark->SetMapper(mapper);
    }
    stageMark->GetProperty()->SetColor(0, 0.125, 0.25);
    stageMark->SetScale(1.4, 1.4, 1.4);
    stageMark->SetVisibility(0);
    renderer->AddActor(stageMark);
    // The buttons are drawn over the stage mark.
    for (ImageButton& button : buttons) button.AddToRenderer(renderer);
}

// A registered picture wins over a resource of the same name. A button already drawn under that
// name keeps its picture, because Show compares names, not images.
void TreatmentTimelineView::RegisterPicture(const std::string& name, vtkImageData* image) {
    if (!name.empty() && image != nullptr) registered[name] = image;
}

vtkSmartPointer<vtkImageData> TreatmentTimelineView::Picture(const std::string& name) {
    auto it = registered.find(name);
    if (it != registered.end()) return it->second;
    return renderer->GetImageResource(name);
}

void TreatmentTimelineView::Show(const void* key, const TimelineImage& image, const TimelineImage* second,
                                 bool secondShown) {
    // Marking the key first protects its entry from the removal at the end of Sync.
    seen.insert(key);
    auto& button = pictures[key];
    // A new item may take the place of a removed one: a changed picture is
    // made again rather than the old one shown.
    if (button && button->GetName() != image.name) {
        button->RemoveFromRenderer();
        button.reset();
    }
    if (!button) {
        button = std::make_unique<ImageButton>();
        for (int index = 0; index < (second != nullptr ? 2 : 1); ++index) {
            const TimelineImage& im = index == 0 ? image : *second;
            if (vtkSmartPointer<vtkImageData> picture = Picture(im.name)) button->SetImage(index, picture);
        }
        button->SetName(image.name);
        button->AddToRenderer(renderer);
    }
    button->SetPosition(image.x, image.y, image.z);
    // The second picture shows the item even when the first is hidden, and it wins when both are
    // on: first off and second on gives picture 1, first on and second off gives picture 0.
    const bool shown = image.visible || (second != nullptr && secondShown);
    button->SetVisibility(shown ? 1 : 0);
    if (shown) button->ShowPressed(second != nullptr && secondShown ? 1 : 0);
}

void TreatmentTimelineView::Sync() {
    seen.clear();
    for (int r = 0; r < 2; ++r) {
        TreatmentArchManager* row = timeline->GetArchManager(r);
        Show(row->GetArchLabel(), row->GetArchLabel()->GetImage());
        for (auto& frame : row->GetStageActors())
            Show(frame.get(), frame->normal, &frame->selectedImage, frame->selectedImage.visible);
        for (TreatmentNodeActor* e = row->GetFirstNode(); e != nullptr; e = e->GetNext()) {
            Show(e, e->GetImage());
            // The blank frame can stand in the node list but gets no thumbnail.
            if (e == row->GetBlankFrame()) continue;
            Show(&e->GetThumbnail(), e->GetThumbnail());
            // A highlighted node's thumbnail grows by 6 both ways onto its corner.
            BitmapImageActor* thumb = pictures[&e->GetThumbnail()]->GetActor(0);
            // A thumbnail whose picture was not found has no input and is left alone.
            if (vtkImageData* input = thumb->GetInput()) {
                int ext[6];
                input->GetExtent(ext);
                // Setting 0 matters as much as 6, as it shrinks a node that lost its highlight. An
                // extent of 0 to 37 becomes 0 to 43 when highlighted, 44 pixels instead of 38.
                const int grow = e->IsHighlighted() ? 6 : 0;
                thumb->SetDisplayExtent(ext[0], ext[1] + grow, ext[2], ext[3] + grow, 0, 0);
            }
        }
        // With no nodes the walk above shows nothing, so the blank frame is drawn here on its own.
        if (row->GetFirstNode() == nullptr) Show(row->GetBlankFrame(), row->GetBlankFrame()->GetImage());
    }
    for (int i = 0; i < kButtons; ++i) {
        const TimelineButton& b = timeline->GetButtons()[i];
        buttons[i].SetPosition(b.image.x, b.image.y, b.image.z);
        const bool shown = b.id != 0 && b.image.visible;
        buttons[i].SetVisibility(shown ? 1 : 0);
        if (shown) buttons[i].ShowPressed(0);
    }
    for (int i = 0; i < 3; ++i) {
        const TimelineButton& tip = timeline->GetTip(i);
        Show(&tip, tip.image);
        pictures[&tip]->GetActor(0)->SetScale(tip.scale, tip.scale, tip.scale);
    }
    // Outside a drag the image goes unseen, so the loop below removes its button and the next drag
    // makes a new one.
    if (timeline->IsDragging()) Show(&timeline->GetDragImage(), timeline->GetDragImage());
    // Pictures of nodes removed since the last pass.
    for (auto it = pictures.begin(); it != pictures.end();) {
        // The key may point to a node that is already gone, so it is compared as an address and
        // not followed.
        if (seen.count(it->first) == 0) {
            it->second->RemoveFromRenderer();
            it = pictures.erase(it);
        } else {
            ++it;
        }
    }
    stepLabel->SetInput(timeline->GetStepText().c_str());
    stepLabel->SetVisibility(timeline->IsStepLabelShown() ? 1 : 0);
    // The label's font is as tall as 20 world units appear on screen.
    const TimelineRect bounds = timeline->GetBounds();
    // With left and bottom both 0, the label's point is (100, 15) and the stage mark stands at
    // (160, -32).
    const double X = bounds.left + 100, Y = bounds.bottom + 110;
    double top[3], bottom[3];
    renderer->WorldToDisplay(X, Y - 95, 0, top);
    renderer->WorldToDisplay(X, Y - 115, 0, bottom);
    stepLabel->GetTextProperty()->SetFontSize(static_cast<int>(top[1] - bottom[1]));
    // The label is placed in display pixels and the mark in world units, so a change of view needs
    // another Sync to bring the label's place and size back in line.
    stepLabel->SetPosition(top[0], top[1]);
    stageMark->SetPosition(X + 60, Y - 142, 0);
    stageMark->SetVisibility(timeline->IsStageMarkShown() ? 1 : 0);
}
