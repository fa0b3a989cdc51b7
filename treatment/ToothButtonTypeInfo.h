// The attachment and bracket type libraries: one mesh and one picture per
// type, read from a .tb library at every case open. A type's index is its
// place in the file; placed attachments and the case files store it.
// The overlay holds the three libraries for the panel's lifetime; the panel
// loads them and switches them with its attachment and bracket modes.
#pragma once

#include "app/IPanelOverlayTools.h"
#include "scene/OverlayToolInterfaces.h"

#include <vtkNew.h>

#include <string>
#include <vector>

class vtkDataSetCollection;
class vtkPolyDataCollection;

class ToothButtonTypeInfo : public ITypeLibrary, public IPanelTypeLibrary {
public:
    ToothButtonTypeInfo();
    ~ToothButtonTypeInfo() override;

    // The program folder, base of the fallback "res" copy.
    void SetFolder(const std::string& folder) { Folder = folder; }
    // Reads the library at path, or the program's copy when that file is
    // missing or refused. False when neither was read: the types stay.
    // Kind 1 when the file is tagged, 0 when not.
    virtual bool Load(const std::string& path);

    vtkPolyDataCollection* GetMeshes() const override { return Meshes; }
    vtkDataSetCollection* GetImages() const override { return Images; }
    int GetTypeCount() const override { return TypeCount; }
    int GetKind() override { return Kind; }
    void SetActive(bool active) override { Active = active; }
    bool IsActive() const { return Active; }

    // Writes a library of the named types from "<folder>/<name>.stl" and
    // "<folder>/<name>.bmp", through a temporary file. False, with the
    // reason and nothing written, when a file is missing or unreadable or
    // there are more names than the layout holds (127 tagged, 20 untagged).
    static bool WriteTagged(const std::vector<std::string>& names, const std::string& folder, const std::string& path,
                            std::string* reason = nullptr);
    static bool WriteUntagged(const std::vector<std::string>& names, const std::string& folder,
                              const std::string& path, std::string* reason = nullptr);

    // ---- the panel's view
    void SetProgramFolder(const std::string& folder) override { SetFolder(folder); }
    void LoadFile(const std::string& path) override { Load(path); }

protected:
    // How a library's bytes are read: tagged from byte 20, untagged from 0;
    // false refuses the file.
    enum class Layout { Detect, Untagged, Tagged };
    bool LoadAs(const std::string& path, const char* fallbackName, Layout layout);

private:
    bool ReadBytes(const std::string& bytes, Layout layout);

    std::string Folder;
    int Kind = 0;
    vtkNew<vtkDataSetCollection> Images;
    vtkNew<vtkPolyDataCollection> Meshes;
    int TypeCount = 0;
    bool Active = false;
};

// The newer attachments: the same library file, always read untagged; a
// tagged file is refused. The kind stays as it was.
class ToothButtonTypeInfoA : public ToothButtonTypeInfo {
public:
    bool Load(const std::string& path) override;
};

// The brackets: "bracketSRC.tb", always read tagged, the tag not looked at.
// The kind stays as it was.
class ToothBracketTypeInfo : public ToothButtonTypeInfo {
public:
    bool Load(const std::string& path) override;
};
