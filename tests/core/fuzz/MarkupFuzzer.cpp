// libFuzzer entry for the XML document class (built only with MALVORA_FUZZ).
#include "MarkupFuzzBody.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!markup_test::RunMarkupOnce(data, size)) std::abort();
    return 0;
}
