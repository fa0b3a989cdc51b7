// libFuzzer target for the resource package (built only with MALVORA_FUZZ):
// the table is read, every entry is turned into its mesh or image, and the
// package is extracted into an empty folder. An extract that fails must
// leave that folder empty; one that succeeds writes one file per entry.
#include "LoaderSeeds.h"

#include "core/ResFilesCollection.h"

#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Seed() {
    const std::string folder = fuzzsupport::ScratchFolder() + "/seed";
    fs::create_directories(folder);
    fuzzsupport::WriteBytes(folder + "/arrow.stl", fuzzseeds::TetrahedronStl(true));
    fuzzsupport::WriteBytes(folder + "/logo.bmp", fuzzseeds::SmallBmp(3, 2));
    const std::string out = fuzzsupport::ScratchFolder() + "/seed.tres";
    if (!ResFilesCollection::Write({"arrow.stl", "logo.bmp"}, {folder + "/arrow.stl", folder + "/logo.bmp"}, out))
        std::abort();
    return fuzzsupport::ReadBytes(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"small.tres", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::ScratchFolder() + "/input.tres";
    fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    {
        ResFilesCollection package;
        package.Read(path);
        for (int i = 0; i < package.GetEntryCount(); ++i) {
            package.GetMesh(i);
            package.GetImage(i);
        }
    }
    const std::string folder = fuzzsupport::ScratchFolder() + "/out";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    ResFilesCollection package;
    std::vector<std::string> problems;
    const int written = package.ExtractTo(path, folder, &problems);
    const auto files = fuzzsupport::Snapshot(folder);
    if (written < 0) {
        fuzzsupport::Require(files.empty(), "a failed extract left files");
        fuzzsupport::Require(!problems.empty(), "a failed extract gave no reason");
    } else {
        fuzzsupport::Require(problems.empty(), "an extract reported problems but succeeded");
        fuzzsupport::Require(static_cast<int>(files.size()) <= written && written == package.GetEntryCount(),
                             "an extract wrote other than one file per entry");
    }
    return 0;
}
