// VTK's OpenGL polydata mapper with one rule of its own: scalars are always
// coloured through the mapper's lookup table, never through a table the
// scalar array carries.
#pragma once

#include <vtkOpenGLPolyDataMapper.h>

class vtkMyOpenGLPolyDataMapper : public vtkOpenGLPolyDataMapper {
public:
    static vtkMyOpenGLPolyDataMapper* New();
    vtkTypeMacro(vtkMyOpenGLPolyDataMapper, vtkOpenGLPolyDataMapper);

    void Render(vtkRenderer* renderer, vtkActor* actor) override;
    void RenderPiece(vtkRenderer* renderer, vtkActor* actor) override;

    // The colour array (also kept as the mapper's), or null without scalars
    // or with scalar visibility off.
    vtkUnsignedCharArray* MapScalars(vtkDataSet* input, double alpha, int& cellFlag) override;
    using vtkOpenGLPolyDataMapper::MapScalars;

    // OpenGL guarantees this many clipping planes; more are reported and left out.
    static constexpr int kMaxClippingPlanes = 6;

protected:
    vtkMyOpenGLPolyDataMapper() = default;
    ~vtkMyOpenGLPolyDataMapper() override = default;

private:
    vtkMyOpenGLPolyDataMapper(const vtkMyOpenGLPolyDataMapper&) = delete;
    void operator=(const vtkMyOpenGLPolyDataMapper&) = delete;
};
