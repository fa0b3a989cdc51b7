// libFuzzer target for the byte form of a collision height buffer (built only
// with MALVORA_FUZZ): the form as stored per tooth and direction in the arch
// data file. A refused form changes nothing; a read one writes a form that
// reads back to itself, and answers height queries inside and outside its grid.
#include "collision/CollBufferType.h"
#include "support/CrownFixtures.h"
#include "support/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kPointCount = 200;

std::string Seed(float step, int nx) {
    auto crown = crowns::MakeBox(0, 3, 0, 2, 3, 5, nx, 4, [](double x, double y) { return 5 + 0.1 * x * y; });
    CollBufferType built;
    built.setSteps(step, step);
    built.build(crown.get(), FrameType());
    std::string bytes(static_cast<std::size_t>(built.byteSize()), '\0');
    int p = 0;
    built.writeBytes(bytes.data(), p);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"box-0.3", Seed(0.3f, 6)}, {"box-0.5", Seed(0.5f, 3)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    CollBufferType buffer;
    int position = 0;
    if (!buffer.readBytes(bytes, size, position, kPointCount)) {
        fuzzsupport::Require(position == 0 && buffer.isDirty() && buffer.getCells().empty(),
                             "a refused form changed the buffer");
        return 0;
    }
    fuzzsupport::Require(position == buffer.byteSize() && static_cast<std::size_t>(position) <= size,
                         "the read form's size differs from its byte size");
    // Flags read as any non-zero byte are written as 1: the written form
    // must read back to itself.
    std::vector<char> written(static_cast<std::size_t>(buffer.byteSize()));
    int p = 0;
    buffer.writeBytes(written.data(), p);
    CollBufferType again;
    p = 0;
    fuzzsupport::Require(again.readBytes(written.data(), written.size(), p, kPointCount), "the written form is refused");
    std::vector<char> rewritten(written.size());
    p = 0;
    again.writeBytes(rewritten.data(), p);
    fuzzsupport::Require(rewritten == written, "the written form does not read back to itself");

    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const float x = static_cast<float>(buffer.columnX(0) + i * 0.37 * std::max(1, buffer.getXNum()) *
                                                                         buffer.getXStep() - 0.5);
            const float y = static_cast<float>(buffer.rowY(0) + j * 0.37 * std::max(1, buffer.getYNum()) *
                                                                      buffer.getYStep() - 0.5);
            float h;
            int vertex;
            if (buffer.heightAt(x, y, h, vertex))
                fuzzsupport::Require(vertex == -1 || vertex == CollBufferType::kNoVertex ||
                                         (vertex >= 0 && vertex < kPointCount),
                                     "a height names a vertex the tooth does not have");
            Vector3d surface;
            int v2;
            (void)buffer.depthAt(Vector3d(x, y, 1.0), surface, v2, Vector3d(x, y, 1.0));
        }
    (void)buffer.getTopQuad();
    return 0;
}
