// The case's root file and root imports.
//
// Root file (little-endian), a 2520-byte header then one blob per present
// slot in slot order:
//   0     case number text, NUL-terminated (10 bytes)
//   10    version "1" and its NUL
//   15    presence byte per slot (40)
//   56    blob size per slot (40 int32)
//   216   point count per slot, 376 triangle count per slot (40 int32 each)
//   2456  the upper jaw's placement matrix, 16 float32 row by row
// Each blob is a mesh blob padded to 48 + 12 x (points + triangles + lines).
#include "model/ToothRoot.h"

#include "controls/DirDialog.h"
#include "core/ByteIO.h"
#include "core/CommonMethod.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/IArchCase.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTextSize = 10;
constexpr int kVersionOffset = 10;
constexpr int kPresenceOffset = 15;
constexpr int kSizeOffset = 56;
constexpr int kPointCountOffset = 216;
constexpr int kTriangleCountOffset = 376;
constexpr int kMatrixOffset = 2456;
// Sixteen floats of 4 bytes make 64, and 2456 + 64 = 2520: the matrix must end exactly where the
// first blob begins.
static_assert(kMatrixOffset + 64 == ToothRootAssembly::kHeaderSize);

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The case number becomes part of a file name, so a separator, a colon or a dot name that would
// lead to another path is refused.
bool IsPlainName(const std::string& text) {
    return !text.empty() && text.find_first_of("/\\:") == std::string::npos && text != "." && text != "..";
}

}  // namespace

// Builds the name from CaseNumber, which Load and Encode refresh from the case first; case 123
// gives toothroot(123).tr.
std::string ToothRootAssembly::RootFilePath(const std::string& caseFolder) const {
    char name[64];
    std::snprintf(name, sizeof name, "%s(%s).tr", "toothroot", CaseNumber.c_str());
    return files::FindPath(caseFolder, std::string("\\Working Folder\\") + name);
}

// Fails silently: without a case, a plain case number or a readable file of at least header
// length, the roots stay as they are. Decode's answer is not passed on either.
void ToothRootAssembly::Load(const std::string& caseFolder) {
    if (!Case || !Case->GetDentalArch()) return;
    CaseNumber = Case->GetCaseNumber();
    if (!IsPlainName(CaseNumber)) return;
    std::string bytes;
    if (!files::ReadFile(RootFilePath(caseFolder), bytes)) return;
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return;
    Decode(bytes.data(), bytes.size());
}

// Works in two passes, first blobs to meshes, then meshes to roots. It indexes the header without
// bounds checks, so size must cover it. Only presence and blob sizes are used; the version, the
// counts and the matrix are not read.
bool ToothRootAssembly::Decode(const char* data, std::size_t size) {
    DentalArchAssembly* arch = Case->GetDentalArch();
    // Every blob is read and checked before any root changes: a damaged file
    // loads no root at all.
    vtkSmartPointer<vtkPolyData> meshes[kSlotCount];
    std::size_t at = kHeaderSize;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (data[kPresenceOffset + slot] == 0) continue;
        int offset = kSizeOffset + 4 * slot;
        const std::int32_t blobSize = byteio::GetInt(data, offset);
        // A negative size falls to the first test before the cast could make it huge. at never
        // exceeds size, so the subtraction cannot wrap: with 2600 bytes and at 2520, a blob of 80
        // passes and one of 81 is refused.
        if (blobSize < 12 || static_cast<std::size_t>(blobSize) > size - at) return false;
        auto mesh = CommonMeshFromBlob(data + at, static_cast<std::size_t>(blobSize));
        if (!mesh) return false;
        meshes[slot] = mesh;
        at += static_cast<std::size_t>(blobSize);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        HasRoots[slot] = meshes[slot] != nullptr;
        if (!meshes[slot]) continue;
        ToothRoot* root = Roots[slot];
        root->SetTooth(arch->GetTooth(slot));
        root->SetMesh(meshes[slot]);
        root->UpdateTransform(slot, arch);
        // A slot can have a root but no tooth; that root is added all the same, in light blue.
        if (!root->GetTooth()) root->GetProperty()->SetColor(0.6, 0.76, 0.96);
        AddPart(root);
    }
    return true;
}

