// The ball of a crown axis point. It leaves out its draw while a larger ball
// of the same sphere stands on the same spot: every axis point not yet
// placed waits at the origin inside the others, where only the outermost can
// be seen or picked.
#pragma once

#include "core/VtkTypeUnderBaseName.h"

#include <vtkOpenGLActor.h>

#include <vector>

class AxisPointMarkerActor : public vtkOpenGLActor {
public:
    static AxisPointMarkerActor* New();
    // Shown as the plain actor it draws like.
    vtkTypeMacroUnderBaseName(AxisPointMarkerActor, vtkOpenGLActor);

    // The balls that may stand around this one (borrowed; their owner
    // empties the list before they go).
    void SetOuterMarkers(std::vector<vtkActor*> outer) { OuterMarkers = std::move(outer); }
    // A shown, opaque ball of the same sphere, at least as large, with the
    // same pose, hides this one whole: the sphere is centred on the origin
    // the scale works about.
    bool IsEnclosed();

    int RenderOpaqueGeometry(vtkViewport* viewport) override;

protected:
    AxisPointMarkerActor() = default;
    ~AxisPointMarkerActor() override = default;

private:
    AxisPointMarkerActor(const AxisPointMarkerActor&) = delete;
    void operator=(const AxisPointMarkerActor&) = delete;

    std::vector<vtkActor*> OuterMarkers;
};
