// libFuzzer targets for the arch data file and the coordinate files (built
// only with MALVORA_FUZZ; COORDINATE_FILES picks the second). The model is
// built once from a small case. A refused arch data file leaves the model's
// frames and collision engine as they were; whatever is read, every frame of
// the model stays usable.
//
// Coordinate input: the first 160 bytes are CoorHead.dat, the rest is cut
// into three equal parts: PoseCoor.dat, MoveCoor.dat and CollCoor.dat.
#include "ArchModelSeeds.h"

#include "collision/CollMouthType.h"
#include "platform/fs.h"

#include <cstdint>

namespace {

struct Model {
    std::unique_ptr<ToothDataFile> file = fuzzseeds::SmallCase();
    vtkSmartPointer<DentalArchAssembly> arch = casetool::BuildArchModel(*file);
    Model() { arch->RebuildCollisionState(73); }
};

Model& TheModel() {
    static Model* model = new Model;  // kept to the end: the model uses the file's meshes
    return *model;
}

std::string ArchSeed() {
    const std::string path = fuzzsupport::ScratchFolder() + "/seed.dat";
    if (!TheModel().arch->SaveArchFile(path)) std::abort();
    return fuzzsupport::ReadBytes(path);
}

std::string CoordinateSeed() {
    const std::string folder = fuzzsupport::ScratchFolder() + "/seed";
    files::MakeFolders(folder);
    TheModel().arch->SaveCoordinateFiles(folder, false);
    std::string out = fuzzsupport::ReadBytes(folder + "/CoorHead.dat");
    for (const char* name : {"PoseCoor.dat", "MoveCoor.dat", "CollCoor.dat"})
        out += fuzzsupport::ReadBytes(folder + "/" + name);
    return out;
}

void RequireSoundFrames(DentalArchAssembly* arch) {
    for (JawAssembly* jaw : {arch->UpperJaw, arch->LowerJaw})
        if (jaw) fuzzsupport::Require(fuzzseeds::SoundFrame(jaw->GetFrame()), "a jaw frame is not usable");
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot)
        if (ToothActor* t = arch->GetTooth(slot))
            for (int k = 0; k < 3; ++k)
                fuzzsupport::Require(fuzzseeds::SoundFrame(t->GetFrame(k)), "a tooth frame is not usable");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
#ifdef COORDINATE_FILES
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"coordinates", CoordinateSeed()}});
#else
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"bufferdata.dat", ArchSeed()}});
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DentalArchAssembly* arch = TheModel().arch;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
#ifdef COORDINATE_FILES
    const std::string folder = fuzzsupport::ScratchFolder() + "/coor";
    files::MakeFolders(folder);
    const std::size_t head = std::min<std::size_t>(size, 160);
    const std::size_t part = (size - head) / 3;
    fuzzsupport::WriteBytes(folder + "/CoorHead.dat", input.substr(0, head));
    fuzzsupport::WriteBytes(folder + "/PoseCoor.dat", input.substr(head, part));
    fuzzsupport::WriteBytes(folder + "/MoveCoor.dat", input.substr(head + part, part));
    fuzzsupport::WriteBytes(folder + "/CollCoor.dat", input.substr(head + 2 * part));
    arch->LoadCoordinateFiles(folder);
#else
    const std::string path = fuzzsupport::ScratchFolder() + "/bufferdata.dat";
    fuzzsupport::WriteBytes(path, input);
    const std::string before = fuzzseeds::FrameState(arch);
    CollMouthType* engine = arch->GetCollisionEngine();
    if (!arch->LoadArchFile(path)) {
        fuzzsupport::Require(arch->GetCollisionEngine() == engine && fuzzseeds::FrameState(arch) == before,
                             "a refused arch data file changed the model");
    }
#endif
    RequireSoundFrames(arch);
    return 0;
}
