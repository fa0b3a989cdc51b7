// Tooth roots: one actor per root, drawn with its tooth and moved with it,
// and the assembly holding the roots of all 40 slots with the case's root
// file "Working Folder\toothroot(<case>).tr".
#pragma once

#include "core/ObbTreeHolder.h"
#include "core/VectorTypes.h"

#include <vtkAssembly.h>
#include <vtkNew.h>
#include <vtkOpenGLActor.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>
#include <vector>

class DentalArchAssembly;
class IArchCase;
class IToothGumLines;
class NurbsCurve;
class ToothActor;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkRenderer;

class ToothRoot : public vtkOpenGLActor, public ObbTreeHolder {
public:
    static constexpr int kMaxConstructionPoints = 100;
    static constexpr int kSectionCount = 6;

    static ToothRoot* New();
    vtkTypeMacro(ToothRoot, vtkOpenGLActor);

    void SetTooth(ToothActor* tooth) { Tooth = tooth; }
    ToothActor* GetTooth() const { return Tooth; }
    void SetGumLineInfo(IToothGumLines* gumLines) { GumLines = gumLines; }
    vtkPolyData* GetMesh() const { return Mesh; }
    // Point normals (feature angle 70) into the root's own mesh, and the
    // picking tree over it.
    void SetMesh(vtkPolyData* mesh);
    void CopyMeshFrom(ToothRoot* other);
    // The file's mesh as read, without normals or picking tree; a file that
    // cannot be read leaves an empty mesh.
    void LoadStl(const std::string& path);
    // Follows the tooth (a live copy of its world transform), or without a
    // tooth the motion of its jaw (slot 16 and below upper, else lower).
    void UpdateTransform(int slot, DentalArchAssembly* arch);
    void SetVisible(bool visible) {
        if (visible)
            VisibilityOn();
        else
            VisibilityOff();
    }
    // 48 + 12 x (points + triangles + lines): the mesh blob and its padding.
    int GetBlobSize() const;
    // A new mesh: float copies of the points and the polygons, untransformed.
    vtkSmartPointer<vtkPolyData> CopyMesh() const;
    // The root surface from the tooth's gum-line records down to a ring
    // around the pose frame's Z axis; nothing happens without a tooth, gum
    // lines or usable records.
    void BuildFromGumLine();
    // The same root from the tooth's gum-line polyline (mesh coordinates),
    // and again from the ring section 0 of the last build passes through.
    // Neither carries directions across the border: the inner ring lies
    // 0.3 towards the pose frame's Z axis.
    void BuildFromGumLinePolyData();
    void BuildFromSectionControlPoints();
    void ReleaseParts();
    void AddToRenderer(vtkRenderer* renderer);
    // The bound tooth's world transform; without a tooth the root's own
    // placement.
    void CopyWorldTransform(vtkTransform* target) override;

    // What the last build measured, in pose-frame coordinates.
    int GetPointCount() const { return PointCount; }
    const Vector3d& GetConstructionPoint(int i) const { return ConstructionPoints[i]; }
    NurbsCurve* GetSection(int i) const { return Sections[i].get(); }
    Vector3d PositiveYPoint{0.0, 0.0, 0.0};
    Vector3d NegativeYPoint{0.0, 0.0, 0.0};
    Vector3d LowestPoint{0.0, 0.0, 0.0};

    // The sample step over a gum line of `total` points, and the depth added
    // below the gum line's lowest point for a crown of height h.
    static int SampleStep(int total) { return total / 80 + 1; }
    static double ApexMargin(double crownHeight);

protected:
    ToothRoot();
    ~ToothRoot() override;

private:
    ToothRoot(const ToothRoot&) = delete;
    // Sections 0 and 1 from a ring of gum-line points, then FinishRoot.
    void BuildFromRing(std::vector<Vector3d> ring);
    // Sections 0 and 1 made: the rings down to the apex, the skin and cap.
    void FinishRoot();
    void operator=(const ToothRoot&) = delete;

    int PointCount = 0;
    IToothGumLines* GumLines = nullptr;  // not owned
    ToothActor* Tooth = nullptr;         // not owned
    std::unique_ptr<NurbsCurve> Sections[kSectionCount];
    vtkRenderer* Renderer = nullptr;  // not owned
    vtkNew<vtkPolyDataMapper> Mapper;
    vtkNew<vtkPolyData> Mesh;
    Vector3d ConstructionPoints[kMaxConstructionPoints];
};

class ToothRootAssembly : public vtkAssembly {
public:
    static constexpr int kSlotCount = 40;
    static constexpr int kHeaderSize = 2520;

    static ToothRootAssembly* New();
    vtkTypeMacro(ToothRootAssembly, vtkAssembly);

    // The case number, the arch model and the case folder come from it.
    void SetCase(IArchCase* openCase) { Case = openCase; }
    bool HasRoot(int slot) const { return ValidSlot(slot) && HasRoots[slot]; }
    void SetHasRoot(int slot, bool has) {
        if (ValidSlot(slot)) HasRoots[slot] = has;
    }
    // The root object of a slot (made for every slot); null outside 0-39.
    ToothRoot* GetRoot(int slot) const { return ValidSlot(slot) ? Roots[slot].Get() : nullptr; }

    // "<case folder>\Working Folder\toothroot(<case number>).tr".
    std::string RootFilePath(const std::string& caseFolder) const;
    // Reads the root file; a missing, short or damaged file loads no root.
    void Load(const std::string& caseFolder);
    // Mode 0: each root moved with its tooth's own and its jaw's motion;
    // mode 1: each root as now shown, in its tooth's mesh coordinates. False
    // with *error when the file could not be written.
    bool Save(int mode, std::string* error = nullptr);
    // The bytes Save writes; empty (with *error) when there is no panel, arch
    // model or case number.
    std::vector<char> Encode(int mode, std::string* error = nullptr);
    // Root meshes "<folder>\<slot>.stl" for slots 1-39, kept in the jaw-bone
    // placement of their jaw.
    void ImportFromFolder();
    void ImportFromFolder(const std::string& folder);
    // The arch model's clone copies the roots itself.
    void CopyFrom(ToothRootAssembly*) {}

    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    std::string CaseNumber;
    vtkNew<ToothRoot> Roots[kSlotCount];
    bool HasRoots[kSlotCount] = {};

protected:
    ToothRootAssembly();
    ~ToothRootAssembly() override;

private:
    ToothRootAssembly(const ToothRootAssembly&) = delete;
    void operator=(const ToothRootAssembly&) = delete;

    // The roots a root file's bytes hold; false (no root changed) when a size
    // or blob does not fit the bytes.
    bool Decode(const char* data, std::size_t size);

    IArchCase* Case = nullptr;  // not owned
};
