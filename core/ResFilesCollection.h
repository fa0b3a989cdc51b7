// The resource package (.tres): the meshes and texture images the 3-D panels
// draw besides the teeth, looked up by name. Little-endian, no magic number:
//   0  int32 N, then N entries, each a 268-byte header and its data:
//      0   int32 type (0 mesh blob, 1 image blob)
//      4   int32 position of this header in the file (the first is 4)
//      8   int32 data size
//      12  char[256] name: the source file's name less its extension,
//          NUL-terminated GBK text
//      268 the data
// An empty package may also be a file of 0 bytes.
#pragma once

#include <vtkSmartPointer.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class vtkImageData;
class vtkPolyData;

class ResFilesCollection {
public:
    enum EntryType { kMesh = 0, kImage = 1 };
    static constexpr int kHeaderSize = 268;
    static constexpr int kNameWidth = 256;

    struct Entry {
        std::int32_t type = kMesh;
        std::int32_t dataOffset = 0;  // header position + 268
        std::int32_t dataSize = 0;
        std::string name;
    };

    ResFilesCollection() = default;
    virtual ~ResFilesCollection();
    ResFilesCollection(const ResFilesCollection&) = delete;
    ResFilesCollection& operator=(const ResFilesCollection&) = delete;

    // Reads the entry table and keeps the file open for the lookups. A file
    // that cannot be opened leaves the package empty. Every header is checked
    // against the file: the table ends before the first bad one. True when
    // the whole package is sound (a file of 0 bytes is an empty package).
    bool Read(const std::string& path);

    int GetEntryCount() const { return static_cast<int>(entries_.size()); }
    const Entry& GetEntry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }

    // New objects built from the entry's data; null for an index out of
    // range, an entry of size 0 or data that is not a sound blob of that kind.
    vtkSmartPointer<vtkPolyData> GetMesh(int index);
    vtkSmartPointer<vtkImageData> GetImage(int index);
    // The first entry of that kind whose name matches byte for byte; null
    // when there is none.
    vtkSmartPointer<vtkPolyData> GetMeshByName(const std::string& name);
    vtkSmartPointer<vtkImageData> GetImageByName(const std::string& name);

    // Writes a package of the listed files, names[i] being the file name of
    // paths[i], in list order: ".stl" files (any case) become meshes, ".bmp"
    // files images; other files are left out. A file is replaced only by a
    // complete package; a damaged STL file refuses the package. False, with
    // the reason in *error, on failure.
    static bool Write(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                      const std::string& outputPath, std::string* error = nullptr);

    // Reads the package into this object and writes every entry as
    // <name>.stl or <name>.bmp into the folder (ExtractAll: the package's
    // own folder), replacing files of those names. Names are made plain file
    // names first (separators and control characters become '_'). All or
    // nothing: returns the number of files written, or -1 when the package
    // cannot be read, its table is damaged or any entry cannot be extracted;
    // then no file of the folder is new or changed, and *problems (when
    // given) names every entry that could not be extracted.
    int ExtractAll(const std::string& packagePath, std::vector<std::string>* problems = nullptr);
    int ExtractTo(const std::string& packagePath, const std::string& folder,
                  std::vector<std::string>* problems = nullptr);

    // The name under which an entry is written out, without its extension.
    static std::string PlainFileName(const std::string& entryName);

private:
    void Clear();
    bool ReadData(int index, std::vector<char>& data);
    // Writes entry `index` as an STL or BMP file; false for unsound data.
    bool WriteEntryTo(int index, const std::string& path);

    std::vector<Entry> entries_;
    std::FILE* file_ = nullptr;
};
