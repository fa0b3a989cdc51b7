// One attachment or bracket placed on a tooth: it draws its type's shape,
// stands on the crown where it was picked, carries its own frame there and
// moves over the surface or turns about the surface normal in small steps.
// Its collection creates, holds and releases it.
//
// The record of an attachment (121 bytes, little-endian, packed): int32 type,
// size class, tooth slot, attachment slot, surface cell, side index; a side
// flag byte; then position, first and second in-surface axis and normal, three
// doubles each. The standing point, frame and walks are derived again on read.
#pragma once

#include "treatment/BaseToothButton.h"

#include <memory>

class vtkAssembly;
class vtkPolyDataMapper;
class vtkRenderer;
class vtkTransform;

class ToothButtonActor : public BaseToothButton {
public:
    static ToothButtonActor* New();
    vtkTypeMacro(ToothButtonActor, BaseToothButton);

    static constexpr int kRecordSize = 121;
    // Each step of a slide handle, in millimetres.
    static constexpr double kSlideStep = 0.05;

    void SetType(int type) { Type = type; }
    int GetType() const { return Type; }
    void SetSizeClass(int size) { SizeClass = size; }
    int GetSizeClass() const { return SizeClass; }
    void SetToothSlot(int slot) { ToothSlot = slot; }
    int GetToothSlot() const { return ToothSlot; }
    void SetAttachmentSlot(int slot) { AttachmentSlot = slot; }
    int GetAttachmentSlot() const { return AttachmentSlot; }
    void SetSideIndex(int index) { SideIndex = index; }
    int GetSideIndex() const { return SideIndex; }
    void SetSideFlag(unsigned char flag) { SideFlag = flag; }
    unsigned char GetSideFlag() const { return SideFlag; }
    void SetUniformScale(float s) { SetScale(s, s, s); }

    void AddToAssembly(vtkAssembly* assembly);
    void RemoveFromAssembly(vtkAssembly* assembly);
    virtual void AddToRenderer(vtkRenderer* renderer);
    virtual void RemoveFromRenderer(vtkRenderer* renderer);
    // The mapper of the type; the colour becomes white.
    void SetMapper(vtkPolyDataMapper* mapper);

    // The placement on the tooth in the world: the type's shape turned about
    // its own Z by az, then Y by ay, then X by ax, and carried from the
    // attachment frame, whose origin stands offset below the standing point
    // along the frame's Z, into the world.
    void ComputeOrientation(float ax, float ay, float az, vtkTransform* out, float offset);
    // ComputeOrientation into the actor's user transform.
    void ApplyOrientation(float ax, float ay, float az, float offset);

    // On the crown triangle `cell` at point (mesh coordinates): the normal
    // is the triangle's; the first in-surface axis is the given axis, or
    // without one the frame-0 axis the surface keeps best (Y on a tie),
    // turned round on an upper tooth. False, nothing changed, for a cell off
    // the crown, a triangle without area or an axis along the normal.
    bool Place(const float point[3], int cell, ToothActor* tooth, const float* axis);

    // One step of handle 0-5 (see the collection's handles): a slide along a
    // walk or a turn, chosen by the handle and the collection's kind.
    void MoveByHandle(int handle, const float angles[3], float offset);
    // Slides the pick point `distance` along walk k. Nothing happens when the
    // walk ends first; a point within 0.01 of a walk point lands on it.
    void MoveAlongTrack(int track, double distance, const float angles[3], float offset);
    // Turns the walk axes by the angle (degrees) about the normal; 0 does nothing.
    void RotateAboutNormal(double angle, const float angles[3], float offset);

    int GetRecordSize() const { return kRecordSize; }
    std::unique_ptr<char[]> ToBytes() const;
    // Reads one record at offset (the caller checked that 121 bytes are there)
    // and advances it.
    void FromBytes(const char* buffer, int& offset);

protected:
    ToothButtonActor();
    ~ToothButtonActor() override;

private:
    ToothButtonActor(const ToothButtonActor&) = delete;
    void operator=(const ToothButtonActor&) = delete;

    // Normal and first in-surface axis from a crown cell: false for a cell
    // without a finite normal.
    bool AxesOnCell(int cell, const Vector3d& towards);

    int Type = 0;
    int SizeClass = 1;
    int ToothSlot = -1;
    int AttachmentSlot = -1;
    int SideIndex = 0;
    unsigned char SideFlag = 0;
};
