/*
 * Holds one node's poses and moves them between a live arch, other pose sets and byte records. The
 * transforms are created once and from then on only their contents change, which keeps the raw
 * pointers from GetTransforms valid for the object's lifetime. Both readers check every stored
 * pose before they write the first one, so a refused record leaves the set as it was.
 */
#include "treatment/TreatmentNodePoses.h"

#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"

#include <vtkMatrix4x4.h>

#include <cmath>
#include <cstring>

TreatmentNodePoses::TreatmentNodePoses() {
    for (int i = 0; i < kSlots; ++i) {
        transforms[i] = vtkSmartPointer<MotionTransform>::New();
        // The raw pointers mirror the smart ones because callers take a plain pointer array.
        // Replacing a transform object would require updating both.
        transformPtrs[i] = transforms[i];
    }
}

void TreatmentNodePoses::Set(MotionTransform* const source[kSlots], const std::string& text,
                             const std::uint8_t sourceFlags[kSlots]) {
    for (int i = 0; i < kSlots; ++i) {
        if (source != nullptr && source[i] != nullptr) transforms[i]->Copy(source[i]);
        if (sourceFlags != nullptr) flags[i] = sourceFlags[i];
    }
    // Cutting at the first NUL and at 199 characters keeps the note equal to what a written record
    // gives back.
    note = text.substr(0, std::min(text.find('\0'), std::size_t(kNoteSize - 1)));
}

void TreatmentNodePoses::CopyFrom(const TreatmentNodePoses& other) {
    Set(other.GetTransforms(), other.note, other.flags.data());
}

void TreatmentNodePoses::CaptureFromArch(const DentalArchAssembly* arch, int jaw) {
    for (int slot = PoseFirstSlot(jaw); slot <= PoseLastSlot(jaw); ++slot) {
        ToothActor* tooth = arch != nullptr ? arch->GetTooth(slot) : nullptr;
        // A slot without a tooth is reset, so no pose from an earlier capture survives. The flags
        // are not captured.
        if (tooth != nullptr)
            transforms[slot]->Copy(tooth->GetMotionTransform());
        else
            transforms[slot]->Reset();
    }
}

void TreatmentNodePoses::ApplyToArch(DentalArchAssembly* arch, int jaw) const {
    if (arch == nullptr) return;
    for (int slot = PoseFirstSlot(jaw); slot <= PoseLastSlot(jaw); ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (tooth == nullptr) continue;
        tooth->GetMotionTransform()->Copy(transforms[slot]);
        tooth->SetMoved(true);
        tooth->SetExtracted(flags[slot] != 0);
        // Comes last, after the new transform and the extraction flag are in place.
        tooth->UpdatePropPose();
    }
}

std::vector<char> TreatmentNodePoses::Serialize() const {
    std::vector<char> bytes(kRecordSize, 0);
    int offset = 0;
    for (int i = 0; i < kSlots; ++i) {
        // WriteBytes moves offset past the pose, which puts the flag byte directly behind it.
        transforms[i]->WriteBytes(bytes.data(), offset);
        bytes[offset++] = flags[i] != 0 ? 1 : 0;
    }
    // The buffer starts zeroed and at most 199 bytes are copied, so the note field ends in a NUL.
    std::memcpy(bytes.data() + offset, note.data(), std::min(note.size(), std::size_t(kNoteSize - 1)));
    return bytes;
}

bool TreatmentNodePoses::ReadVersion1Record(const char* blob, std::size_t size, bool first) {
    if (blob == nullptr || size < std::size_t(kVersion1Slots) * kVersion1SlotSize) return false;
    constexpr int kPoseSize = 76;  // 19 float32, as the 3280-byte records hold them
    // Both poses of every slot, whichever one is taken: a pose the plan reader
    // would refuse must not reach a plan file.
    for (int slot = 0; slot < kVersion1Slots; ++slot)
        for (int pose = 0; pose < 2; ++pose)
            if (!MotionTransform::IsSoundStored(blob + slot * kVersion1SlotSize + pose * kPoseSize,
                                                MotionTransform::kLegacyRecordLength))
                return false;
    for (int slot = 0; slot < kVersion1Slots; ++slot) {
        int offset = slot * kVersion1SlotSize;
        // The two reads follow blob order, as the first one moves offset on to the second pose.
        // Slot 39 merely takes the unwanted pose; capturing from and applying to an arch stop at
        // slot 34.
        transforms[first ? slot : kSlots - 1]->ReadBytes(blob, offset, MotionTransform::kLegacyRecordLength);
        transforms[first ? kSlots - 1 : slot]->ReadBytes(blob, offset, MotionTransform::kLegacyRecordLength);
        flags[slot] = 0;
    }
    flags[kSlots - 1] = 0;
    return true;
}

bool TreatmentNodePoses::Deserialize(const char* buffer, std::size_t size, int recordLength) {
    if (buffer == nullptr) return false;
    if (recordLength != kRecordSize && recordLength != MotionTransform::kLegacyRecordLength) return false;
    if (size < std::size_t(recordLength)) return false;
    const int stored = MotionTransform::StoredSize(recordLength);
    for (int i = 0; i < kSlots; ++i)
        if (!MotionTransform::IsSoundStored(buffer + i * (stored + 1), recordLength)) return false;
    int offset = 0;
    for (int i = 0; i < kSlots; ++i) {
        transforms[i]->ReadBytes(buffer, offset, recordLength);
        flags[i] = buffer[offset++] != 0 ? 1 : 0;
    }
    const char* text = buffer + offset;
    // The bounded length keeps the read inside the field even when no NUL ends it.
    note.assign(text, strnlen(text, kNoteSize - 1));
    return true;
}
