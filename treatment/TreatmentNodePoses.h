// The pose set of one plan node: the motion-recording transform and the
// extraction flag of every tooth slot, and a note (a dropped node gets the
// bookmark's name).
#pragma once

#include "core/MotionTransform.h"

#include <vtkSmartPointer.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DentalArchAssembly;

class TreatmentNodePoses {
public:
    static constexpr int kSlots = 40;
    static constexpr int kNoteSize = 200;
    static constexpr int kRecordSize = kSlots * (MotionTransform::kByteSize + 1) + kNoteSize;  // 3760

    TreatmentNodePoses();
    virtual ~TreatmentNodePoses() = default;
    TreatmentNodePoses(const TreatmentNodePoses&) = delete;
    TreatmentNodePoses& operator=(const TreatmentNodePoses&) = delete;

    // Null transforms are skipped; the note is cut to the 200-byte field.
    void Set(MotionTransform* const transforms[kSlots], const std::string& note, const std::uint8_t flags[kSlots]);
    void CopyFrom(const TreatmentNodePoses& other);

    MotionTransform* const* GetTransforms() const { return transformPtrs.data(); }
    MotionTransform* GetTransform(int slot) const { return transforms[slot]; }
    const std::string& GetNote() const { return note; }
    const std::uint8_t* GetFlags() const { return flags.data(); }

    void CaptureFromArch(const DentalArchAssembly* arch, int jaw);
    void ApplyToArch(DentalArchAssembly* arch, int jaw) const;

    int GetRecordSize() const { return kRecordSize; }
    std::vector<char> Serialize() const;
    // A node record of `recordLength` bytes (3760, or 3280 with 19 values a
    // transform). False, and nothing changed, when the buffer is shorter
    // than the record, the length is neither, or a pose is none a tooth can
    // take (MotionTransform::IsSoundStored).
    bool Deserialize(const char* buffer, std::size_t size, int recordLength);
    // A node blob of the system's first version: for slots 0-38 two poses
    // of 19 values (the second pose of a node is the first of the next) and
    // a byte skipped. With `first` the first pose goes into the slot and the
    // second into slot 39, else the other way round; every flag becomes 0.
    // False, and nothing changed, when the blob is shorter than 39 slots or
    // holds a pose no tooth can take (MotionTransform::IsSoundStored).
    static constexpr int kVersion1Slots = 39;
    static constexpr int kVersion1SlotSize = 153;
    bool ReadVersion1Record(const char* blob, std::size_t size, bool first);

private:
    std::array<vtkSmartPointer<MotionTransform>, kSlots> transforms;
    std::array<MotionTransform*, kSlots> transformPtrs{};
    std::array<std::uint8_t, kSlots> flags{};
    std::string note;
};

// The slots a pose set covers for a jaw: 0-16 upper, 17-34 lower.
inline int PoseFirstSlot(int jaw) { return jaw == 0 ? 0 : 17; }
inline int PoseLastSlot(int jaw) { return jaw == 0 ? 16 : 34; }
