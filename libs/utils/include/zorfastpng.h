#pragma once

// The library's own PNG codec for 8-bit RGB and RGBA. The encoder writes one
// restricted, quickly decoded PNG form (a single IDAT with one deflate block
// whose only matches repeat the previous pixel), marked by the private chunk
// "fdEC"; the decoder reads exactly that form and declines everything else
// with a result code. Plain functions over byte buffers, no Qt.

#include "zorutils_export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Encoder option bits.
enum FastPngEncodeOption : std::uint32_t {
    FastPngComputedCode = 1u << 0, // a Huffman code from the image's own statistics
    FastPngStoredOnly = 1u << 1,   // uncompressed deflate blocks
    // The pixels are 32-bit words 0xffRRGGBB (Qt's RGB32) written as RGB
    // (channels 3), converted a row at a time instead of as a whole copy.
    FastPngSourceRgb32 = 1u << 2,
};

enum class FastPngResult : std::uint32_t {
    Ok = 0,
    NotOwnFormat = 1,
    BadArgument = 2,
    NotPng = 3,
    BadCrc = 4,
    BadDimensions = 5,
    OutputTooLarge = 6,
    BadChunks = 7,
    BadImageData = 8,
    CannotOpen = 9,
    FileTooLarge = 10,
    ReadFailed = 11,
    SeekFailed = 12,
};

// Reads the processor's vector features once; later calls return at once.
// Not synchronised: the Qt wrappers call it under a one-time guard.
ZORUTILS_EXPORT void FastPngDetectCpuFeatures();

// False, with the output untouched, when the arguments are refused (zero or
// over 2^24 wide or high, channels not 3 or 4, or not 3 with
// FastPngSourceRgb32, or an image whose stream could not fit in one PNG chunk).
ZORUTILS_EXPORT bool FastPngEncode(const std::uint8_t *pixels, std::uint32_t width, std::uint32_t height,
                                   std::uint32_t channels, std::size_t stride, std::vector<std::uint8_t> &out,
                                   std::uint32_t options = 0);
ZORUTILS_EXPORT bool FastPngEncodeToFile(const char *path, const std::uint8_t *pixels, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t channels, std::size_t stride,
                                         std::uint32_t options = 0);

ZORUTILS_EXPORT std::uint32_t FastPngCrc32(const std::uint8_t *data, std::size_t length, std::uint32_t previous);
ZORUTILS_EXPORT std::uint32_t FastPngAdler32(const std::uint8_t *data, std::size_t length, std::uint32_t previous);
ZORUTILS_EXPORT void FastPngFilterRow(int mode, std::uint32_t width, std::uint32_t channels, std::size_t rowBytes,
                                      const std::uint8_t *row, const std::uint8_t *previousRow, std::uint8_t *dest);

ZORUTILS_EXPORT FastPngResult FastPngParseChunks(const std::uint8_t *data, std::size_t length, std::uint32_t *width,
                                                 std::uint32_t *height, std::uint32_t *channels,
                                                 std::size_t *idatOffset, std::size_t *idatLength);
ZORUTILS_EXPORT FastPngResult FastPngReadInfo(const std::uint8_t *data, std::size_t length, std::uint32_t *width,
                                              std::uint32_t *height, std::uint32_t *channels);
// desiredChannels 0 keeps the file's channel count.
ZORUTILS_EXPORT FastPngResult FastPngDecode(const std::uint8_t *data, std::size_t length,
                                            std::vector<std::uint8_t> &out, std::uint32_t *width,
                                            std::uint32_t *height, std::uint32_t *channels,
                                            std::uint32_t desiredChannels = 0);
ZORUTILS_EXPORT FastPngResult FastPngDecodeFile(const char *path, std::vector<std::uint8_t> &out,
                                                std::uint32_t *width, std::uint32_t *height,
                                                std::uint32_t *channels, std::uint32_t desiredChannels = 0);

namespace FastPngDetail {
// Makes every operation take its portable path (tests compare both paths).
ZORUTILS_TESTS_EXPORT void setPortableOnly(bool portableOnly);
ZORUTILS_TESTS_EXPORT bool vectorPathActive();
ZORUTILS_TESTS_EXPORT bool foldingPathActive();
// Code lengths the computed-code builder gives for the literal/length weights.
ZORUTILS_TESTS_EXPORT std::vector<std::uint8_t> computedCodeLengths(const std::vector<std::uint16_t> &weights,
                                                                     int maxLength);
} // namespace FastPngDetail
