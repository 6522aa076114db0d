// Processor-feature dispatch and the checksums and Up filter of the fast PNG
// codec. Every vector path gives the same bytes as its portable path.

#include "zorfastpng_p.h"

#include <cpuid.h>
#include <immintrin.h>

#include <atomic>

namespace FastPngDetail {
namespace {

CpuFeatures g_features;
std::atomic<bool> g_portableOnly{false};

constexpr std::uint32_t kAdlerBase = 65521;
// Largest byte count whose sums cannot overflow 32 bits before reduction.
constexpr std::size_t kAdlerNmax = 5552;

struct CrcTables
{
    std::uint32_t t[4][256];
    CrcTables()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n) {
            t[1][n] = (t[0][n] >> 8) ^ t[0][t[0][n] & 0xFF];
            t[2][n] = (t[1][n] >> 8) ^ t[0][t[1][n] & 0xFF];
            t[3][n] = (t[2][n] >> 8) ^ t[0][t[2][n] & 0xFF];
        }
    }
};

const CrcTables &crcTables()
{
    static const CrcTables tables;
    return tables;
}

// Works on the inverted CRC state.
std::uint32_t crcTablesUpdate(std::uint32_t crc, const std::uint8_t *p, std::size_t n)
{
    const auto &t = crcTables().t;
    while (n >= 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        crc ^= word;
        crc = t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
        p += 4;
        n -= 4;
    }
    while (n--)
        crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

__attribute__((target("sse4.1,pclmul"))) inline __m128i foldBlock(__m128i x, __m128i constants,
                                                                   const std::uint8_t *block)
{
    const __m128i lo = _mm_clmulepi64_si128(x, constants, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), _mm_loadu_si128(reinterpret_cast<const __m128i *>(block)));
}

// Folds whole 16-byte blocks into a 128-bit remainder by carry-less
// multiplication, then reduces it to 32 bits (Barrett). n >= 16, a multiple of 16.
__attribute__((target("sse4.1,pclmul"))) std::uint32_t crcFold(std::uint32_t crc, const std::uint8_t *p,
                                                               std::size_t n)
{
    const __m128i foldByOne = _mm_set_epi64x(0x0CCAA009ELL, 0x1751997D0LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);
    __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), _mm_cvtsi32_si128(int(crc)));
    p += 16;
    n -= 16;
    while (n >= 64) {
        x = foldBlock(x, foldByOne, p);
        x = foldBlock(x, foldByOne, p + 16);
        x = foldBlock(x, foldByOne, p + 32);
        x = foldBlock(x, foldByOne, p + 48);
        p += 64;
        n -= 64;
    }
    while (n >= 16) {
        x = foldBlock(x, foldByOne, p);
        p += 16;
        n -= 16;
    }
    // 128 -> 64 bits.
    __m128i t = _mm_clmulepi64_si128(x, foldByOne, 0x10);
    x = _mm_xor_si128(t, _mm_srli_si128(x, 8));
    // 96 -> 64 bits.
    const __m128i r5 = _mm_set_epi64x(0, 0x163CD6124LL);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), r5, 0x00);
    x = _mm_xor_si128(_mm_srli_si128(x, 4), t);
    // Barrett reduction to 32 bits.
    const __m128i poly = _mm_set_epi64x(0x1F7011641LL, 0x1DB710641LL);
    t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    x = _mm_xor_si128(x, t);
    return std::uint32_t(_mm_extract_epi32(x, 1));
}

std::uint32_t adlerPortable(std::uint32_t adler, const std::uint8_t *p, std::size_t n)
{
    std::uint32_t s1 = adler & 0xFFFF;
    std::uint32_t s2 = adler >> 16;
    while (n > 0) {
        std::size_t chunk = n < kAdlerNmax ? n : kAdlerNmax;
        n -= chunk;
        while (chunk--) {
            s1 += *p++;
            s2 += s1;
        }
        s1 %= kAdlerBase;
        s2 %= kAdlerBase;
    }
    return (s2 << 16) | s1;
}

