// The tooth data file of a case: the crown mesh and local frame of every
// tooth, the pins and the upper jaw's placement matrix. Reads the file
// (checking every count and size against the bytes present), writes the case
// back and exports the teeth as STL files. Owns the meshes.
//
// Layout (little-endian), 2516-byte header then the tooth blobs:
//   0-9      text: "." + two version digits + case number, or a case number
//   10-49    presence byte per slot
//   52-211   blob size per slot      212-371 point count per slot
//   372-531  triangle count per slot 532-2451 pin block (480 float32)
//   2452-2515 upper-jaw matrix, 16 float32 row by row
#pragma once

#include <vtkSmartPointer.h>

#include <cstddef>
#include <string>
#include <vector>

class DentalArchAssembly;
class ToothDataPlacement;
class ToothMeshPolyData;
class ToothPinSet;
class vtkMatrix4x4;

class ToothDataFile {
public:
    static constexpr int kSlotCount = 40;
    static constexpr int kHeaderSize = 2516;
    static constexpr int kTextSize = 10;
    // The longest case number a written (versioned) header carries whole.
    static constexpr int kMaxWrittenCaseLength = 6;

    enum class Pins { Keep, Omit };

    // The question the maintenance command asks before Write: Yes keeps the
    // pins, No writes a file without them.
    static const char* const kPinQuestion;

    ToothDataFile();
    virtual ~ToothDataFile();
    ToothDataFile(const ToothDataFile&) = delete;
    ToothDataFile& operator=(const ToothDataFile&) = delete;

    // Reads a case from "toothdata.dat" or a chosen ".dat"/".qzd" file. The
    // path must contain the file's case number or "toothdata.dat". On
    // failure returns false, keeps what the object held before and sets
    // GetLastError().
    bool Read(const std::string& path);
    // The same from bytes in memory; `path` is only checked, never opened.
    bool ReadBytes(const char* data, std::size_t size, const std::string& path);

    // Writes the case as "toothdata(<case number>).qzd" into `folder`
    // (through a temporary file and a rename), version 4.0, with the pins or
    // without them (-1e9 everywhere). With a placement the teeth and the upper
    // jaw are written where the arch model has them now. Returns false with
    // GetLastError() set when nothing was written.
    bool Write(const std::string& folder, Pins pins, ToothDataPlacement* placement = nullptr,
               std::string* writtenPath = nullptr);
    // The bytes Write stores; empty (GetLastError() set) when the case
    // cannot be written.
    std::vector<char> Encode(Pins pins, ToothDataPlacement* placement = nullptr);

    // One ASCII STL file per tooth, "tooth_05.stl" .. "tooth_32.stl", in
    // `folder`; each mesh placed by the arch model when a placement is given.
    bool ExportAllTeethStl(const std::string& folder, ToothDataPlacement* placement = nullptr);
    // One text STL file of a whole jaw (0 upper, else lower) as the arch
    // model shows it: its present, non-extracted crowns with their pins, and
    // its planted teeth. Written through a temporary file; false with
    // GetLastError() set when nothing was written.
    bool ExportJawStl(int jaw, DentalArchAssembly* arch, const std::string& path);

    ToothPinSet* GetPinSet() const;
    const std::string& GetCaseNumber() const { return CaseNumber; }
    double GetVersion() const { return Version; }
    const float* GetMatrix() const { return JawMatrix; }
    void SetMatrix(vtkMatrix4x4* m);
    int GetNumberOfTeeth() const { return NumberOfTeeth; }
    // The mesh of a slot, or null when the case has no tooth there.
    ToothMeshPolyData* GetToothMesh(int slot) const;

    // For building a case in code. A case number must be 1 to 9 letters or
    // digits that look numeric; false (nothing changed) otherwise.
    bool SetCaseNumber(const std::string& caseNumber);
    // Puts a mesh in a slot (the file takes a reference); null empties it.
    void SetToothMesh(int slot, ToothMeshPolyData* mesh);

    const std::string& GetLastError() const { return LastError; }

    // Case-number rule: only ASCII letters and digits, and numeric-looking
    // (a non-zero leading number, or a "0" among the first four characters).
    static bool IsValidCaseNumber(const std::string& text);

private:
    bool Refuse(const std::string& message);
    void ReleaseMeshes();

    std::string CaseNumber;
    double Version = 0.0;
    float JawMatrix[16];
    int NumberOfTeeth = 0;
    vtkSmartPointer<ToothMeshPolyData> ToothMeshes[kSlotCount];
    vtkSmartPointer<ToothPinSet> PinSet;  // the file's one reference
    std::string LastError;
};
