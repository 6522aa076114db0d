// Writes a seed corpus for the decoder fuzzer: small own-form files of every
// layout and coding form.

#include "zorfastpng.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    FastPngDetectCpuFeatures();
    int written = 0;
    for (std::uint32_t channels : {3u, 4u}) {
        for (std::uint32_t options : {0u, std::uint32_t(FastPngComputedCode), std::uint32_t(FastPngStoredOnly)}) {
            for (std::uint32_t side : {1u, 3u, 17u, 40u}) {
                std::vector<std::uint8_t> pixels(std::size_t(side) * side * channels);
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = std::uint8_t((i / channels) % 7 == 0 ? i * 37 : (i % channels) * 60);
                const std::string path = std::string(argv[1]) + "/seed" + std::to_string(written++) + ".png";
                if (!FastPngEncodeToFile(path.c_str(), pixels.data(), side, side, channels, side * channels, options))
                    return 1;
            }
        }
    }
    return 0;
}
