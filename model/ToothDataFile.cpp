/*
 * Converts a case between memory and its tooth data file and writes its meshes as STL. Read passes
 * the file's bytes to ReadBytes, which parses into locals and changes the case only after its
 * checks have passed. Encode lays out the same format from the members, and Write stores the
 * result. The header holds no blob offsets: reader and writer both go through the slots in
 * ascending order, so a blob's position follows from the sizes before it. Encode needs a valid
 * case number first, from a read or from SetCaseNumber. Refusals leave their text in LastError.
 */
#include "model/ToothDataFile.h"

#include "core/ByteIO.h"
#include "core/ToothLocalFrame.h"
#include "model/ToothDataPlacement.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothPinSet.h"
#include "platform/fs.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const ToothDataFile::kPinQuestion =
    "如果生成文件带针请按 Yes，生成不带针文件按 No!";

namespace {

// The presence bytes end at 10 + 40 = 50 while the sizes begin at 52. The two bytes between belong
// to no field: Encode leaves them zero and ReadBytes does not look at them.
constexpr int kPresenceOffset = 10;
constexpr int kSizeOffset = 52;
constexpr int kPointCountOffset = 212;
constexpr int kTriangleCountOffset = 372;
constexpr int kPinOffset = 532;
constexpr int kMatrixOffset = 2452;

// Ties the offsets to the block sizes: 532 + 480 * 4 = 2452 and 2452 + 64 = 2516. A changed pin
// count or header size then stops the build instead of shifting the fields.
static_assert(kPinOffset + ToothPinSet::kValueCount * 4 == kMatrixOffset);
static_assert(kMatrixOffset + 16 * 4 == ToothDataFile::kHeaderSize);

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Takes the offset by value: the byteio calls advance the variable they are given, so a computed
// position such as kSizeOffset + 4 * slot can be passed here and the advance ends with the copy.
std::int32_t IntAt(const char* data, int offset) { return byteio::GetInt(data, offset); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string SlotName(int slot) { return "slot " + std::to_string(slot); }

}  // namespace

ToothDataFile::ToothDataFile() : PinSet(vtkSmartPointer<ToothPinSet>::New()) {
    // Indices 0, 5, 10 and 15 are the diagonal, so a new case starts with the identity matrix.
    for (int i = 0; i < 16; ++i) JawMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Tooth actors that still hold a mesh keep it alive through their own
// reference; dropping ours is always safe.
ToothDataFile::~ToothDataFile() = default;

void ToothDataFile::ReleaseMeshes() {
    for (auto& mesh : ToothMeshes) mesh = nullptr;
    NumberOfTeeth = 0;
}

// Changes nothing but LastError. The constant false lets a bool method record its reason and fail
// in one return statement.
bool ToothDataFile::Refuse(const std::string& message) {
    LastError = message;
    return false;
}

// Accepts 1 to 9 characters, which leaves room for a terminator in the 10-byte text field. "12A"
// passes through its leading 12 and "A012" through the zero among its first four characters;
// "AB12" has neither and fails. "0000" passes, since its zeros satisfy the second rule.
bool ToothDataFile::IsValidCaseNumber(const std::string& text) {
    if (text.empty() || text.size() >= kTextSize) return false;
    if (!std::all_of(text.begin(), text.end(), IsAsciiAlnum)) return false;
    // At most nine digits get this far, so the value stays below 1,000,000,000 and fits even a
    // 32-bit long.
    long leading = 0;
    for (std::size_t i = 0; i < text.size() && IsAsciiDigit(text[i]); ++i)
        leading = leading * 10 + (text[i] - '0');
    const std::string firstFour = text.substr(0, 4);
    return leading != 0 || firstFour.find('0') != std::string::npos;
}

bool ToothDataFile::Read(const std::string& path) {
    std::string data, why;
    if (!files::ReadFile(path, data, &why))
        return Refuse("Cannot open the tooth data file " + path + ": " + why + ".");
    return ReadBytes(data.data(), data.size(), path);
}

bool ToothDataFile::ReadBytes(const char* data, std::size_t size, const std::string& path) {
    // Once this holds, the fixed header offsets below can be read without further size checks.
    if (data == nullptr || size < static_cast<std::size_t>(kHeaderSize))
        return Refuse("The tooth data file is shorter than its " + std::to_string(kHeaderSize) +
                      "-byte header.");

    char text[kTextSize];
    std::memcpy(text, data, kTextSize);
    // The field may be filled to its last byte without a terminator. Ending it here keeps the
    // string inside the array, at the cost of the tenth character.
    text[kTextSize - 1] = 0;
    const std::string header(text);

    double version = 1.0;
    std::string caseNumber = header;
    if (!header.empty() && header[0] == '.') {
        if (header.size() < 3 || !IsAsciiDigit(header[1]) || !IsAsciiDigit(header[2]))
            return Refuse("The tooth data file has an unknown version mark.");
        // ".40" gives 4 + 0 / 10.0 = 4.0 and the case number starts at index 3. Text without the
        // dot keeps version 1.0 and is the case number as a whole.
        version = (header[1] - '0') + (header[2] - '0') / 10.0;
        caseNumber = header.substr(3);
    }
    if (!IsValidCaseNumber(caseNumber))
        return Refuse("The tooth data file carries an invalid case number \"" + caseNumber +
                      "\": it must be letters and digits and look like a number.");
    // A plain substring search over the whole path, so a folder name can satisfy it too: case 123
    // is accepted from "/123/a.dat".
    if (path.find(caseNumber) == std::string::npos &&
        path.find("toothdata.dat") == std::string::npos)
        return Refuse("The path " + path + " contains neither the case number " + caseNumber +
                      " nor \"toothdata.dat\".");

    float matrix[16];
    int offset = kMatrixOffset;
    for (float& v : matrix) {
        v = byteio::GetFloat(data, offset);
        if (!std::isfinite(v)) return Refuse("The jaw matrix of the tooth data file is not a number.");
    }
    float pins[ToothPinSet::kValueCount];
    offset = kPinOffset;
    for (float& v : pins) {
        v = byteio::GetFloat(data, offset);
        if (!std::isfinite(v)) return Refuse("A pin of the tooth data file is not a number.");
    }

    // Build every mesh aside first: a refused file leaves nothing half-loaded.
    std::vector<vtkSmartPointer<ToothMeshPolyData>> meshes(kSlotCount);
    int teeth = 0;
    // Advances only for slots that are present. An absent slot has no bytes in the file, and its
    // size and counts are not examined.
    std::size_t blobOffset = kHeaderSize;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (data[kPresenceOffset + slot] == 0) continue;
        const std::int32_t blobSize = IntAt(data, kSizeOffset + 4 * slot);
        const std::int32_t points = IntAt(data, kPointCountOffset + 4 * slot);
        const std::int32_t triangles = IntAt(data, kTriangleCountOffset + 4 * slot);
        if (points < 0 || triangles < 0)
            return Refuse("The tooth data file gives " + SlotName(slot) +
                          " a negative point or triangle count.");
        if (blobSize != ToothMeshPolyData::BlobSizeFor(points, triangles))
            return Refuse("The tooth data file gives " + SlotName(slot) + " " +
                          std::to_string(blobSize) + " bytes, but its " + std::to_string(points) +
                          " points and " + std::to_string(triangles) + " triangles need " +
                          std::to_string(ToothMeshPolyData::BlobSizeFor(points, triangles)) + ".");
        // The subtraction cannot wrap: blobOffset starts at the header size, already known to fit,
        // and grows only by sizes that passed this test. A negative blobSize would turn into a
        // huge unsigned value and be refused here as well.
        if (size - blobOffset < static_cast<std::size_t>(blobSize))
            return Refuse("The tooth data file ends inside the data of " + SlotName(slot) + ".");
        auto mesh = vtkSmartPointer<ToothMeshPolyData>::New();
        std::string why;
        if (!mesh->UnpackBlob(data + blobOffset, static_cast<std::size_t>(blobSize), points,
                              triangles, &why))
            return Refuse("The tooth data of " + SlotName(slot) + " is damaged: " + why + ".");
        blobOffset += static_cast<std::size_t>(blobSize);
        meshes[slot] = mesh;
        ++teeth;
    }

    // From here on nothing can be refused, so the old case is given up only now. ReleaseMeshes
    // also zeroes the tooth count, which is why the count is set after it.
    ReleaseMeshes();
    for (int slot = 0; slot < kSlotCount; ++slot) ToothMeshes[slot] = meshes[slot];
    NumberOfTeeth = teeth;
    Version = version;
    CaseNumber = caseNumber;
    std::copy(matrix, matrix + 16, JawMatrix);
    PinSet->SetAllLocalPins(pins);
    LastError.clear();
    return true;
}

// An empty result means failure, with the reason in LastError. It cannot be confused with a
// success, which holds at least the 2516 header bytes even for a case without teeth.
std::vector<char> ToothDataFile::Encode(Pins pins, ToothDataPlacement* placement) {
    if (!IsValidCaseNumber(CaseNumber)) {
        Refuse("The case has no valid case number to write.");
        return {};
    }
    // The mark ".40" takes three of the ten text bytes and the terminator one, leaving six. A
    // longer number would come back cut short when read.
    if (static_cast<int>(CaseNumber.size()) > kMaxWrittenCaseLength) {
        Refuse("The case number " + CaseNumber + " is longer than the " +
               std::to_string(kMaxWrittenCaseLength) + " characters a tooth data file carries.");
        return {};
    }

    std::vector<char> header(kHeaderSize, 0);
    const std::string text = ".40" + CaseNumber;
    std::memcpy(header.data(), text.data(), text.size());

    float pinValues[ToothPinSet::kValueCount];
    if (pins == Pins::Keep)
        PinSet->GetAllLocalPins(pinValues);
    else
        std::fill(std::begin(pinValues), std::end(pinValues), ToothPinSet::kNoPin);
    int offset = kPinOffset;
    for (float v : pinValues) byteio::PutFloat(header.data(), offset, v);

    offset = kMatrixOffset;
    if (placement != nullptr) {
        vtkNew<vtkMatrix4x4> m;
        placement->GetUpperJawMatrix(m);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                byteio::PutFloat(header.data(), offset, static_cast<float>(m->GetElement(r, c)));
    } else {
        for (float v : JawMatrix) byteio::PutFloat(header.data(), offset, v);
    }

    std::vector<std::vector<char>> blobs(kSlotCount);
    std::size_t total = kHeaderSize;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothMeshPolyData* mesh = ToothMeshes[slot];
        if (mesh == nullptr) continue;
        vtkNew<vtkMatrix4x4> move;
        ToothLocalFrame* frame = nullptr;
        // Without a placement, or when it has no tooth in this slot, both arguments become null
        // and the mesh is packed without a pose.
        const bool placed =
            placement != nullptr && placement->GetToothBlobPose(slot, move, &frame);
        blobs[slot] = mesh->PackBlob(placed ? move.GetPointer() : nullptr, placed ? frame : nullptr);
        if (blobs[slot].empty()) {
            Refuse("The mesh of " + SlotName(slot) + " cannot be written: it is not made of "
                   "triangles or is too large.");
            return {};
        }
        header[kPresenceOffset + slot] = 1;
        int at = kSizeOffset + 4 * slot;
        byteio::PutInt(header.data(), at, static_cast<std::int32_t>(blobs[slot].size()));
        // The counts must describe the packed blob exactly, because ReadBytes recomputes the size
        // from them and refuses a mismatch.
        at = kPointCountOffset + 4 * slot;
        byteio::PutInt(header.data(), at, static_cast<std::int32_t>(mesh->GetNumberOfPoints()));
        at = kTriangleCountOffset + 4 * slot;
        byteio::PutInt(header.data(), at, static_cast<std::int32_t>(mesh->GetNumberOfPolys()));
        total += blobs[slot].size();
    }