// Builds the whole file in memory. An empty result means failure, which cannot be confused with
// success because a good one holds at least the header.
std::vector<char> ToothRootAssembly::Encode(int mode, std::string* error) {
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    if (!arch) {
        Fail(error, "No case is open: there are no roots to save.");
        return {};
    }
    CaseNumber = Case->GetCaseNumber();
    // Nine characters still leave a NUL in the ten-byte field; ten are refused.
    if (!IsPlainName(CaseNumber) || CaseNumber.size() >= kTextSize) {
        Fail(error, "The case number \"" + CaseNumber + "\" cannot name a root file.");
        return {};
    }
    // The zero fill supplies the NULs after the text and the version, and marks the slots skipped
    // below as absent.
    std::vector<char> bytes(kHeaderSize, 0);
    std::memcpy(bytes.data(), CaseNumber.data(), CaseNumber.size());
    bytes[kVersionOffset] = '1';

    // A case without a placement matrix is written with the identity.
    vtkNew<vtkMatrix4x4> placement;
    if (arch->UpperJaw && arch->UpperJaw->GetMatrix()) placement->DeepCopy(arch->UpperJaw->GetMatrix());
    int offset = kMatrixOffset;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) byteio::PutFloat(bytes.data(), offset, static_cast<float>(placement->GetElement(r, c)));

    for (int slot = 0; slot < kSlotCount; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) continue;
        ToothRoot* root = Roots[slot];
        vtkPolyData* mesh = root->GetMesh();
        bytes[kPresenceOffset + slot] = 1;
        // This size goes into the header and is also the exact length appended below; Decode finds
        // the next blob by it.
        const int blobSize = root->GetBlobSize();
        offset = kSizeOffset + 4 * slot;
        byteio::PutInt(bytes.data(), offset, blobSize);
        offset = kPointCountOffset + 4 * slot;
        byteio::PutInt(bytes.data(), offset, static_cast<std::int32_t>(mesh->GetNumberOfPoints()));
        offset = kTriangleCountOffset + 4 * slot;
        byteio::PutInt(bytes.data(), offset, static_cast<std::int32_t>(mesh->GetNumberOfPolys()));

        std::vector<char> blob(static_cast<std::size_t>(blobSize), 0);
        vtkNew<vtkTransform> q;
        // With PostMultiply each matrix acts after those before it, so the calls below stand in
        // the order a point meets them.
        q->PostMultiply();
        vtkSmartPointer<vtkPolyData> source = mesh;
        if (mode == 0) {
            JawAssembly* jaw = tooth->GetJawAssembly();
            ToothLocalFrame* frame = tooth->GetFrame(0);
            // The tooth's motion acts between the tooth frame and its inverse, and the jaw's
            // motion just before the jaw frame's inverse; another order would save another
            // position. Without a jaw only the tooth's part remains.
            if (jaw) q->Concatenate(jaw->GetFrame()->GetMatrix());
            q->Concatenate(frame->GetMatrix());
            q->Concatenate(tooth->GetMotionTransform()->GetMatrix());
            q->Concatenate(frame->GetInverseMatrix());
            if (jaw) q->Concatenate(jaw->GetMotion()->GetMatrix());
            if (jaw) q->Concatenate(jaw->GetFrame()->GetInverseMatrix());
        } else {
            // Other modes start from the root as placed: its user transform, or the identity, goes
            // into the points first, and the transform obtained from the tooth is left to q.
            vtkNew<vtkTransform> shown;
            if (vtkLinearTransform* user = root->GetUserTransform()) shown->SetMatrix(user->GetMatrix());
            shown->Update();
            source = CommonTransformDataSet(shown, mesh, 3, false);
            if (!source) source = vtkSmartPointer<vtkPolyData>::New();
            vtkNew<vtkTransform> inverse;
            tooth->GetWorldTransform(inverse, true);
            q->Concatenate(inverse->GetMatrix());
        }
        q->Update();
        // The buffer was sized from GetBlobSize, so a larger mesh must not be written into it. A
        // smaller one leaves zeros as padding.
        if (CommonMeshBlobSize(source) > blobSize) {
            Fail(error, "The root of slot " + std::to_string(slot) + " is too large to save.");
            return {};
        }
        int blobOffset = 0;
        CommonMeshToBlob(q, blob.data(), blobOffset, source);
        bytes.insert(bytes.end(), blob.begin(), blob.end());
    }
    return bytes;
}

// Encode must run first: a result that is not empty proves that Case is set, and CaseNumber is
// then current for the path.
bool ToothRootAssembly::Save(int mode, std::string* error) {
    const std::vector<char> bytes = Encode(mode, error);
    if (bytes.empty()) return false;
    const std::string path = RootFilePath(Case->GetCaseFolder());
    std::string why;
    if (!files::ReplaceFile(path, std::string_view(bytes.data(), bytes.size()), &why))
        return Fail(error, "Cannot write the root file " + path + ": " + why);
    return true;
}

void ToothRootAssembly::ImportFromFolder() {
    DirDialog dialog;
    dialog.m_strTitle = "请选择文件夹";
    if (dialog.DoBrowse()) ImportFromFolder(dialog.m_strPath);
}

// Takes 1.stl for slot 1, 2.stl for slot 2 and so on. Slot 0 is not imported, and a slot without a
// file keeps what it had.
void ToothRootAssembly::ImportFromFolder(const std::string& folder) {
    DentalArchAssembly* arch = Case ? Case->GetDentalArch() : nullptr;
    if (!arch || folder.empty()) return;
    for (int slot = 1; slot < kSlotCount; ++slot) {
        const std::string path = files::FindPath(folder, std::to_string(slot) + ".stl");
        if (!files::Exists(path) || files::IsFolder(path)) continue;
        ToothRoot* root = Roots[slot];
        root->LoadStl(path);
        // Slots 1 to 16 take the transform of jaw 0, slots from 17 on that of jaw 1.
        root->SetUserTransform(arch->GetJawBoneTransform(slot <= 16 ? 0 : 1));
        root->SetTooth(arch->GetTooth(slot));
        HasRoots[slot] = true;
        AddPart(root);
    }
}

// ---- the arch model's side

void DentalArchAssembly::LoadRootFile() {
    // RootAssembly works on its own case pointer, so it is handed over before each use; the
    // assembly is added even when nothing was loaded.
    RootAssembly->SetCase(Case);
    if (Case) RootAssembly->Load(Case->GetCaseFolder());
    AddPart(RootAssembly);
}

bool DentalArchAssembly::SaveRootFile(int mode, std::string* error) {
    RootAssembly->SetCase(Case);
    return RootAssembly->Save(mode, error);
}

void DentalArchAssembly::ImportRoots() {
    RootAssembly->SetCase(Case);
    RootAssembly->ImportFromFolder();
    AddPart(RootAssembly);
}

void DentalArchAssembly::ImportRoots(const std::string& folder) {
    RootAssembly->SetCase(Case);
    RootAssembly->ImportFromFolder(folder);
    AddPart(RootAssembly);
}
