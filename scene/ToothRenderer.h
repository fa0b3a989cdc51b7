// The renderer base of every 3-D panel: picking among one object's parts,
// display <-> world conversions with the viewport's own aspect ratio, the
// camera the panel gave it, and textures and helper meshes looked up by name
// in the panel's resource package.
//
// Display points are window pixels (origin lower left, y up) plus a depth
// from 0 (near) to 1 (far); world points are four values (w last).
#pragma once

#include <vtkNew.h>
#include <vtkOpenGLRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTimeStamp.h>

#include <string>

class CVtkDisplayPanel;
class ObbTreeHolder;
class ResFilesCollection;
class vtkAssembly;
class vtkCamera;
class vtkImageData;
class vtkPolyData;
class vtkPolyDataMethod;
class vtkProp;
class vtkPropPicker;

class ToothRenderer : public vtkOpenGLRenderer {
public:
    static ToothRenderer* New();
    vtkTypeMacro(ToothRenderer, vtkOpenGLRenderer);

    // Keeps the camera and makes it the active camera.
    void SetCamera(vtkCamera* camera);
    vtkCamera* GetCamera() const { return Camera; }

    // The panel's package; not owned.
    void SetResourcePackage(ResFilesCollection* package) { ResourcePackage = package; }
    ResFilesCollection* GetResourcePackage() const { return ResourcePackage; }
    void SetOwnerPanel(CVtkDisplayPanel* panel) { OwnerPanel = panel; }
    CVtkDisplayPanel* GetOwnerPanel() const { return OwnerPanel; }

    // New objects of the first image or mesh entry of exactly that name; null
    // when there is none or no package.
    vtkSmartPointer<vtkImageData> GetImageResource(const std::string& name);
    vtkSmartPointer<vtkPolyData> GetPolyDataResource(const std::string& name);

    vtkPolyDataMethod* GetProjectionObject() const { return ProjectionObject; }
    // Size of the whole render window (not the viewport); 0, 0 without one.
    void GetWindowSize(int out[2]);

    // The part of prop (its leaf actors) under the display point, or null.
    // Only the prop's parts take part: other props neither hide nor are found.
    vtkProp* PickProp(int x, int y, vtkProp* prop);

    void DisplayToWorld(double x, double y, double z, double out[4]);
    void WorldToDisplay(double x, double y, double z, double out[3]);
    // The world point of a display point at the depth of the camera's focal point.
    void DisplayToWorldAtFocus(int x, int y, double out[4]);

    int ProjectScreenPointOnSurface(int x, int y, double point[3], ObbTreeHolder* surface, bool keepLocal);
    // Along the camera's direction of projection.
    int ProjectPointAlongView(const double point[3], double out[3], ObbTreeHolder* surface, bool keepLocal);
    int ProjectPointAlongDirection(const double point[3], double out[3], ObbTreeHolder* surface,
                                   const double direction[3], bool keepLocal);

    void Render() override;
    // Translucent props are blended over the opaque scene in their order,
    // unsorted (no order-independent pass): the image actors draw their
    // translucent-pass pictures straight into the frame.
    void DeviceRenderTranslucentPolygonalGeometry(vtkFrameBufferObjectBase* fbo = nullptr) override;

protected:
    ToothRenderer();
    ~ToothRenderer() override;

private:
    ToothRenderer(const ToothRenderer&) = delete;
    void operator=(const ToothRenderer&) = delete;

    vtkNew<vtkPolyDataMethod> ProjectionObject;
    vtkNew<vtkPropPicker> Picker;
    vtkTimeStamp StaticMarkTime;  // the mappers' last look (Render)
    ResFilesCollection* ResourcePackage = nullptr;  // not owned
    CVtkDisplayPanel* OwnerPanel = nullptr;       // not owned
    vtkCamera* Camera = nullptr;                  // not owned
};
