#pragma once

// Internals shared by the fast PNG encoder, decoder and Huffman code builder.

#include "zorfastpng.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace FastPngDetail {

struct CpuFeatures
{
    bool sse = false;
    bool sse2 = false;
    bool sse3 = false;
    bool ssse3 = false;
    bool sse41 = false;
    bool pclmulqdq = false;
    bool detected = false;
};

const CpuFeatures &cpuFeatures();
// SSE to SSE4.1: Up filter and Adler-32.
bool useVectorPath();
// The vector path plus PCLMULQDQ: CRC-32.
bool useFoldingPath();

constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kMarkerData[5] = {0x52, 0x24, 0x93, 0xE3, 0x00};
constexpr std::uint32_t kMaxSide = 1u << 24;
// Largest chunk data length PNG allows.
constexpr std::uint64_t kMaxChunkLength = 0x7FFFFFFFu;
constexpr int kLitLenSymbols = 288;
constexpr int kDistSymbols = 32;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;
constexpr std::uint16_t kEndOfBlock = 256;
extern const std::uint8_t kCodeLengthOrder[kCodeLengthSymbols];

inline std::uint32_t readBE32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline void writeBE32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

inline std::uint64_t readLE64(const std::uint8_t *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // x86 only: little-endian
}

// Converts a row of 32-bit 0xffRRGGBB words to R,G,B bytes. The destination
// needs 4 bytes of room behind the row.
void rgb32ToRgbRow(const std::uint8_t *source, std::uint32_t width, std::uint8_t *dest);

// Deflate length symbols for the match lengths 3..258.
struct LengthCode
{
    std::uint16_t symbol;
    std::uint8_t extraBits;
};
const LengthCode &lengthCode(std::uint32_t length);
// Base length and extra-bit count of the length symbols 257..285.
std::uint16_t lengthBase(int symbol);
std::uint8_t lengthExtraBits(int symbol);

// Huffman code of one alphabet, codes bit-reversed for LSB-first output.
template <int N>
struct CodeTable
{
    std::array<std::uint8_t, N> lengths{};
    std::array<std::uint16_t, N> codes{};
};
using LitLenCode = CodeTable<kLitLenSymbols>;

std::uint16_t reverseBits(std::uint16_t code, int length);
// Canonical codes (RFC 1951) for the given lengths, stored bit-reversed.
template <int N>
void assignCanonicalCodes(CodeTable<N> &table, int symbols);

// The built-in codes: the ready-made stream prefix (zlib header, block header
// and dynamic header) and the per-symbol table it describes.
struct BuiltInCode
{
    const std::uint8_t *prefix;
    int prefixBytes;       // whole bytes of the prefix
    std::uint32_t tailBits; // the bits that start the next byte
    int tailBitCount;
    LitLenCode table;
};
const BuiltInCode &builtInCode(std::uint32_t channels);

// LSB-first bit writer into a reserved buffer: bits gather in a 64-bit
// accumulator and leave 8 bytes at a time; running out of space is sticky.
struct BitWriter
{
    std::uint8_t *out = nullptr;
    std::size_t pos = 0;
    std::size_t capacity = 0;
    std::uint64_t acc = 0;
    int bits = 0;
    bool overflow = false;

    void put(std::uint32_t value, int count)
    {
        acc |= std::uint64_t(value) << bits;
        bits += count;
    }
    void flush()
    {
        if (pos + 8 > capacity) {
            // The attempt is abandoned; drop the bits so the accumulator never
            // has to hold more than one step's worth.
            overflow = true;
            acc = 0;
            bits = 0;
            return;
        }
        std::memcpy(out + pos, &acc, 8);
        const int bytes = bits >> 3;
        pos += std::size_t(bytes);
        acc = bytes == 8 ? 0 : acc >> (bytes * 8);
        bits &= 7;
    }
    // Flushes and closes the partial byte; false when out of space.
    bool finish()
    {
        flush();
        if (overflow)
            return false;
        if (bits > 0) {
            pos += 1;
            acc = 0;
            bits = 0;
        }
        return true;
    }
};

// Lengths of the literal/length and distance codes read from a dynamic block
// header.
struct DynamicHeader
{
    int hlit = 0;
    int hdist = 0;
    std::uint8_t litLenLengths[kLitLenSymbols + kDistSymbols] = {};
    std::uint8_t *distLengths() { return litLenLengths + hlit; }
    int shortestLength = 0;
};

// LSB-first bit reader; refills 32 bits when 31 or fewer remain and fails a
// refill that would pass the available bytes.
struct BitReader
{
    const std::uint8_t *data = nullptr;
    std::size_t available = 0;
    std::size_t pos = 0;
    std::uint64_t buf = 0;
    int count = 0;

    bool refill()
    {
        if (count > 31)
            return true;
        if (pos + 4 > available)
            return false;
        std::uint32_t word;
        std::memcpy(&word, data + pos, 4);
        buf |= std::uint64_t(word) << count;
        count += 32;
        pos += 4;
        return true;
    }
    std::uint32_t peek(int n) const { return std::uint32_t(buf & ((std::uint64_t(1) << n) - 1)); }
    void consume(int n)
    {
        buf >>= n;
        count -= n;
    }
    std::size_t bitPosition() const { return pos * 8 - std::size_t(count); }
};

// Decode table entry: symbol (bits 0-8), length (9-12), pair symbol (16-24)
// and its length (25-28).
inline int entrySymbol(std::uint32_t e) { return int(e & 0x1FF); }
inline int entryLength(std::uint32_t e) { return int((e >> 9) & 0xF); }
inline int entrySecondSymbol(std::uint32_t e) { return int((e >> 16) & 0x1FF); }
inline int entrySecondLength(std::uint32_t e) { return int((e >> 25) & 0xF); }

// Reads one dynamic block header (after BTYPE) and checks that it describes
// the restricted form for the channel count.
bool readDynamicHeader(BitReader &reader, DynamicHeader &header, std::uint32_t channels);

} // namespace FastPngDetail

bool FastPngBuildDecodeTable(int count, const std::uint8_t *lengths, std::uint32_t *table);
// Reads a dynamic block header into a decode table with pair entries.
bool FastPngReadDynamicHeader(FastPngDetail::BitReader &reader, std::uint32_t *table, std::uint32_t channels);

// Computed codes: weights in, lengths and codes out.
template <int N>
void FastPngBuildCode(FastPngDetail::CodeTable<N> &table, const std::uint16_t *weights, int symbols, int maxLength);

// Code state of the computed-code path: the weights of the literal/length and
// distance alphabets in, the built codes out.
struct FastPngCodeState
{
    std::uint16_t litLenWeights[FastPngDetail::kLitLenSymbols] = {};
    std::uint16_t distWeights[FastPngDetail::kDistSymbols] = {};
    FastPngDetail::LitLenCode litLen;
    FastPngDetail::CodeTable<FastPngDetail::kDistSymbols> dist;
};
bool FastPngWriteDynamicHeader(FastPngCodeState &state, FastPngDetail::BitWriter &writer);
