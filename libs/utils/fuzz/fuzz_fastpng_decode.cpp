// libFuzzer target for the fast PNG decoder: every input must end in a result
// code without reading or writing outside the buffers, and whatever decodes
// must survive an encode/decode round trip unchanged.

#include "zorfastpng.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FastPngDetectCpuFeatures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t w = 0, h = 0, c = 0;
    FastPngReadInfo(data, size, &w, &h, &c);
    for (std::uint32_t desired : {0u, 3u, 4u}) {
        std::vector<std::uint8_t> pixels;
        if (FastPngDecode(data, size, pixels, &w, &h, &c, desired) != FastPngResult::Ok)
            continue;
        if (pixels.size() != std::size_t(w) * h * c)
            std::abort();
        if (std::size_t(w) * h > (1u << 20))
            continue;
        for (std::uint32_t options : {0u, std::uint32_t(FastPngComputedCode), std::uint32_t(FastPngStoredOnly)}) {
            std::vector<std::uint8_t> png, again;
            if (!FastPngEncode(pixels.data(), w, h, c, std::size_t(w) * c, png, options))
                std::abort();
            std::uint32_t w2 = 0, h2 = 0, c2 = 0;
            if (FastPngDecode(png.data(), png.size(), again, &w2, &h2, &c2) != FastPngResult::Ok || again != pixels
                || w2 != w || h2 != h || c2 != c)
                std::abort();
        }
    }
    return 0;
}
