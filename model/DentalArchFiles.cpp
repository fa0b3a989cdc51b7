// The arch data file ("bufferdata.dat"), the coordinate files of
// "CoorInfo" and the jaw-bone matrix file of a case's working folder.
#include "model/DentalArchAssembly.h"

#include "collision/CollArchType.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "collision/CollidableArchPair.h"
#include "collision/CollidableMesh.h"
#include "core/ByteIO.h"
#include "core/CheckedValue.h"
#include "core/ToothLocalFrame.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkTransform.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Current form: "." and the mode at 0, case name at 5, presence at 15, the
// 40 tooth block sizes at 56, the mouth and jaw block sizes at 216.
struct ArchHeaderLayout {
    int headerSize;
    int presence;
    int toothSizes;
    int blockSizes;
};
constexpr ArchHeaderLayout kCurrentLayout{228, 15, 56, 216};
// Older form (first byte not "."): no mode, no case name.
constexpr ArchHeaderLayout kOlderLayout{224, 10, 52, 212};

constexpr int kFrameBytes = ToothLocalFrame::kByteSize;
constexpr int kReservedBytes = 76;
constexpr int kCentreBytes = 12;
constexpr int kToothTailBytes = kFrameBytes + kReservedBytes + kCentreBytes;

std::int32_t IntAt(const std::string& bytes, int at) {
    int pos = at;
    return byteio::GetInt(bytes.data(), pos);
}

std::string InFolder(const std::string& folder, const char* name) { return files::JoinPath(folder, name); }

// The jaw frames at `jawFrames` and the frame and rotation centre at the end
// of every tooth block that the model takes: a frame that is not usable or a
// centre that is no point of a case would become a NaN or lost pose.
bool SoundArchFrames(const DentalArchAssembly& arch, const std::string& bytes, int jawFrames,
                     const std::int64_t* toothStart, const std::int32_t* toothSize) {
    const std::size_t size = bytes.size();
    if ((arch.UpperJaw && !ToothLocalFrame::IsSoundRecord(bytes.data(), size, jawFrames)) ||
        (arch.LowerJaw && !ToothLocalFrame::IsSoundRecord(bytes.data(), size, jawFrames + kFrameBytes)))
        return false;
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
        if (toothSize[slot] == 0 || !arch.GetTooth(slot)) continue;
        int at = static_cast<int>(toothStart[slot] + toothSize[slot] - kToothTailBytes);
        if (!ToothLocalFrame::IsSoundRecord(bytes.data(), size, at)) return false;
        at += kFrameBytes + kReservedBytes;
        for (int k = 0; k < 3; ++k)
            if (!checked::Coordinate(byteio::GetFloat(bytes.data(), at))) return false;
    }
    return true;
}

}  // namespace

bool DentalArchAssembly::SaveArchFile(const std::string& path) {
    CollMouthType* engine = CollisionMouth.get();
    // The reader takes every current-form file as a 73-direction table: an
    // engine of another layout would write blocks it cannot read back.
    if (!engine || engine->getMode() != CollMouthType::kTableMode || engine->getDirectionCount() != 73) return false;

    const ArchHeaderLayout& h = kCurrentLayout;
    std::string out(h.headerSize, '\0');
    out[0] = '.';
    out[1] = static_cast<char>('0' + engine->getMode());
    const std::string name = CaseName.substr(0, 9);
    std::memcpy(&out[5], name.data(), name.size());

    std::vector<std::vector<char>> blocks(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        if (!tooth || !tooth->GetCollToothType()) continue;
        const std::unique_ptr<char[]> block = tooth->WriteBytes();
        blocks[slot].assign(block.get(), block.get() + tooth->GetByteSize());
        out[h.presence + slot] = 1;
        int at = h.toothSizes + 4 * slot;
        byteio::PutInt(out.data(), at, static_cast<std::int32_t>(blocks[slot].size()));
    }
    int at = h.blockSizes;
    byteio::PutInt(out.data(), at, CollMouthType::kByteSize);
    byteio::PutInt(out.data(), at, kFrameBytes);
    byteio::PutInt(out.data(), at, kFrameBytes);

    char mouth[CollMouthType::kByteSize];
    engine->writeBytes(mouth);
    out.append(mouth, sizeof mouth);
    for (JawAssembly* jaw : {UpperJaw, LowerJaw}) {
        char frame[kFrameBytes] = {};
        int pos = 0;
        if (jaw) jaw->GetFrame()->WriteBytes(frame, pos);
        out.append(frame, sizeof frame);
    }
    for (const std::vector<char>& block : blocks) out.append(block.data(), block.size());
    return files::ReplaceFile(path, out);
}