// 16 bytes per step: lane-wise byte sums for s1, position-weighted sums for
// s2, reduced at least every kAdlerNmax bytes.
__attribute__((target("ssse3,sse4.1"))) std::uint32_t adlerVector(std::uint32_t adler, const std::uint8_t *p,
                                                                   std::size_t n)
{
    std::uint32_t s1 = adler & 0xFFFF;
    std::uint32_t s2 = adler >> 16;
    const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    while (n >= 16) {
        std::size_t blocks = n / 16;
        if (blocks > kAdlerNmax / 16)
            blocks = kAdlerNmax / 16;
        n -= blocks * 16;
        __m128i vs1 = _mm_cvtsi32_si128(int(s1));
        __m128i vs2 = _mm_cvtsi32_si128(int(s2));
        __m128i vs1Before = zero;
        while (blocks--) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            p += 16;
            vs1Before = _mm_add_epi32(vs1Before, vs1);
            vs1 = _mm_add_epi32(vs1, _mm_sad_epu8(bytes, zero));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_maddubs_epi16(bytes, weights), ones));
        }
        vs2 = _mm_add_epi32(vs2, _mm_slli_epi32(vs1Before, 4));
        auto sum = [](__m128i v) {
            v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
            v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
            return std::uint32_t(_mm_cvtsi128_si32(v));
        };
        s1 = sum(vs1) % kAdlerBase;
        s2 = sum(vs2) % kAdlerBase;
    }
    return adlerPortable((s2 << 16) | s1, p, n);
}

__attribute__((target("sse2"))) void filterUpVector(const std::uint8_t *row, const std::uint8_t *prev,
                                                    std::uint8_t *dest, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(prev + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + i), _mm_sub_epi8(a, b));
    }
    for (; i < n; ++i)
        dest[i] = std::uint8_t(row[i] - prev[i]);
}

void rgb32ToRgbPortable(const std::uint8_t *source, std::uint32_t width, std::uint8_t *dest)
{
    for (std::uint32_t x = 0; x < width; ++x, source += 4, dest += 3) {
        dest[0] = source[2];
        dest[1] = source[1];
        dest[2] = source[0];
    }
}

// Four pixels per step: 16 bytes in, 12 out, stored as 16 (the extra 4 are
// overwritten by the next step or fall into the room behind the row).
__attribute__((target("ssse3"))) void rgb32ToRgbVector(const std::uint8_t *source, std::uint32_t width,
                                                       std::uint8_t *dest)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::uint32_t x = 0;
    for (; x + 4 <= width; x += 4, source += 16, dest += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest), _mm_shuffle_epi8(pixels, order));
    }
    rgb32ToRgbPortable(source, width - x, dest);
}

} // namespace

void rgb32ToRgbRow(const std::uint8_t *source, std::uint32_t width, std::uint8_t *dest)
{
    if (useVectorPath())
        rgb32ToRgbVector(source, width, dest);
    else
        rgb32ToRgbPortable(source, width, dest);
}

const CpuFeatures &cpuFeatures() { return g_features; }

bool useVectorPath()
{
    const CpuFeatures &f = g_features;
    return !g_portableOnly.load(std::memory_order_relaxed) && f.sse && f.sse2 && f.sse3 && f.ssse3 && f.sse41;
}

bool useFoldingPath() { return useVectorPath() && g_features.pclmulqdq; }

void setPortableOnly(bool portableOnly) { g_portableOnly.store(portableOnly); }
bool vectorPathActive() { return useVectorPath(); }
bool foldingPathActive() { return useFoldingPath(); }

} // namespace FastPngDetail

using namespace FastPngDetail;

void FastPngDetectCpuFeatures()
{
    if (g_features.detected)
        return;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        g_features.sse = edx & (1u << 25);
        g_features.sse2 = edx & (1u << 26);
        g_features.sse3 = ecx & (1u << 0);
        g_features.pclmulqdq = ecx & (1u << 1);
        g_features.ssse3 = ecx & (1u << 9);
        g_features.sse41 = ecx & (1u << 19);
    }
    g_features.detected = true;
}

std::uint32_t FastPngCrc32(const std::uint8_t *data, std::size_t length, std::uint32_t previous)
{
    if (!data)
        return previous;
    std::uint32_t crc = ~previous;
    if (length >= 16 && useFoldingPath()) {
        const std::size_t whole = length & ~std::size_t(15);
        crc = crcFold(crc, data, whole);
        data += whole;
        length -= whole;
    }
    return ~crcTablesUpdate(crc, data, length);
}

std::uint32_t FastPngAdler32(const std::uint8_t *data, std::size_t length, std::uint32_t previous)
{
    if (!data)
        return 1;
    return useVectorPath() ? adlerVector(previous, data, length) : adlerPortable(previous, data, length);
}

void FastPngFilterRow(int mode, std::uint32_t /*width*/, std::uint32_t /*channels*/, std::size_t rowBytes,
                      const std::uint8_t *row, const std::uint8_t *previousRow, std::uint8_t *dest)
{
    if (mode == 0) {
        dest[0] = 0;
        std::memcpy(dest + 1, row, rowBytes);
    } else if (mode == 2) {
        dest[0] = 2;
        if (useVectorPath()) {
            filterUpVector(row, previousRow, dest + 1, rowBytes);
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i)
                dest[1 + i] = std::uint8_t(row[i] - previousRow[i]);
        }
    }
}
