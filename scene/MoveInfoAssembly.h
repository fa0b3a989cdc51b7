// The read-out of how far the selected tooth has moved, at the left edge of
// the working panel's view: its label, the translations along its three axes
// in two columns by direction, the rotation angles, tip and torque. Fixed
// captions come from two label meshes.
#pragma once

#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include <string>

class IMoveReadoutTooth;
class vtkActor;
class vtkAssembly;
class vtkMyTextActor;
class vtkRenderer;

class MoveInfoAssembly {
public:
    static constexpr int kValueTexts = 23;
    static constexpr int kLabelTexts = 6;
    static constexpr int kTexts = kValueTexts + kLabelTexts;

    MoveInfoAssembly();
    virtual ~MoveInfoAssembly();
    MoveInfoAssembly(const MoveInfoAssembly&) = delete;
    MoveInfoAssembly& operator=(const MoveInfoAssembly&) = delete;

    void Build();
    // Keeps the renderer (the overlay's), whose package gives the meshes.
    void AddToRenderer(vtkRenderer* renderer);
    void BuildMeshes();
    void SetPosition(float x, float y, float z);
    // Value texts 0-19 and the captions.
    void SetVisible(bool visible);
    void SetOverjetOverbite(float overjet, float overbite);
    void ShowToothMove(IMoveReadoutTooth* tooth);
    // notation 1 ("国际标准"): the number itself; 2 ("区域设定"): letters
    // (A8 ... A1, B1 ... B8, D8 ... D1, C1 ... C8); 3, which no setting
    // chooses: two digits (18 ... 11, 21 ... 28, 38 ... 31, 41 ... 48).
    static std::string ToothLabel(const std::string& number, int notation);
    void SetNumbering(int notation) { Numbering = notation; }
    int GetNumbering() const { return Numbering; }

    // Text i: 0-22 value texts, 23-28 label texts.
    vtkMyTextActor* GetText(int i) const;
    vtkAssembly* GetAssembly() const { return Assembly; }
    vtkActor* GetLabelMesh(int i) const { return LabelMeshes[i]; }

private:
    vtkNew<vtkAssembly> Assembly;
    float Translation[3] = {0, 0, 0};
    float Rotation[3] = {0, 0, 0};
    float Overjet = 10000;
    float Overbite = 10000;
    vtkRenderer* Renderer = nullptr;
    vtkSmartPointer<vtkMyTextActor> Values[kValueTexts];
    vtkSmartPointer<vtkMyTextActor> Labels[kLabelTexts];
    vtkActor* LabelMeshes[2] = {};  // kept alive by the assembly
    int Numbering = 2;
};