bool DentalArchAssembly::LoadArchFile(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes) || bytes.empty()) return false;
    const bool current = bytes[0] == '.';
    const ArchHeaderLayout& h = current ? kCurrentLayout : kOlderLayout;
    if (bytes.size() < static_cast<std::size_t>(h.headerSize)) return false;
    const std::size_t size = bytes.size();

    // Every declared size must be what its block holds, and every block must fit.
    if (IntAt(bytes, h.blockSizes) != CollMouthType::kByteSize || IntAt(bytes, h.blockSizes + 4) != kFrameBytes ||
        IntAt(bytes, h.blockSizes + 8) != kFrameBytes)
        return false;
    std::int64_t end = h.headerSize + CollMouthType::kByteSize + 2 * kFrameBytes;
    std::int64_t toothStart[kSlotCount] = {};
    std::int32_t toothSize[kSlotCount] = {};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (bytes[h.presence + slot] != 1) continue;
        toothSize[slot] = IntAt(bytes, h.toothSizes + 4 * slot);
        if (toothSize[slot] < kToothTailBytes) return false;
        toothStart[slot] = end;
        end += toothSize[slot];
    }
    if (end > static_cast<std::int64_t>(size)) return false;
    if (!SoundArchFrames(*this, bytes, h.headerSize + CollMouthType::kByteSize, toothStart, toothSize)) return false;

    // A new engine reads everything first; the model changes only when all
    // of it could be read.
    CollMouthType* previous = CollisionMouth.get();
    std::unique_ptr<CollMouthType> kept = std::move(CollisionMouth);
    CreateCollisionEngine(current ? CollMouthType::kTableMode : CollMouthType::kQuickMode, current ? 73 : 5);
    std::unique_ptr<CollMouthType> fresh = std::move(CollisionMouth);
    CollisionMouth = std::move(kept);
    CollMouthType* engine = fresh.get();
    auto refuse = [&]() {
        fresh.reset();
        // The teeth point at the new engine's states again: give them the old ones back.
        if (previous)
            for (CollArchType* set : {previous->getUpperSet(), previous->getLowerSet()})
                for (CollToothType* state : set->getTeeth())
                    if (CollidableMesh* mesh = state->getCollidable()) mesh->BindCollisionState(state);
        if (!previous)
            for (ToothActor* tooth : ToothSlots)
                if (tooth) tooth->SetCollToothType(nullptr);
        return false;
    };

    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (toothSize[slot] == 0) continue;
        ToothActor* tooth = GetTooth(slot);
        if (!tooth) continue;  // a block of a slot the model lacks is skipped
        CollToothType* state = engine->findTooth(slot);
        if (!state || tooth->GetCollToothType() != state) return refuse();
        int pos = static_cast<int>(toothStart[slot]);
        if (!state->readBytes(bytes.data(), size, pos, toothSize[slot] - kToothTailBytes)) return refuse();
    }

    // Everything fits: take the engine, the jaw frames and the teeth's frames.
    CollisionMouth = std::move(fresh);
    int count = 0;
    engine->readBytes(bytes.data() + h.headerSize, count);
    int pos = h.headerSize + CollMouthType::kByteSize;
    for (JawAssembly* jaw : {UpperJaw, LowerJaw}) {
        if (jaw) {
            int at = pos;
            jaw->GetFrame()->ReadBytes(bytes.data(), at);
            jaw->GetFrame()->SetModified();
        }
        pos += kFrameBytes;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = GetTooth(slot);
        if (toothSize[slot] == 0 || !tooth) continue;
        int at = static_cast<int>(toothStart[slot] + toothSize[slot] - kToothTailBytes);
        tooth->GetFrame(0)->ReadBytes(bytes.data(), at);
        tooth->GetFrame(0)->SetModified();
        at += kReservedBytes;
        float centre[3];
        for (float& v : centre) v = byteio::GetFloat(bytes.data(), at);
        tooth->SetRotateCenter(centre[0], centre[1], centre[2]);
        tooth->UpdatePropPose();
    }
    ArchDataLoaded = true;
    return true;
}

