// A clickable in-scene tool: a normal and a second (pressed or highlighted)
// picture at one place in a renderer, an id the panels dispatch on, shown or
// hidden together, hit-tested by the normal picture's bounds.
#pragma once

#include <vtkNew.h>

#include <string>

class BitmapImageActor;
class vtkImageData;
class vtkRenderer;

class ImageButton {
public:
    ImageButton();
    virtual ~ImageButton();
    ImageButton(const ImageButton&) = delete;
    ImageButton& operator=(const ImageButton&) = delete;

    virtual void SetPosition(float x, float y, float z);

    // Both pictures, normal one first.
    void AddToRenderer(vtkRenderer* renderer);
    void RemoveFromRenderer();
    // index 0: normal picture, 1: second picture.
    void SetImage(int index, vtkImageData* image);
    void LoadImageFile(int index, const std::string& path);
    void SetId(int id);
    int GetId() const { return Id; }
    BitmapImageActor* GetActor(int index) const {
        return index == 0 ? Normal.Get() : index == 1 ? Second.Get() : nullptr;
    }
    void SetVisibility(unsigned char visible);
    int GetVisibility() const { return Visible; }
    // True: only the second picture shows; false: only the normal one.
    void ShowPressed(unsigned char pressed);
    // False while neither picture is visible; otherwise the normal picture's test.
    bool HitTest(float x, float y);

    void SetName(const std::string& name) { Name = name; }
    const std::string& GetName() const { return Name; }

private:
    vtkNew<BitmapImageActor> Normal;
    vtkNew<BitmapImageActor> Second;
    vtkRenderer* Renderer = nullptr;     // not owned
    int Id = 0;
    std::string Name;
    int Visible = 1;
};
