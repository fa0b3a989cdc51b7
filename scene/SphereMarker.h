// A grey ball marking a point in the scene (a tooth's rotation centre, a
// jaw's reference point). Owned by its creator together with the renderer it
// was added to; the destructor takes the ball out of that renderer.
#pragma once

#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

#include <cstddef>

class vtkActor;
class vtkRenderer;

class SphereMarker {
public:
    SphereMarker() = default;
    virtual ~SphereMarker();

    // Builds the ball (10 x 10 facets) of the given radius.
    void Create(float radius);
    void AddToRenderer(vtkRenderer* renderer);
    void SetVisible(bool visible);
    int IsVisible() const;
    void SetPosition(Vector3f position);
    // Moves the ball to the jaw's reference point; a null jaw changes nothing.
    template <class Jaw>
    void PlaceAtJaw(Jaw* jaw) {
        if (jaw != nullptr) SetPosition(jaw->GetReferencePoint());
    }
    void PlaceAtJaw(std::nullptr_t) {}
    void SetColor(float r, float g, float b);

    vtkActor* GetActor() const;

private:
    SphereMarker(const SphereMarker&) = delete;
    SphereMarker& operator=(const SphereMarker&) = delete;

    void Release();

    vtkSmartPointer<vtkActor> actor_;
    vtkRenderer* renderer_ = nullptr;  // not owned
};
