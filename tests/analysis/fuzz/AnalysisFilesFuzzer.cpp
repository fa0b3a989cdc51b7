// libFuzzer targets for the files the analysis tools read (built only with
// MALVORA_FUZZ), one define a reader: CROWD_POINTS the crowding points
// (Crowd.dat), HEIGHT_FILE the model heights of the tooth-height check. A
// refused file leaves what was read before as it was; an accepted one holds
// only points and heights within a case.
#include "support/FuzzSupport.h"

#include "analysis/CrowdingRules.h"
#include "analysis/HeightVerification.h"
#include "core/CheckedValue.h"
#include "core/NurbsCurve.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

// Takes the length explicitly, so zero bytes in the input survive and do not cut it short.
std::string Input(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

#if defined(CROWD_POINTS)

namespace {

std::string Seed() {
    NurbsCurve upper, lower;
    for (int i = 0; i < 5; ++i) {
        upper.AddControlPoint(-20.0f + 10.0f * float(i), 15.0f - float(i % 3), 1.5f);
        lower.AddControlPoint(-18.0f + 9.0f * float(i), 13.0f - float(i % 2), -1.0f);
    }
    return crowding::WriteCrowdFile(upper, lower);
}

// Each coordinate has to pass checked::Coordinate, and one list may hold at most 100 points; the
// caller checks the upper and the lower list separately.
bool SoundPoints(const std::vector<Vector3f>& points) {
    for (const Vector3f& p : points)
        if (!checked::Coordinate(p.x) || !checked::Coordinate(p.y) || !checked::Coordinate(p.z)) return false;
    return points.size() <= 100;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"Crowd.dat", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Known points and two different lengths, so a refused read that cleared, resized, swapped or
    // partly filled the lists shows up below. The lengths are compared before the elements, so a
    // shortened list is never indexed.
    std::vector<Vector3f> upper(3, Vector3f(1, 2, 3)), lower(2, Vector3f(4, 5, 6));
    if (!crowding::ReadCrowdFile(Input(data, size), upper, lower)) {
        fuzzsupport::Require(upper.size() == 3 && lower.size() == 2 && upper[0].x == 1 && lower[1].z == 6,
                             "a refused file changed the points");
        return 0;
    }
    // Eight bytes plus three four-byte coordinates to a point: five upper and five lower points
    // make 8 + 12 * 10 = 128 bytes. Any other length means the reader accepted bytes it did not
    // use.
    fuzzsupport::Require(size == 8 + 12 * (upper.size() + lower.size()), "an accepted file holds bytes past its points");
    fuzzsupport::Require(SoundPoints(upper) && SoundPoints(lower), "an accepted file holds a point beyond a case");
    return 0;
}

#else  // HEIGHT_FILE

namespace {

std::string Path(const char* name) { return fuzzsupport::ScratchFolder() + "/" + name; }

// The rows as text, to tell whether they changed.
std::string Rows(const HeightVerification& check) {
    std::string out;
    for (const HeightRow& row : check.GetRows()) out += row.tooth + ' ' + row.model + ' ' + row.measured + '\n';
    return out;
}

// Puts the same two rows back before each input. The checker object is shared by all inputs, so
// without this a result would depend on the inputs that came before.
void Kept(HeightVerification& check) {
    check.Reset();
    check.AddRow("11", "9.50");
    check.AddRow("12", "8.25");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"heights.txt", "牙号 高度\r\n11 9.50\r\n12 8.25\r\n13 10.00\r\n"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once and kept for the whole run; Kept restores its rows each time.
    static HeightVerification* check = new HeightVerification;
    Kept(*check);
    const std::string before = Rows(*check);
    fuzzsupport::WriteBytes(Path("heights.txt"), Input(data, size));
    if (!check->ReadHeightFile(Path("heights.txt"))) {
        fuzzsupport::Require(Rows(*check) == before, "a refused height file changed the rows");
        fuzzsupport::Require(!check->GetHint().empty(), "a refused height file without its hint");
        return 0;
    }
    for (const HeightRow& row : check->GetRows()) {
        int tooth = 0;
        // from_chars accepts neither leading blanks nor a plus sign, so a tooth text starting with
        // one fails the check below.
        const auto whole = std::from_chars(row.tooth.data(), row.tooth.data() + row.tooth.size(), tooth);
        fuzzsupport::Require(whole.ec == std::errc() && tooth >= 1 && tooth <= HeightVerification::kLastSlot,
                             "an accepted height file holds a tooth no jaw has");
        char* end = nullptr;
        const float height = std::strtof(row.model.c_str(), &end);
        // strtof must consume the whole text: "9.5mm" would stop at the "m" and fail. The empty
        // test is needed on its own, because for an empty text the end pointer equals the text's
        // end too.
        fuzzsupport::Require(!row.model.empty() && end == row.model.c_str() + row.model.size() &&
                                 checked::Coordinate(height),
                             "an accepted height file holds a height no model has");
    }
    return 0;
}

#endif
