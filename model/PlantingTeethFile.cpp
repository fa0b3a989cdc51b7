// PlantingTeeth.ptee: 40 presence bytes, then per planted tooth in slot order
// the int32 size of its mesh blob, the blob and frame 0 as 12 float64
// (origin, X, Y, Z axis), little-endian, nothing after the last record.
#include "model/PlantingTeethCollection.h"

#include "core/CheckedValue.h"
#include "core/CommonMethod.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkPolyData.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPresenceBytes = PlantingTeethCollection::kSlotCount;
constexpr std::size_t kFrameBytes = 12 * sizeof(double);

// Parsed records wait here, so LoadFile plants nothing until the whole file has been accepted.
struct Record {
    int slot;
    vtkSmartPointer<vtkPolyData> mesh;
    double frame[12];
};

// A frame a tooth can stand on: origin, X, Y, Z axis.
bool SoundFrame(const double* v) { return checked::Frame(v, v + 3, v + 6, v + 9); }

// The records of the whole file, or false when any byte does not fit.
bool ParseFile(const std::string& bytes, std::vector<Record>& records) {
    // With the presence bytes there, bytes[slot] stays in range and at starts no larger than the
    // size, so the unsigned bytes.size() - at below cannot wrap.
    if (bytes.size() < kPresenceBytes) return false;
    std::size_t at = kPresenceBytes;
    for (int slot = 0; slot < PlantingTeethCollection::kSlotCount; ++slot) {
        if (bytes[slot] == 0) continue;
        std::int32_t n = 0;
        if (bytes.size() - at < sizeof n) return false;
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        if (n < 0 || static_cast<std::size_t>(n) > bytes.size() - at) return false;
        Record record{slot, CommonMeshFromBlob(bytes.data() + at, static_cast<std::size_t>(n)), {}};
        // The rebuilt mesh has to measure exactly n bytes again, which refuses a blob whose length
        // prefix disagrees with its content.
        if (!record.mesh || CommonMeshBlobSize(record.mesh) != n) return false;
        at += static_cast<std::size_t>(n);
        if (bytes.size() - at < kFrameBytes) return false;
        std::memcpy(record.frame, bytes.data() + at, kFrameBytes);
        at += kFrameBytes;
        if (!SoundFrame(record.frame)) return false;
        records.push_back(std::move(record));
    }
    // One planted tooth with a 100-byte blob ends at 40 + 4 + 100 + 96 = 240; a 241st byte gets
    // the file refused.
    return at == bytes.size();
}

}  // namespace

std::string PlantingTeethCollection::GetFilePath() const {
    return Case ? files::FindPath(Case->GetCaseFolder(), "Working Folder\\PlantingTeeth.ptee") : std::string();
}

// A missing file or case is no error and plants nothing. A file that cannot be read or parsed sets
// FileRefused, which stops SaveFile from replacing it.
bool PlantingTeethCollection::LoadFile() {
    FileRefused = false;
    const std::string path = GetFilePath();
    std::string bytes;
    if (path.empty() || !files::Exists(path)) return true;
    std::vector<Record> records;
    if (!files::ReadFile(path, bytes) || !ParseFile(bytes, records)) {
        FileRefused = true;
        return false;
    }
    for (const Record& record : records) {
        vtkNew<ToothLocalFrame> frame;
        const double* v = record.frame;
        frame->SetFrame(Vector3d(v[0], v[1], v[2]), Vector3d(v[3], v[4], v[5]), Vector3d(v[6], v[7], v[8]),
                        Vector3d(v[9], v[10], v[11]));
        PlantTooth(nullptr, record.mesh, record.slot, frame);
    }
    // Case is set here, since GetFilePath returns an empty path without one. The inset copies
    // after the loop, so it gets the complete set.
    if (DentalArchAssembly* inset = Case->GetInsetArch()) inset->GetPlantingTeeth()->CopyFrom(*this, inset);
    return true;
}

std::string PlantingTeethCollection::WriteBytes() const {
    std::string bytes(kPresenceBytes, '\0');
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (!Teeth[slot]) continue;
        vtkPolyData* mesh = Teeth[slot]->GetMesh();
        const int n = CommonMeshBlobSize(mesh);
        // The skip comes before the presence byte is set: a slot marked 1 without a record would
        // make ParseFile take the next record for this one.
        if (n < 0) continue;  // beyond what the file can count
        bytes[slot] = 1;
        const std::int32_t size = n;
        bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
        std::vector<char> blob(static_cast<std::size_t>(n));
        int offset = 0;
        CommonMeshToBlob(nullptr, blob.data(), offset, mesh);
        bytes.append(blob.data(), blob.size());
        ToothLocalFrame* frame = Teeth[slot]->GetFrame(0);
        const Vector3d* parts[4] = {&frame->HomePoint, &frame->XVector, &frame->YVector, &frame->ZVector};
        // Copies x, y and z in one go, which needs them to lie as consecutive doubles in Vector3d.
        for (const Vector3d* part : parts) bytes.append(reinterpret_cast<const char*>(&part->x), 3 * sizeof(double));
    }
    return bytes;
}

bool PlantingTeethCollection::SaveFile(std::string* error) {
    // Success is also reported when there is no change to keep or when LoadFile refused the file
    // on disk.
    if (!Changed || FileRefused) return true;
    const std::string path = GetFilePath();
    return !path.empty() && files::ReplaceFile(path, WriteBytes(), error);
}
