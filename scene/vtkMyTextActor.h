// The 2-D text actor of every text drawn over a 3-D view. It places one text
// at a point of its viewport (AlignmentPoint picks the point of the box from
// Position to Position2) or, in scaled mode, fits the font size to that box.
// It draws through an OverlayTextMapper; its text property starts with the
// Latin face file and reaches the mapper at the first render after the
// property changed.
#pragma once

#include <vtkActor2D.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

class vtkTextMapper;
class vtkTextProperty;

class vtkMyTextActor : public vtkActor2D {
public:
    static vtkMyTextActor* New();
    vtkTypeMacro(vtkMyTextActor, vtkActor2D);
    void PrintSelf(ostream& os, vtkIndent indent) override;

    void ShallowCopy(vtkProp* prop) override;

    void SetMapper(vtkTextMapper* mapper);
    // Only text mappers are taken; any other mapper is reported and refused.
    void SetMapper(vtkMapper2D* mapper) override;

    // UTF-8 (or GBK) text; a line feed separates lines.
    void SetInput(const char* text);
    const char* GetInput();

    vtkSetVector2Macro(MinimumSize, int);
    vtkGetVector2Macro(MinimumSize, int);
    vtkSetMacro(MaximumLineHeight, float);
    vtkGetMacro(MaximumLineHeight, float);
    vtkSetMacro(ScaledText, int);
    vtkGetMacro(ScaledText, int);
    vtkBooleanMacro(ScaledText, int);
    vtkSetClampMacro(AlignmentPoint, int, 0, 8);
    vtkGetMacro(AlignmentPoint, int);

    virtual void SetTextProperty(vtkTextProperty* property);
    virtual vtkTextProperty* GetTextProperty();

    // Where the mapper draws: the anchor computed by the opaque pass.
    vtkCoordinate* GetActualPositionCoordinate() override { return AdjustedPositionCoordinate; }

    int RenderOpaqueGeometry(vtkViewport* viewport) override;
    int RenderTranslucentPolygonalGeometry(vtkViewport*) override { return 0; }
    int RenderOverlay(vtkViewport* viewport) override;
    void ReleaseGraphicsResources(vtkWindow* window) override;

protected:
    vtkMyTextActor();
    ~vtkMyTextActor() override;

    int MinimumSize[2] = {10, 10};
    float MaximumLineHeight = 1.0f;
    int ScaledText = 0;
    int AlignmentPoint = 0;
    vtkNew<vtkCoordinate> AdjustedPositionCoordinate;
    vtkSmartPointer<vtkTextProperty> TextProperty;
    vtkTimeStamp BuildTime;
    int LastSize[2] = {0, 0};
    int LastOrigin[2] = {0, 0};

private:
    vtkMyTextActor(const vtkMyTextActor&) = delete;
    void operator=(const vtkMyTextActor&) = delete;

    // Viewport pixels to the normalized anchor.
    void StoreAnchor(vtkViewport* viewport, double u, double v);
};
