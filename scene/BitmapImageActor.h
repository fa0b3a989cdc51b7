// The picture of an image button: an image actor that knows the id of the
// button owning it, loads BMP files and hit-tests points of its renderer's
// world plane against its bounds.
#pragma once

#include "scene/vtkMyOpenGLImageActor.h"

#include <string>

class BitmapImageActor : public vtkMyOpenGLImageActor {
public:
    static BitmapImageActor* New();
    vtkTypeMacro(BitmapImageActor, vtkMyOpenGLImageActor);

    void SetImage(vtkImageData* image) { SetInput(image); }
    void LoadBmpFile(const std::string& path);
    void SetButtonId(int id) { ButtonId = id; }
    int GetButtonId() const { return ButtonId; }
    // Inside when xmin <= x < xmax and ymin <= y < ymax, every value
    // truncated towards zero first.
    bool HitTest(float x, float y);

protected:
    BitmapImageActor() = default;
    ~BitmapImageActor() override = default;

private:
    BitmapImageActor(const BitmapImageActor&) = delete;
    void operator=(const BitmapImageActor&) = delete;

    int ButtonId = 0;
};
