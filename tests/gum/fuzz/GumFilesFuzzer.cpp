// libFuzzer targets for the gum files (built only with MALVORA_FUZZ):
// GUM_LINES the gum-line file GumLineInfo.gl of the sample case, CUT_PLANES
// the cut-plane file. An accepted file holds only points within a case; a
// refused cut-plane file leaves the planes as they were, a refused gum-line
// file loads no gum.
#include "support/FuzzSupport.h"
#include "support/GumFixtures.h"

#include "core/CheckedValue.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumLineInfo.h"
#include "platform/fs.h"

#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <cstdint>
#include <cstring>

namespace {

std::string Input(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// The folder is made once, on the first call, and the same path is handed back afterwards, so each
// input overwrites the file of the one before it. A folder that can't be made ends the process,
// since no input could then be loaded.
const std::string& CaseFolder() {
    static const std::string folder = [] {
        const std::string f = fuzzsupport::ScratchFolder() + "/case";
        if (!files::MakeFolders(f + "/Working Folder")) std::abort();
        return f;
    }();
    return folder;
}

}  // namespace

#if defined(GUM_LINES)

namespace {

// A sample whose gum lines did not load stops the run here, so neither the seed file nor the arch
// used for each input comes from a failed load.
gumfixtures::GumSample& Sample() {
    static auto* sample = new gumfixtures::GumSample(false);  // kept to the end, as the case it stands for
    if (!sample->lines || !sample->lines->IsLoaded()) std::abort();
    return *sample;
}

// Called with the sample's folder to read the seed and with the scratch case to write inputs, so
// the sample's own file is not overwritten.
std::string GumFile(const std::string& folder) { return folder + "/Working Folder/GumLineInfo.gl"; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"GumLineInfo.gl", fuzzsupport::ReadBytes(GumFile(Sample().folder.path()))}});
    return 0;
}

// Each input gets a new GumLineInfo, so no gum line loaded from an earlier input can pass for a
// result of this one. The arch is borrowed from the one shared sample.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteBytes(GumFile(CaseFolder()), Input(data, size));
    vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
    lines->SetDentalArch(Sample().arch());
    lines->LoadFile(CaseFolder());
    for (int slot = 0; slot < ToothPointMarkers::kSlotCount; ++slot) {
        if (!lines->IsLoaded()) {
            fuzzsupport::Require(lines->GetPointCount(slot) == 0 && lines->GetToothGumLine(slot) == nullptr,
                                 "a refused gum-line file left gum lines");
            continue;
        }
        for (int i = 0; i < ToothPointMarkers::kPointsPerSlot; ++i) {
            const TaggedPoint3f& p = lines->GetPoint(slot, i);
            // An x of kEmpty alone marks a key point as unset, and its y and z then go unchecked.
            // Otherwise all three must lie within a case.
            fuzzsupport::Require(p.x == TaggedPoint3f::kEmpty || (checked::Coordinate(p.x) && checked::Coordinate(p.y) &&
                                                                  checked::Coordinate(p.z)),
                                 "an accepted gum-line file holds a key point beyond a case");
        }
        if (vtkPolyData* line = lines->GetToothGumLine(slot)) {
            for (vtkIdType i = 0; i < line->GetNumberOfPoints(); ++i) {
                double p[3];
                line->GetPoint(i, p);
                fuzzsupport::Require(checked::Coordinates(p, 3), "an accepted gum line runs beyond a case");
            }
        }
    }
    return 0;
}

#else  // CUT_PLANES

namespace {

std::string PlaneFile() { return CaseFolder() + "/Working Folder/GumCutPlaneInfo.gcp"; }

// Each slot is passed its own amounts, slot 10 an inset of 0.1 and a tilt of -0.2, so the planes
// differ from slot to slot.
std::string Seed() {
    gum::GingivaSurface2 g;
    for (int slot = 0; slot < 40; ++slot) {
        g.AddCutInset(slot, 0.01f * float(slot));
        g.AddCutTilt(slot, -0.02f * float(slot));
    }
    if (!g.SaveCutPlaneInfo(CaseFolder())) std::abort();
    return fuzzsupport::ReadBytes(PlaneFile());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"GumCutPlaneInfo.gcp", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Seed() itself writes the plane file, so it has to run before the input is written there.
    // Being static, it runs for the first input only.
    static const std::string seed = Seed();
    gum::GingivaSurface2 g;
    fuzzsupport::WriteBytes(PlaneFile(), seed);
    g.LoadCutPlaneInfo(CaseFolder());
    // The planes as the seed file left them, which a refused input must leave in place.
    gum::GingivaSurface2::CutPlane before[40];
    for (int slot = 0; slot < 40; ++slot) before[slot] = g.GetCutPlane(slot);
    const std::string input = Input(data, size);
    fuzzsupport::WriteBytes(PlaneFile(), input);
    g.LoadCutPlaneInfo(CaseFolder());
    // 320 bytes are 40 slots of 8 bytes each. With any other size taken starts false, so the &&
    // below never reads past the end of a shorter input.
    bool kept = true, taken = size == 320;
    for (int slot = 0; slot < 40; ++slot) {
        const auto& now = g.GetCutPlane(slot);
        // Bytes are compared rather than floats, so a NaN equals itself and 0 differs from -0.
        // Slot 3 is held against bytes 24 to 31 of the input.
        kept = kept && std::memcmp(&now, &before[slot], 8) == 0;
        taken = taken && std::memcmp(&now, input.data() + 8 * slot, 8) == 0;
        fuzzsupport::Require(checked::InRange(now.insetScale, -1000, 1000) && checked::InRange(now.tilt, -1000, 1000),
                             "a cut plane beyond a case");
    }
    // One of the two must hold over all 40 slots: a single slot changed while another differs from
    // the input fails both. An input equal to the seed satisfies both.
    fuzzsupport::Require(kept || taken, "a cut-plane file was taken in part");
    return 0;
}

#endif
