// A 2-D picture shown as a flat quad in a 3-D renderer. The whole input is
// scaled into the display extent; near-black pixels are left out (a colour
// key), and the quad lies over whatever its renderer drew before it.
//
// Input: unsigned-char images, extent starting at 0 in x and y, one slice.
// Pass rule: with an odd component count and opacity 1 the picture draws in
// the opaque pass, otherwise in the translucent pass.
#pragma once

#include <vtkOpenGLActor.h>
#include <vtkSmartPointer.h>

class vtkImageData;

class vtkMyImageActor : public vtkOpenGLActor {
public:
    static vtkMyImageActor* New();
    vtkTypeMacro(vtkMyImageActor, vtkOpenGLActor);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    // Holds a reference to the input.
    virtual void SetInput(vtkImageData* input);
    virtual vtkImageData* GetInput();

    vtkSetMacro(Interpolate, int);
    vtkGetMacro(Interpolate, int);
    vtkBooleanMacro(Interpolate, int);
    vtkSetClampMacro(Opacity, double, 0.0, 1.0);
    vtkGetMacro(Opacity, double);

    // (-1, 0, ...) until set: then the input's whole extent (first slice).
    void SetDisplayExtent(const int extent[6]);
    void SetDisplayExtent(int minX, int maxX, int minY, int maxY, int minZ, int maxZ);
    void GetDisplayExtent(int extent[6]) const;
    const int* GetDisplayExtent() const { return DisplayExtent; }
    float* GetDisplayBounds();
    void GetDisplayBounds(float bounds[6]);
    int GetSliceNumber() const;
    int GetWholeZMin();
    int GetWholeZMax();

    // The display bounds carried through the actor's matrix.
    double* GetBounds() override;
    // The picture changes with the input's pixels too.
    vtkMTimeType GetRedrawMTime() override;
    using vtkOpenGLActor::GetBounds;

    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override;
    vtkTypeBool HasTranslucentPolygonalGeometry() override;
    vtkTypeBool HasOpaqueGeometry() override;

    // Draws the picture; nothing in this class.
    virtual void Render(vtkRenderer*) {}
    using vtkOpenGLActor::Render;

protected:
    vtkMyImageActor();
    ~vtkMyImageActor() override;

    // Fills the display extent from the whole extent when it is unset.
    void SetDefaultDisplayExtent();
    // True when the input holds unsigned-char scalars; reports otherwise.
    bool HasDrawableScalars(bool report);
    bool DrawsOpaque();

    int Interpolate = 1;
    double Opacity = 1.0;
    vtkSmartPointer<vtkImageData> Input;
    int DisplayExtent[6] = {-1, 0, 0, 0, 0, 0};
    float DisplayBounds[6] = {-1, 1, -1, 1, -1, 1};

private:
    vtkMyImageActor(const vtkMyImageActor&) = delete;
    void operator=(const vtkMyImageActor&) = delete;
};
