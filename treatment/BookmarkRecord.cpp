/*
 * Copies one jaw's tooth poses, extraction flags and whole-jaw motion out of an arch model, puts
 * them back, and turns them to and from a fixed byte block. Capture and Apply pick their slots by
 * the record's jaw, and Apply treats index 0 differently, so these must be set beforehand; neither
 * is part of the block. ToBytes writes the newest layout, while FromBytes accepts three.
 */
#include "treatment/BookmarkRecord.h"

#include "core/ByteIO.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "platform/text.h"

namespace {

ToothActor* PlantedTooth(DentalArchAssembly* arch, int slot) {
    PlantingTeethCollection* planted = arch->GetPlantingTeeth();
    return planted != nullptr ? planted->GetToothActor(slot) : nullptr;
}

JawAssembly* Jaw(DentalArchAssembly* arch, int jaw) { return jaw == 0 ? arch->UpperJaw : arch->LowerJaw; }

}  // namespace

BookmarkRecord::BookmarkRecord() {
    for (int i = 0; i < kTransforms; ++i) {
        transforms_[i] = vtkSmartPointer<MotionTransform>::New();
        // The raw pointers mirror the owned transforms for GetTransforms. The other methods copy
        // into these objects and never replace them, or the pointers would dangle.
        pointers_[i] = transforms_[i];
    }
}

void BookmarkRecord::SetName(const std::string& name) {
    // The note makes a round trip through the field, so that the text in memory already is what a
    // reload from file would give.
    char field[kNameSize];
    text::WriteGbkField(field, sizeof field, name);
    name_ = text::ReadGbkField(field, sizeof field);
}

void BookmarkRecord::Capture(DentalArchAssembly* arch, const std::string& note) {
    if (arch == nullptr) return;
    for (int slot = FirstSlot(arch_); slot <= LastSlot(arch_); ++slot) {
        // Cleared first, so that a slot without a tooth does not keep a flag from an earlier
        // capture.
        flags_[slot] = 0;
        ToothActor* planted = PlantedTooth(arch, slot);
        if (ToothActor* tooth = arch->GetTooth(slot)) {
            flags_[slot] = tooth->IsExtracted() ? 1 : 0;
            // An extracted tooth with a library tooth planted in its gap keeps the planted tooth's pose.
            ToothActor* source = flags_[slot] == 1 && planted != nullptr ? planted : tooth;
            transforms_[slot]->Copy(source->GetMotionTransform());
        } else if (planted != nullptr) {
            transforms_[slot]->Copy(planted->GetMotionTransform());
        }
    }
    if (JawAssembly* jaw = Jaw(arch, arch_)) GetJawTransform()->Copy(jaw->GetMotion());
    SetName(note);
}

void BookmarkRecord::Apply(DentalArchAssembly* arch) {
    if (arch == nullptr) return;
    if (JawAssembly* jaw = Jaw(arch, arch_)) {
        MotionTransform* motion = jaw->GetMotion();
        if (index_ == 0) {
            // The opening state: the jaw back where it was read; its recorded values stay.
            motion->Identity();
            motion->Update();
            motion->SetModified();
        } else {
            motion->Copy(GetJawTransform());
        }
    }
    for (int slot = FirstSlot(arch_); slot <= LastSlot(arch_); ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        ToothActor* planted = PlantedTooth(arch, slot);
        // Flag 0 restores the tooth itself; ApplySlot also takes back an extraction made since the
        // capture.
        if (tooth != nullptr && flags_[slot] == 0) {
            ApplySlot(arch, slot);
        } else if (tooth != nullptr && planted != nullptr) {
            // With an extracted tooth and a planted one in the slot, Capture saves the planted
            // tooth's pose, so the pose goes back to that one.
            planted->GetMotionTransform()->Copy(transforms_[slot]);
            planted->UpdatePropPose();
        } else if (tooth != nullptr) {
            tooth->GetMotionTransform()->Copy(transforms_[slot]);
            tooth->SetExtracted(true);
        } else if (planted != nullptr) {
            planted->GetMotionTransform()->Copy(transforms_[slot]);
            planted->UpdatePropPose();
            flags_[slot] = 0;
        }
    }
}

void BookmarkRecord::ApplySlot(DentalArchAssembly* arch, int slot) {
    ToothActor* tooth = arch != nullptr ? arch->GetTooth(slot) : nullptr;
    if (tooth == nullptr) return;
    tooth->GetMotionTransform()->Copy(transforms_[slot]);
    tooth->SetMoved(true);
    tooth->UpdatePropPose();
    tooth->SetExtracted(flags_[slot] == 1);
}

std::string BookmarkRecord::ToBytes() const {
    std::string bytes(kBlockSize, '\0');
    char* b = bytes.data();
    int offset = 0;
    // Each slot takes 88 + 1 bytes: slot 2 starts at 178 with its flag at 266. The jaw's transform
    // follows at 3560 and the note at 3648, ending at 3848.
    for (int slot = 0; slot < kSlots; ++slot) {
        transforms_[slot]->WriteBytes(b, offset);
        b[offset++] = static_cast<char>(flags_[slot]);
    }
    transforms_[kSlots]->WriteBytes(b, offset);
    text::WriteGbkField(b + offset, kNameSize, name_);
    return bytes;
}

bool BookmarkRecord::FromBytes(const char* buffer, std::size_t size, int blockLength) {
    if (blockLength != kBlockSize && blockLength != kBlockWithoutJaw && blockLength != kBlockLegacy) return false;
    if (buffer == nullptr || size < static_cast<std::size_t>(blockLength)) return false;
    // Read into fresh transforms so that a refused block leaves the record as it was.
    std::array<vtkSmartPointer<MotionTransform>, kTransforms> read;
    std::array<std::uint8_t, kFlags> flags{};
    for (auto& t : read) t = vtkSmartPointer<MotionTransform>::New();
    int offset = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        // The block length tells ReadBytes which transform layout to expect; with 19 floats a
        // block comes to 40 * (76 + 1) + 200 = 3280 bytes.
        if (!read[slot]->ReadBytes(buffer, size, offset, blockLength)) return false;
        if (!byteio::Fits(size, offset, 1)) return false;
        flags[slot] = buffer[offset++] == 1 ? 1 : 0;
    }
    // Blocks shorter than the newest layout carry no jaw transform: it stays identity.
    if (blockLength > kBlockWithoutJaw && !read[kSlots]->ReadBytes(buffer, size, offset, blockLength)) return false;
    if (!byteio::Fits(size, offset, kNameSize)) return false;
    // Copied rather than swapped because pointers_ refers to the existing objects. The jaw entry
    // is copied too, so an older block sets the jaw motion to identity instead of leaving the
    // former one.
    for (int i = 0; i < kTransforms; ++i) transforms_[i]->Copy(read[i]);
    flags_ = flags;
    name_ = text::ReadGbkField(buffer + offset, kNameSize);
    return true;
}
