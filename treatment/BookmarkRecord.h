// One bookmark: a saved pose of one jaw. It keeps the motion of every tooth
// slot (0-39), which teeth were extracted, the motion of the jaw as a whole
// and a short note. Capture and apply touch only the record's own jaw.
#pragma once

#include "core/MotionTransform.h"

#include <vtkSmartPointer.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class DentalArchAssembly;

class BookmarkRecord {
public:
    static constexpr int kSlots = 40;
    static constexpr int kTransforms = kSlots + 1;  // the slots, then the jaw
    static constexpr int kFlags = kSlots;
    static constexpr int kNameSize = 200;
    // The three record-block layouts a bookmark file may hold.
    static constexpr int kBlockSize = kTransforms * MotionTransform::kByteSize + 240;  // 3848
    static constexpr int kBlockWithoutJaw = kSlots * (MotionTransform::kByteSize + 1) + kNameSize;  // 3760
    static constexpr int kBlockLegacy = MotionTransform::kLegacyRecordLength;  // 3280: 19-float transforms

    BookmarkRecord();
    virtual ~BookmarkRecord() = default;
    BookmarkRecord(const BookmarkRecord&) = delete;
    BookmarkRecord& operator=(const BookmarkRecord&) = delete;

    // The teeth of the record's jaw as they stand now, and the note.
    void Capture(DentalArchAssembly* arch, const std::string& note);
    // Moves the teeth of the record's jaw to the record.
    void Apply(DentalArchAssembly* arch);
    // One slot holding a tooth: its motion and extraction state from the record.
    void ApplySlot(DentalArchAssembly* arch, int slot);

    static int GetByteSize() { return kBlockSize; }
    // The record block as a file holds it (kBlockSize bytes).
    std::string ToBytes() const;
    // From a block of any of the three layouts, chosen by blockLength. False,
    // with the record unchanged, for another length or fewer than blockLength
    // bytes in the buffer.
    bool FromBytes(const char* buffer, std::size_t size, int blockLength);

    // The note, UTF-8 in memory; it is kept to what the 200-byte GBK field
    // holds (199 bytes and the NUL).
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    static int GetNameSize() { return kNameSize; }

    // 0 upper, 1 lower.
    int GetArch() const { return arch_; }
    void SetArch(int arch) { arch_ = arch; }
    // 0 the opening state, 1-14 a user bookmark.
    int GetIndex() const { return index_; }
    void SetIndex(int index) { index_ = index; }

    // 41 transforms: slots 0-39, then the jaw's.
    MotionTransform* const* GetTransforms() const { return pointers_.data(); }
    MotionTransform* GetJawTransform() const { return pointers_[kSlots]; }
    std::uint8_t* GetFlags() { return flags_.data(); }
    const std::uint8_t* GetFlags() const { return flags_.data(); }
    int GetFlag(int slot) const { return slot >= 0 && slot < kFlags ? flags_[slot] : 0; }

    // The slots capture and apply cover: 0-16 upper, 17-34 lower.
    static int FirstSlot(int jaw) { return jaw == 0 ? 0 : 17; }
    static int LastSlot(int jaw) { return jaw == 0 ? 16 : 34; }

private:
    std::array<vtkSmartPointer<MotionTransform>, kTransforms> transforms_;
    std::array<MotionTransform*, kTransforms> pointers_{};
    std::array<std::uint8_t, kFlags> flags_{};
    std::string name_;
    int arch_ = 0;
    int index_ = 0;
};
