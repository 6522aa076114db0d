// Writes a seed corpus for the decoder fuzzer: small own-form files of every
// layout and coding form, and the same files with a header (and its CRC)
// claiming a huge image, so the fuzzer starts at the size checks.

#include "zorfastpng.h"
#include "zorfastpng_p.h"

#include <cstdio>
#include <string>

namespace {

bool writeClaimingHuge(const std::string &folder, int index, const std::vector<std::uint8_t> &pixels,
                       std::uint32_t side, std::uint32_t channels, std::uint32_t options)
{
    std::vector<std::uint8_t> png;
    if (!FastPngEncode(pixels.data(), side, side, channels, side * channels, png, options))
        return false;
    FastPngDetail::writeBE32(png.data() + 16, 32768);
    FastPngDetail::writeBE32(png.data() + 20, 32767);
    FastPngDetail::writeBE32(png.data() + 29, FastPngCrc32(png.data() + 12, 17, 0));
    const std::string path = folder + "/seed" + std::to_string(index) + ".png";
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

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
                if (side == 3 && !writeClaimingHuge(argv[1], written++, pixels, side, channels, options))
                    return 1;
            }
        }
    }
    return 0;
}
