/*
 * Pairs two image actors that share a position and an id, and switches which of them shows. Clicks
 * are tested against the normal picture's bounds, cut to whole pixels, even while the second one
 * is showing. The button remembers the renderer it was added to so that it can take both actors
 * out again.
 */
#include "scene/ImageButton.h"

#include "scene/BitmapImageActor.h"

#include <vtkBMPReader.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkRenderer.h>

vtkStandardNewMacro(BitmapImageActor);

void BitmapImageActor::LoadBmpFile(const std::string& path) {
    vtkNew<vtkBMPReader> reader;
    reader->SetFileName(path.c_str());
    reader->Update();
    SetInput(reader->GetOutput());
}

bool BitmapImageActor::HitTest(float x, float y) {
    const double* b = GetBounds();
    const int xmin = static_cast<int>(static_cast<float>(b[0]));
    const int xmax = static_cast<int>(static_cast<float>(b[1]));
    const int ymin = static_cast<int>(static_cast<float>(b[2]));
    const int ymax = static_cast<int>(static_cast<float>(b[3]));
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    // The upper edges are excluded: with x bounds 10 to 42, pixels 10 to 41 hit and 42 does not,
    // so buttons that touch share no pixel.
    return xmin <= px && px < xmax && ymin <= py && py < ymax;
}

ImageButton::ImageButton() = default;

// Renderer is a plain pointer, so it must still be alive here unless RemoveFromRenderer was called
// before.
ImageButton::~ImageButton() { RemoveFromRenderer(); }

void ImageButton::SetPosition(float x, float y, float z) {
    Normal->SetPosition(x, y, z);
    Second->SetPosition(x, y, z);
}

void ImageButton::AddToRenderer(vtkRenderer* renderer) {
    if (!renderer) return;
    renderer->AddActor(Normal);
    renderer->AddActor(Second);
    Renderer = renderer;
}

void ImageButton::RemoveFromRenderer() {
    if (!Renderer) return;
    Renderer->RemoveActor(Normal);
    Renderer->RemoveActor(Second);
    Renderer = nullptr;
}

void ImageButton::SetImage(int index, vtkImageData* image) {
    // Any index but 0 and 1 gives a null actor and is ignored.
    if (BitmapImageActor* actor = GetActor(index)) actor->SetImage(image);
}

void ImageButton::LoadImageFile(int index, const std::string& path) {
    if (BitmapImageActor* actor = GetActor(index)) actor->LoadBmpFile(path);
}

void ImageButton::SetId(int id) {
    Id = id;
    Normal->SetButtonId(id);
    Second->SetButtonId(id);
}

void ImageButton::SetVisibility(unsigned char visible) {
    Normal->SetVisibility(visible);
    Second->SetVisibility(visible);
    Visible = visible;
}

// Visible keeps its value, so GetVisibility still reports the last SetVisibility; one picture
// shows afterwards even if both were hidden.
void ImageButton::ShowPressed(unsigned char pressed) {
    Second->SetVisibility(pressed ? 1 : 0);
    Normal->SetVisibility(pressed ? 0 : 1);
}

bool ImageButton::HitTest(float x, float y) {
    if (!Normal->GetVisibility() && !Second->GetVisibility()) return false;
    return Normal->HitTest(x, y);
}
