// libFuzzer target for the treatment-plan package import (built only with
// MALVORA_FUZZ): each input is imported into a fresh case folder, in one of
// three shapes chosen by the input's length (complete; a folder where
// toothbutton.tb goes; no upper plan folder). A refused import must leave
// every file of the case as it was.
#include "core/TreatmentPlanPackage.h"
#include "support/FuzzSupport.h"

#include <cstdint>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const OpenCaseInfo kCase{"3.5.1", "10001", 2.0f};

std::string MakeCase(int shape) {
    const std::string c = fuzzsupport::ScratchFolder() + "/case";
    std::error_code ec;
    fs::remove_all(c, ec);
    const fs::path treatment = fs::path(c) / "Working Folder" / "Treatment";
    fs::create_directories(treatment / "DownArch");
    if (shape != 2) fs::create_directories(treatment / "UpArch");
    fuzzsupport::WriteBytes((treatment / "Data.dat").string(), "data of the case");
    if (shape == 1) fs::create_directories(fs::path(c) / "Working Folder" / "toothbutton.tb");
    else fuzzsupport::WriteBytes((fs::path(c) / "Working Folder" / "toothbutton.tb").string(), "tb of the case");
    fuzzsupport::WriteBytes((treatment / "UpArch" / "Plan 1").string(), "an existing plan");
    return c;
}

std::string Seed() {
    const std::string c = MakeCase(0);
    const fs::path treatment = fs::path(c) / "Working Folder" / "Treatment";
    fuzzsupport::WriteBytes((treatment / "DownArch" / "lower").string(), "lower plan");
    TreatmentPlanPackage package;
    package.SetShowMessages(false);
    package.SetUpArchPlanFile((treatment / "UpArch" / "Plan 1").string());
    package.SetDownArchPlanFile((treatment / "DownArch" / "lower").string());
    package.SetProgramFolder(c);
    const std::string out = fuzzsupport::ScratchFolder() + "/seed.Rx";
    if (!package.Write("10001", out, kCase)) std::abort();
    return fuzzsupport::ReadBytes(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"plan.Rx", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string package = fuzzsupport::ScratchFolder() + "/input.Rx";
    fuzzsupport::WriteBytes(package, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string c = MakeCase(static_cast<int>(size % 3));
    const auto before = fuzzsupport::Snapshot(c);
    TreatmentPlanPackage import;
    import.SetShowMessages(false);
    import.SetProgramFolder(c);
    if (!import.Import(package, kCase))
        fuzzsupport::Require(fuzzsupport::Snapshot(c) == before, "a refused import changed the case");
    return 0;
}
