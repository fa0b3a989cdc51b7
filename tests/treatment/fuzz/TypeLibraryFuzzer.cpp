// libFuzzer target for the attachment and bracket type libraries (built only
// with MALVORA_FUZZ): each input is read by the three libraries; a refused
// file must leave the types read before.
#include "support/FuzzSupport.h"
#include "treatment/ToothButtonTypeInfo.h"

#include <vtkPolyDataCollection.h>

#include <cstdint>
#include <cstring>

namespace {

// One type: a triangle and a 1 x 1 picture, untagged.
std::string Seed() {
    // The fixed part is 324 bytes and stays zero except for the fields set below. The two size
    // fields must match what is appended after it: 12 + 36 + 12 = 60 bytes of mesh, then 32 + 3 =
    // 35 bytes of picture, 419 bytes in all.
    std::string bytes(324, '\0');
    bytes[0] = 1;
    const std::int32_t meshSize = 12 + 36 + 12, imageSize = 32 + 3;
    std::memcpy(&bytes[84], &meshSize, 4);
    std::memcpy(&bytes[244], &imageSize, 4);
    const std::int32_t counts[3] = {3, 1, 0};
    bytes.append(reinterpret_cast<const char*>(counts), 12);
    const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    bytes.append(reinterpret_cast<const char*>(points), 36);
    const std::int32_t triangle[3] = {0, 1, 2};
    bytes.append(reinterpret_cast<const char*>(triangle), 12);
    // Twenty bytes here and the 12 of the spacing make up the 32 in imageSize; the three pixel
    // bytes are the rest.
    const std::int32_t image[5] = {3, 1, 1, 1, 1};
    bytes.append(reinterpret_cast<const char*>(image), 20);
    const float spacing[3] = {1, 1, 1};
    bytes.append(reinterpret_cast<const char*>(spacing), 12);
    bytes.append("\x10\x20\x30", 3);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string seed = Seed();
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"plain.tb", seed}, {"tagged.tb", std::string(".3_bracket") + std::string(10, '\0') + std::string(1, '\0')}});
    // Written once, because every input loads this same file first to have types that a refusal
    // could damage.
    fuzzsupport::WriteBytes(fuzzsupport::ScratchFolder() + "/seed.tb", seed);
    return 0;
}

// The libraries are built anew for each input, so nothing read from one input can affect the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::ScratchFolder() + "/input.tb";
    fuzzsupport::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
    ToothButtonTypeInfo first;
    ToothButtonTypeInfoA second;
    ToothBracketTypeInfo brackets;
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (ToothButtonTypeInfo* library : {&first, static_cast<ToothButtonTypeInfo*>(&second),
                                         static_cast<ToothButtonTypeInfo*>(&brackets)}) {
        library->SetFolder(fuzzsupport::ScratchFolder() + "/none");
        if (!library->Load(fuzzsupport::ScratchFolder() + "/seed.tb")) continue;
        const int before = library->GetTypeCount();
        // An accepted input may change the counts freely; only a refusal is held to the earlier
        // ones.
        if (!library->Load(path))
            fuzzsupport::Require(library->GetTypeCount() == before && library->GetMeshes()->GetNumberOfItems() == before,
                                 "a refused library changed the types");
    }
    return 0;
}