// ---- coordinate files

// The slots CoorHead.dat flags as holding a record (1.0) in each frame file;
// false, and every present tooth flagged, when the file is missing or short.
static bool ReadCoordinateFlags(const DentalArchAssembly& arch, const std::string& folder,
                                float flags[DentalArchAssembly::kSlotCount]) {
    std::string head;
    if (files::ReadFile(InFolder(folder, "CoorHead.dat"), head) && head.size() >= 4 * DentalArchAssembly::kSlotCount) {
        int pos = 0;
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) flags[slot] = byteio::GetFloat(head.data(), pos);
        return true;
    }
    for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) flags[slot] = arch.GetTooth(slot) ? 1.0f : 0.0f;
    return false;
}

void DentalArchAssembly::LoadCoordinateFiles(const std::string& folder) {
    float flags[kSlotCount];
    ReadCoordinateFlags(*this, folder, flags);

    // One frame file: records for flagged slots in slot order. A tooth whose
    // record is missing (or whose slot is not flagged) takes the fallback.
    auto readFrames = [&](const char* name, int frameIndex, bool copyFromCollision) {
        std::string data;
        bool present = files::ReadFile(InFolder(folder, name), data);
        // A file with a record that is no usable frame is damaged: it is
        // skipped as a whole, as a missing one.
        for (int slot = 0, at = 0; present && slot < kSlotCount; ++slot) {
            if (flags[slot] != 1.0f || !byteio::Fits(data.size(), at, kFrameBytes)) continue;
            if (GetTooth(slot)) present = ToothLocalFrame::IsSoundRecord(data.data(), data.size(), at);
            at += kFrameBytes;
        }
        if (!present && !copyFromCollision) return;
        int pos = 0;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            ToothActor* tooth = GetTooth(slot);
            ToothLocalFrame* target = tooth ? tooth->GetFrame(frameIndex) : nullptr;
            bool read = false;
            if (present && flags[slot] == 1.0f) {
                if (byteio::Fits(data.size(), pos, kFrameBytes)) {
                    if (target) {
                        target->ReadBytes(data.data(), pos);
                        target->SetModified();
                        read = true;
                    } else {
                        pos += kFrameBytes;  // a record of a slot without tooth
                    }
                }
            }
            if (!target) continue;
            if (!read && copyFromCollision) target->Copy(tooth->GetFrame(0));
            if (frameIndex == 2 && (read || copyFromCollision)) tooth->ResetRotateCenter();
        }
    };
    readFrames("PoseCoor.dat", 1, true);
    readFrames("MoveCoor.dat", 2, true);
    readFrames("CollCoor.dat", 0, false);
}

