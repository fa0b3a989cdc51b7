/*
 * Builds a case's dental arch from its tooth data file and hands it to a callback or saves its
 * collision data. BuildArchModel does the shared assembly; WithCaseModel and RebuildArchData each
 * read the file first and let go of the arch before the file is destroyed.
 */
#include "tools/casetool/ArchBuilder.h"

#include "model/JawAssembly.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"

namespace casetool {

vtkSmartPointer<DentalArchAssembly> BuildArchModel(ToothDataFile& file) {
    auto arch = vtkSmartPointer<DentalArchAssembly>::New();
    arch->BuildFromToothData(&file);
    arch->SetCaseName(file.GetCaseNumber());
    // The placement is set before the rebuilds below, so that they run with the jaw in place; an
    // arch without an upper jaw goes without it.
    if (arch->UpperJaw) arch->UpperJaw->SetMatrix(file.GetMatrix());
    arch->RebuildJawTransforms();
    arch->UpdateCollisionFrames();
    arch->RebuildCollidableGeometry();
    return arch;
}

bool WithCaseModel(const std::string& caseFolder, std::string* error,
                   const std::function<bool(DentalArchAssembly& arch, ToothDataFile& file)>& work) {
    ToothDataFile file;
    if (!file.Read(files::FindPath(caseFolder, "toothdata.dat"))) {
        if (error) *error = file.GetLastError();
        return false;
    }
    vtkSmartPointer<DentalArchAssembly> arch = BuildArchModel(file);
    arch->ResetPoseAndMoveFrames();
    const bool done = work(*arch, file);
    // This drops only the reference held here, so work must not keep one of its own beyond the
    // call.
    arch = nullptr;
    return done;
}

bool RebuildArchData(const std::string& caseFolder, std::string* error, std::string* writtenPath) {
    ToothDataFile file;
    if (!file.Read(files::FindPath(caseFolder, "toothdata.dat"))) {
        if (error) *error = file.GetLastError();
        return false;
    }
    // The folder is made before the model is built, so a failure here costs no rebuild.
    const std::string folder = files::FindPath(caseFolder, "Working Folder");
    if (!files::MakeFolders(folder)) {
        if (error) *error = "cannot make the folder " + folder;
        return false;
    }
    const std::string path = files::JoinPath(folder, "bufferdata.dat");
    bool saved = false;
    {
        vtkSmartPointer<DentalArchAssembly> arch = BuildArchModel(file);
        arch->RebuildCollisionState(73);
        saved = arch->SaveArchFile(path);
    }  // the model goes before the file whose meshes it uses
    if (!saved) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    if (writtenPath) *writtenPath = path;
    return true;
}

}  // namespace casetool