    std::vector<char> bytes;
    bytes.reserve(total);
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (const auto& blob : blobs) bytes.insert(bytes.end(), blob.begin(), blob.end());
    return bytes;
}

bool ToothDataFile::Write(const std::string& folder, Pins pins, ToothDataPlacement* placement,
                          std::string* writtenPath) {
    if (folder.empty() || !files::IsFolder(folder))
        return Refuse("The folder " + folder + " does not exist.");
    // Encoding comes before any file access, so a case that cannot be encoded leaves an existing
    // file alone. Encode has already set the error.
    const std::vector<char> bytes = Encode(pins, placement);
    if (bytes.empty()) return false;
    char name[64];
    // Case 123 becomes "toothdata(123).qzd". The number in the name is what lets ReadBytes accept
    // the path later.
    std::snprintf(name, sizeof name, "%s(%s).qzd", "toothdata", CaseNumber.c_str());
    const std::string path = JoinPath(folder, name);
    std::string error;
    if (!files::ReplaceFile(path, std::string_view(bytes.data(), bytes.size()), &error))
        return Refuse(error);
    if (writtenPath != nullptr) *writtenPath = path;
    LastError.clear();
    return true;
}

bool ToothDataFile::ExportAllTeethStl(const std::string& folder, ToothDataPlacement* placement) {
    if (folder.empty() || !files::IsFolder(folder))
        return Refuse("The folder " + folder + " does not exist.");
    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothMeshPolyData* mesh = ToothMeshes[slot];
        if (mesh == nullptr) continue;
        // Holds a reference of its own, so the filter's output outlives the filter, which is
        // destroyed at the end of the block below.
        vtkSmartPointer<vtkPolyData> out = mesh;
        vtkNew<vtkMatrix4x4> m;
        if (placement != nullptr && placement->GetToothExportTransform(slot, m)) {
            vtkNew<vtkTransform> t;
            t->SetMatrix(m);
            vtkNew<vtkTransformPolyDataFilter> moved;
            moved->SetTransform(t);
            moved->SetInputData(mesh);
            moved->Update();
            out = moved->GetOutput();
        }
        char name[32];
        std::snprintf(name, sizeof name, "tooth_%02d.stl", slot);
        const std::string path = JoinPath(folder, name);
        // The final name appears only after a complete write, so a failure does not leave a
        // truncated STL under it. Teeth exported before the failing slot stay in the folder.
        const std::string temp = path + ".part";
        vtkNew<vtkSTLWriter> writer;
        writer->SetInputData(out);
        writer->SetFileName(temp.c_str());
        if (writer->Write() != 1 || writer->GetErrorCode() != 0 ||
            std::rename(temp.c_str(), path.c_str()) != 0) {
            std::remove(temp.c_str());
            return Refuse("Cannot write " + path + ".");
        }
    }
    LastError.clear();
    return true;
}

void ToothDataFile::SetMatrix(vtkMatrix4x4* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) JawMatrix[4 * r + c] = static_cast<float>(m->GetElement(r, c));
}

ToothMeshPolyData* ToothDataFile::GetToothMesh(int slot) const {
    return slot >= 0 && slot < kSlotCount ? ToothMeshes[slot] : nullptr;
}

bool ToothDataFile::SetCaseNumber(const std::string& caseNumber) {
    if (!IsValidCaseNumber(caseNumber)) return Refuse("Invalid case number \"" + caseNumber + "\".");
    CaseNumber = caseNumber;
    return true;
}

void ToothDataFile::SetToothMesh(int slot, ToothMeshPolyData* mesh) {
    if (slot < 0 || slot >= kSlotCount) return;
    // Replacing a mesh subtracts one here and adds one below, so the count stays right; clearing
    // an empty slot changes nothing.
    if (ToothMeshes[slot] != nullptr) --NumberOfTeeth;
    ToothMeshes[slot] = mesh;
    if (mesh != nullptr) ++NumberOfTeeth;
}

ToothPinSet* ToothDataFile::GetPinSet() const { return PinSet; }
