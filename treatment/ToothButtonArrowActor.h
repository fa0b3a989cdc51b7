// An attachment that shows its own frame instead of its shape: three arrows
// from the point it stands on, red along frame X, green along Y and blue
// along Z (the surface normal), for checking how a placement turned out.
#pragma once

#include "treatment/ToothButtonActor.h"

#include <vtkSmartPointer.h>

class ArrowActor;

class ToothButtonArrowActor : public ToothButtonActor {
public:
    static ToothButtonArrowActor* New();
    vtkTypeMacro(ToothButtonArrowActor, ToothButtonActor);

    // The three arrows go to the renderer, the attachment itself does not.
    void AddToRenderer(vtkRenderer* renderer) override;
    void RemoveFromRenderer(vtkRenderer* renderer) override;
    // New arrows (the old ones, if any, are let go).
    void CreateArrows();
    // The arrows onto the standing point and the frame axes, carried into
    // the world by the tooth's pose when the attachment has a tooth.
    void UpdateArrows();
    // Arrow 0 red (X), 1 green (Y), 2 blue (Z); null before CreateArrows.
    ArrowActor* GetArrow(int i) const { return i >= 0 && i < 3 ? arrows[i].Get() : nullptr; }

protected:
    ToothButtonArrowActor();
    ~ToothButtonArrowActor() override;

private:
    ToothButtonArrowActor(const ToothButtonArrowActor&) = delete;
    void operator=(const ToothButtonArrowActor&) = delete;

    vtkSmartPointer<ArrowActor> arrows[3];
};
