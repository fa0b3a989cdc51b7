// One bookmark of the case: the poses of all 40 tooth slots and of the jaw,
// the extraction flags and a name. This is the part the plans read; the
// bookmark bar and its file extend it.
#pragma once

#include "core/MotionTransform.h"

#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <string>

class BookmarkRecord {
public:
    static constexpr int kTransforms = 41;  // 40 tooth slots, then the jaw
    static constexpr int kFlags = 40;

    BookmarkRecord() {
        for (int i = 0; i < kTransforms; ++i) {
            transforms_[i] = vtkSmartPointer<MotionTransform>::New();
            pointers_[i] = transforms_[i];
        }
    }
    virtual ~BookmarkRecord() = default;
    BookmarkRecord(const BookmarkRecord&) = delete;
    BookmarkRecord& operator=(const BookmarkRecord&) = delete;

    // 0 upper, 1 lower.
    int GetArch() const { return arch_; }
    void SetArch(int arch) { arch_ = arch; }
    MotionTransform* const* GetTransforms() const { return pointers_.data(); }
    std::uint8_t* GetFlags() { return flags_.data(); }
    const std::uint8_t* GetFlags() const { return flags_.data(); }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    int arch_ = 0;
    std::array<vtkSmartPointer<MotionTransform>, kTransforms> transforms_;
    std::array<MotionTransform*, kTransforms> pointers_{};
    std::array<std::uint8_t, kFlags> flags_{};
    std::string name_;
};
