// The jaw bones of a case (maxilla and mandible) from its
// "Working Folder\JawBone": meshes placed by the arch model's jaw-bone
// placements, shown as bone-coloured actors that follow their jaw's motion,
// and the hinge axis the whole-jaw turns use.
#pragma once

#include "core/ObbTreeHolder.h"
#include "core/VectorTypes.h"

#include <vtkNew.h>
#include <vtkOpenGLActor.h>

#include <string>

class IArchCase;
class vtkPolyData;
class vtkPolyDataMapper;

// A jaw-bone mesh in the scene; it can be picked like a tooth.
class JawBoneActor : public vtkOpenGLActor, public ObbTreeHolder {
public:
    static JawBoneActor* New();
    vtkTypeMacro(JawBoneActor, vtkOpenGLActor);

    // The actor's user transform (the jaw's motion).
    void CopyWorldTransform(vtkTransform* target) override;

protected:
    JawBoneActor() = default;
    ~JawBoneActor() override;

private:
    JawBoneActor(const JawBoneActor&) = delete;
    void operator=(const JawBoneActor&) = delete;
};

class JawBone {
public:
    JawBone();
    virtual ~JawBone();
    JawBone(const JawBone&) = delete;
    JawBone& operator=(const JawBone&) = delete;

    // Keeps the panel and copies its case folder.
    void SetOwner(IArchCase* panel);
    // upper.stl and lower.stl; a missing file leaves that jaw's mesh empty.
    void LoadMeshes();
    // LinkingAxis.txt: two points on the hinge axis. A missing or short file,
    // or two equal points, leaves no axis (a zero direction).
    void LoadLinkingAxis();
    Vector3d GetAxisDirection() const { return AxisDirection; }
    // The centre carried through the lower jaw-bone placement as it is now.
    Vector3d GetAxisCenter() const;
    bool HasAxis() const { return AxisValid; }
    // Jaw 0 upper, else lower.
    JawBoneActor* GetActor(int jaw) const { return jaw == 0 ? Actors[0].Get() : Actors[1].Get(); }
    bool HasMesh(int jaw) const { return jaw == 0 ? HasUpper : HasLower; }
    vtkPolyData* GetMesh(int jaw) const { return jaw == 0 ? Meshes[0].Get() : Meshes[1].Get(); }

private:
    std::string BonePath(const char* name) const;

    IArchCase* Case = nullptr;  // not owned
    std::string CaseFolder;
    vtkNew<vtkPolyData> Meshes[2];
    vtkNew<JawBoneActor> Actors[2];
    vtkNew<vtkPolyDataMapper> Mappers[2];
    bool HasUpper = false;
    bool HasLower = false;
    Vector3d AxisPoint1{0.0, 0.0, 0.0};
    Vector3d AxisPoint2{0.0, 0.0, 0.0};
    Vector3d AxisDirection{0.0, 0.0, 0.0};
    Vector3d AxisCenter{0.0, 0.0, 0.0};
    bool AxisValid = false;
};
