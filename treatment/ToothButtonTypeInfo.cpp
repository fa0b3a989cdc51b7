/*
 * Turns a type library into two parallel VTK collections, meshes and pictures, and builds such a
 * library from loose STL and BMP files. The Load overrides differ in the fallback name and layout
 * they hand to LoadAs, which tries the given path and then the copy under Folder. ReadBytes does
 * the decoding and replaces the collections, TypeCount and Kind after the whole library has proved
 * readable. The static writers share Write and touch no object. SetFolder has to come before Load,
 * or there is no fallback.
 */
#include "treatment/ToothButtonTypeInfo.h"

#include "core/CommonMethod.h"
#include "core/TypeLibraryLayout.h"
#include "platform/fs.h"

#include <vtkDataSetCollection.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>

namespace {

bool Fail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
}

// The order of names becomes the order of types in the library, and so their indexes. ReplaceFile
// is the last step, so a refusal before it leaves path untouched.
bool Write(const std::vector<std::string>& names, const std::string& folder, const std::string& path, bool tagged,
           std::string* reason) {
    const std::size_t limit = tagged ? typelibrary::kMaxTaggedTypes : typelibrary::kMaxUntaggedTypes;
    if (names.size() > limit)
        return Fail(reason, "A library holds at most " + std::to_string(limit) + " types; " +
                                std::to_string(names.size()) + " were given.");
    std::vector<typelibrary::TypeBlobs> types;
    for (const std::string& name : names) {
        const std::string stl = files::FindPath(folder, name + ".stl");
        const std::string bmp = files::FindPath(folder, name + ".bmp");
        if (!files::Exists(stl)) return Fail(reason, "The shape file " + stl + " is missing.");
        if (!files::Exists(bmp)) return Fail(reason, "The picture file " + bmp + " is missing.");
        std::string error;
        const std::vector<char> mesh = CommonLoadStl(stl.c_str(), &error);
        // The mesh is built as a trial: the shape is dropped after the test and the blob itself
        // goes into the library. A shape without points is refused like an unreadable one.
        vtkSmartPointer<vtkPolyData> shape = CommonMeshFromBlob(mesh.data(), mesh.size());
        if (!error.empty() || !shape || shape->GetNumberOfPoints() == 0)
            return Fail(reason, "The shape file " + stl + " cannot be read. " + error);
        const std::vector<char> image = CommonLoadBmp(bmp.c_str());
        if (image.empty()) return Fail(reason, "The picture file " + bmp + " cannot be read.");
        types.push_back({std::string(mesh.begin(), mesh.end()), std::string(image.begin(), image.end())});
    }
    std::string bytes, error;
    if (!typelibrary::WriteLayout(types, tagged, bytes, &error)) return Fail(reason, error);
    if (!files::ReplaceFile(path, bytes, &error)) return Fail(reason, "The library cannot be written: " + error);
    return true;
}

}  // namespace

ToothButtonTypeInfo::ToothButtonTypeInfo() = default;
ToothButtonTypeInfo::~ToothButtonTypeInfo() = default;

bool ToothButtonTypeInfo::ReadBytes(const std::string& bytes, Layout layout) {
    // Detect goes by the tag, while Tagged skips kTagBytes without testing for one.
    const bool tagged = layout == Layout::Tagged || (layout == Layout::Detect && typelibrary::HasTag(bytes));
    // An untagged read starts at byte 0 and would take the tag for type data.
    if (layout == Layout::Untagged && typelibrary::HasTag(bytes)) return false;
    std::vector<typelibrary::TypeBlobs> types;
    if (!typelibrary::ReadLayout(bytes, tagged ? typelibrary::kTagBytes : 0, tagged, types)) return false;
    // Every blob is made before anything changes: a damaged one refuses the file.
    std::vector<vtkSmartPointer<vtkPolyData>> meshes;
    std::vector<vtkSmartPointer<vtkImageData>> images;
    for (const typelibrary::TypeBlobs& type : types) {
        meshes.push_back(CommonMeshFromBlob(type.mesh.data(), type.mesh.size()));
        images.push_back(CommonImageFromBlob(type.image.data(), type.image.size()));
        if (!meshes.back() || !images.back()) return false;
    }
    // Both collections are refilled in the same order, so one index finds the mesh and the picture
    // of a type. The collection objects stay, so pointers from GetMeshes and GetImages remain
    // valid.
    Meshes->RemoveAllItems();
    Images->RemoveAllItems();
    for (std::size_t i = 0; i < types.size(); ++i) {
        Meshes->AddItem(meshes[i]);
        Images->AddItem(images[i]);
    }
    TypeCount = static_cast<int>(types.size());
    // A forced layout says nothing about the file's kind, so Kind keeps its value.
    if (layout == Layout::Detect) Kind = tagged ? 1 : 0;
    return true;
}

// The layout holds for the fallback copy too: an untagged load refuses a tagged copy there as
// well.
bool ToothButtonTypeInfo::LoadAs(const std::string& path, const char* fallbackName, Layout layout) {
    std::string bytes;
    if (files::ReadFile(path, bytes) && ReadBytes(bytes, layout)) return true;
    // A missing or damaged case copy: the program's own (none before the
    // program folder is known).
    return !Folder.empty() && files::ReadFile(files::FindPath(Folder, std::string("res\\") + fallbackName), bytes) &&
           ReadBytes(bytes, layout);
}

bool ToothButtonTypeInfo::Load(const std::string& path) { return LoadAs(path, "buttonSRC.tb", Layout::Detect); }

bool ToothButtonTypeInfoA::Load(const std::string& path) { return LoadAs(path, "buttonSRC.tb", Layout::Untagged); }

bool ToothBracketTypeInfo::Load(const std::string& path) { return LoadAs(path, "bracketSRC.tb", Layout::Tagged); }

bool ToothButtonTypeInfo::WriteTagged(const std::vector<std::string>& names, const std::string& folder,
                                      const std::string& path, std::string* reason) {
    return Write(names, folder, path, true, reason);
}

bool ToothButtonTypeInfo::WriteUntagged(const std::vector<std::string>& names, const std::string& folder,
                                        const std::string& path, std::string* reason) {
    return Write(names, folder, path, false, reason);
}