void DentalArchAssembly::SaveCoordinateFiles(const std::string& folder, bool onlyMove) {
    // Records follow the slots CoorHead.dat flags. A move file written alone
    // keeps to the flags already there, which may name slots without a tooth
    // (their records are zeros): the reader pairs records with slots by them.
    float flags[kSlotCount];
    if (onlyMove) ReadCoordinateFlags(*this, folder, flags);
    else
        for (int slot = 0; slot < kSlotCount; ++slot) flags[slot] = GetTooth(slot) ? 1.0f : 0.0f;
    auto frames = [&](int frameIndex) {
        std::string out;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (flags[slot] != 1.0f) continue;
            char record[kFrameBytes] = {};
            int pos = 0;
            if (ToothActor* tooth = GetTooth(slot)) tooth->GetFrame(frameIndex)->WriteBytes(record, pos);
            out.append(record, sizeof record);
        }
        return out;
    };
    files::ReplaceFile(InFolder(folder, "MoveCoor.dat"), frames(2));
    if (onlyMove) return;
    std::string head(4 * kSlotCount, '\0');
    int pos = 0;
    for (const float flag : flags) byteio::PutFloat(head.data(), pos, flag);
    files::ReplaceFile(InFolder(folder, "CoorHead.dat"), head);
    files::ReplaceFile(InFolder(folder, "CollCoor.dat"), frames(0));
    files::ReplaceFile(InFolder(folder, "PoseCoor.dat"), frames(1));
}

bool DentalArchAssembly::IsCoordinateHead(const float flags[40]) {
    for (int i = 0; i < kSlotCount; ++i)
        if (flags[i] != 0.0f && flags[i] != 1.0f) return false;
    return true;
}

bool DentalArchAssembly::SaveNewCoordinates(const float upperFlags[40], const std::string& upperFile,
                                            const float lowerFlags[40], const std::string& lowerFile,
                                            const std::string& folder, std::string* error) {
    int upperCount = 0, skipCount = 0, lowerCount = 0;
    for (int i = 0; i <= 16; ++i) {
        if (upperFlags[i] == 1.0f) ++upperCount;
        if (lowerFlags[i] == 1.0f) ++skipCount;
    }
    for (int i = 17; i <= 34; ++i)
        if (lowerFlags[i] == 1.0f) ++lowerCount;
    // The records taken from one source: [skip, skip + count) of its frames.
    // A source that is there must hold them all, each a frame: a short or
    // broken one would put frames of nothing into the merged file.
    std::string out;
    auto take = [&](const std::string& name, int skip, int count) {
        std::string data;
        // A plain file name only: the sources lie in the folder.
        const std::string path = InFolder(folder, name.c_str());
        if (!files::IsContainedRelativePath(name) || !files::ReadFile(path, data)) return true;
        const std::size_t from = static_cast<std::size_t>(skip) * kFrameBytes;
        const std::size_t length = static_cast<std::size_t>(count) * kFrameBytes;
        bool sound = data.size() >= from + length;
        for (std::size_t at = from; sound && at < from + length; at += kFrameBytes)
            sound = ToothLocalFrame::IsSoundRecord(data.data(), data.size(), static_cast<int>(at));
        if (!sound) {
            if (error) *error = path;
            return false;
        }
        out.append(data, from, length);
        return true;
    };
    if (!take(upperFile, 0, upperCount) || !take(lowerFile, skipCount, lowerCount)) return false;
    return files::ReplaceFile(InFolder(folder, "NewCoor.dat"), out);
}

// ---- jaw-bone placements: the first three rows of both matrices, float64

bool DentalArchAssembly::SaveJawBoneMatrices(const std::string& path) {
    std::string out(192, '\0');
    char* p = out.data();
    for (vtkTransform* t : {UpperJawBoneTransform.Get(), LowerJawBoneTransform.Get()}) {
        vtkMatrix4x4* m = t->GetMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                const double v = m->GetElement(r, c);
                std::memcpy(p, &v, 8);  // little-endian hosts only, as the rest of the file forms
                p += 8;
            }
    }
    return files::ReplaceFile(path, out);
}

bool DentalArchAssembly::LoadJawBoneMatrices(const std::string& path) {
    std::string data;
    if (!files::ReadFile(path, data) || data.size() < 192) return false;
    const char* p = data.data();
    for (vtkTransform* t : {UpperJawBoneTransform.Get(), LowerJawBoneTransform.Get()}) {
        vtkNew<vtkMatrix4x4> m;
        m->DeepCopy(t->GetMatrix());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                double v;
                std::memcpy(&v, p, 8);
                p += 8;
                m->SetElement(r, c, v);
            }
        t->SetMatrix(m);
    }
    return true;
}
