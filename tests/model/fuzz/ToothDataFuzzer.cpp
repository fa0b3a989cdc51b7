// libFuzzer target for the tooth data file (built only with MALVORA_FUZZ).
// A refused file leaves the case that was loaded before as it was; an
// accepted one holds crowns no larger than a tooth, with finite points.
#include "ArchModelSeeds.h"

#include <vtkPolyData.h>

#include <cstdint>

namespace {

const std::vector<char>& SeedBytes() {
    static const std::vector<char> bytes = [] {
        std::unique_ptr<ToothDataFile> file = fuzzseeds::SmallCase();
        return file->Encode(ToothDataFile::Pins::Keep);
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::string old = std::string(SeedBytes().data(), SeedBytes().size());
    // The older form: a case number without version mark.
    old.replace(0, ToothDataFile::kTextSize, std::string("100001\0\0\0\0", ToothDataFile::kTextSize));
    fuzzsupport::SeedEmptyCorpus(argc, argv,
                                 {{"toothdata.dat", std::string(SeedBytes().data(), SeedBytes().size())},
                                  {"toothdata-old.dat", old}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ToothDataFile file;
    if (!file.ReadBytes(SeedBytes().data(), SeedBytes().size(), "toothdata.dat")) std::abort();
    if (!file.ReadBytes(reinterpret_cast<const char*>(data), size, "case/toothdata.dat")) {
        fuzzsupport::Require(!file.GetLastError().empty(), "a refusal without a message");
        fuzzsupport::Require(file.Encode(ToothDataFile::Pins::Keep) == SeedBytes(), "a refused file changed the case");
        return 0;
    }
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        if (!mesh || mesh->GetNumberOfPoints() == 0) continue;
        double b[6];
        mesh->GetBounds(b);
        for (int k = 0; k < 3; ++k)
            fuzzsupport::Require(std::isfinite(b[2 * k]) && std::isfinite(b[2 * k + 1]) &&
                                     b[2 * k + 1] - b[2 * k] <= ToothMeshPolyData::kMaxCrownExtent,
                                 "an accepted crown is larger than a tooth");
    }
    return 0;
}
