// Huffman codes of the fast PNG codec: deflate's length tables, the two
// built-in codes and codes computed from an image's own statistics.

#include "zorfastpng_p.h"

#include <algorithm>

namespace FastPngDetail {

const std::uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

namespace {

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

struct LengthTable
{
    LengthCode codes[259];
    LengthTable()
    {
        for (int s = 0; s < 29; ++s) {
            const int end = s == 28 ? 259 : kLengthBase[s + 1];
            for (int len = kLengthBase[s]; len < end; ++len)
                codes[len] = {std::uint16_t(257 + s), kLengthExtra[s]};
        }
        // 258 has its own symbol, not the last extra value of 284.
        codes[258] = {285, 0};
    }
};

const std::uint8_t kPrefix3[62] = {
    0x78, 0x01, 0xED, 0xC3, 0x03, 0xB0, 0x6E, 0x59, 0x7A, 0x80, 0xE1, 0xF7, 0xFB, 0xD6, 0xDA, 0xF8,
    0x71, 0x7C, 0xAD, 0xBE, 0x6D, 0x0C, 0x32, 0xC9, 0xC4, 0xB6, 0x6D, 0xDB, 0xB6, 0x6D, 0xDB, 0xB6,
    0x6D, 0xDB, 0xC9, 0x24, 0x93, 0x99, 0x69, 0xEB, 0xF6, 0x35, 0x8E, 0xCF, 0x8F, 0x8D, 0xB5, 0xD6,
    0x97, 0x5D, 0x75, 0xAA, 0x4E, 0x75, 0x75, 0x3A, 0xCE, 0x4D, 0xD2, 0xD9, 0xA9, 0x7A};
const std::uint8_t kPrefix4[61] = {
    0x78, 0x01, 0xE5, 0xC4, 0x63, 0xB4, 0x25, 0x67, 0xDA, 0x80, 0xE1, 0xFB, 0x79, 0xAB, 0x6A, 0xF3,
    0xD8, 0xE7, 0xB4, 0x6D, 0xC4, 0xB6, 0x33, 0x33, 0x49, 0x06, 0xC9, 0xD8, 0xB6, 0x6D, 0xDB, 0xB6,
    0x11, 0x8C, 0x62, 0xDB, 0x66, 0xDB, 0x3C, 0x7D, 0xAC, 0xCD, 0xAA, 0x7A, 0x9F, 0x6F, 0xD5, 0x8F,
    0xB3, 0xD6, 0x5E, 0xBD, 0x3A, 0x99, 0x68, 0xA6, 0x67, 0xBE, 0xF7, 0xC7, 0x75};

// Reads the literal/length lengths back out of a ready-made prefix, so the
// per-symbol table agrees with the header bit for bit.
BuiltInCode deriveBuiltIn(const std::uint8_t *prefix, int bytes, std::uint32_t tailBits, int tailBitCount,
                          std::uint32_t channels)
{
    BuiltInCode code{prefix, bytes, tailBits, tailBitCount, {}};
    std::uint8_t stream[80] = {};
    std::memcpy(stream, prefix, std::size_t(bytes));
    stream[bytes] = std::uint8_t(tailBits);
    BitReader reader;
    reader.data = stream;
    reader.available = sizeof(stream);
    reader.buf = readLE64(stream + 2) >> 3;
    reader.count = 61;
    reader.pos = 10;
    DynamicHeader header;
    if (readDynamicHeader(reader, header, channels)) {
        for (int s = 0; s < header.hlit; ++s)
            code.table.lengths[std::size_t(s)] = header.litLenLengths[s];
        assignCanonicalCodes(code.table, kLitLenSymbols);
    }
    return code;
}

// In-place minimum-redundancy code lengths (Moffat and Katajainen) over
// weights sorted ascending; sums are 32-bit so they cannot wrap.
void minimumRedundancy(std::uint32_t *a, int n)
{
    if (n == 0)
        return;
    if (n == 1) {
        a[0] = 0;
        return;
    }
    a[0] += a[1];
    int root = 0;
    int leaf = 2;
    for (int next = 1; next < n - 1; ++next) {
        if (leaf >= n || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = std::uint32_t(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = std::uint32_t(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next)
        a[next] = a[a[next]] + 1;
    int avail = 1;
    int used = 0;
    std::uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (avail > 0) {
        while (root >= 0 && a[root] == depth) {
            ++used;
            --root;
        }
        while (avail > used) {
            a[next--] = depth;
            --avail;
        }
        avail = 2 * used;
        ++depth;
        used = 0;
    }
}

// Stable ascending sort of symbols by 16-bit weight: radix on the low byte,
// then the high byte when any weight needs it.
void sortByWeight(std::uint16_t *symbols, int n, const std::uint16_t *weights)
{
    std::uint16_t tmp[kLitLenSymbols];
    auto pass = [&](const std::uint16_t *from, std::uint16_t *to, int shift) {
        int counts[257] = {};
        for (int i = 0; i < n; ++i)
            ++counts[((weights[from[i]] >> shift) & 0xFF) + 1];
        for (int i = 1; i < 257; ++i)
            counts[i] += counts[i - 1];
        for (int i = 0; i < n; ++i)
            to[counts[(weights[from[i]] >> shift) & 0xFF]++] = from[i];
    };
    pass(symbols, tmp, 0);
    bool wide = false;
    for (int i = 0; i < n; ++i)
        wide = wide || weights[symbols[i]] >= 256;
    if (wide)
        pass(tmp, symbols, 8);
    else
        std::copy(tmp, tmp + n, symbols);
}

// Run-length coded code lengths (RFC 1951 symbols 0-18 with extra values).
struct LengthRuns
{
    std::uint8_t symbols[kLitLenSymbols + kDistSymbols];
    std::uint8_t extras[kLitLenSymbols + kDistSymbols];
    int count = 0;
    std::uint16_t frequencies[kCodeLengthSymbols] = {};

    void put(int symbol, int extra = 0)
    {
        symbols[count] = std::uint8_t(symbol);
        extras[count] = std::uint8_t(extra);
        ++count;
        ++frequencies[symbol];
    }
};

void encodeLengthRuns(const std::uint8_t *lengths, int n, LengthRuns &runs)
{
    int previous = -1;
    int zeroRun = 0;
    int repeatRun = 0;
    auto endZeros = [&] {
        if (zeroRun >= 11)
            runs.put(18, zeroRun - 11);
        else if (zeroRun >= 3)
            runs.put(17, zeroRun - 3);
        else
            for (int i = 0; i < zeroRun; ++i)
                runs.put(0);
        zeroRun = 0;
    };
    auto endRepeats = [&] {
        if (repeatRun >= 3)
            runs.put(16, repeatRun - 3);
        else
            for (int i = 0; i < repeatRun; ++i)
                runs.put(previous);
        repeatRun = 0;
    };
    for (int i = 0; i < n; ++i) {
        const int len = lengths[i];
        if (len == 0) {
            endRepeats();
            if (++zeroRun == 138)
                endZeros();
        } else {
            endZeros();
            if (len == previous) {
                if (++repeatRun == 6)
                    endRepeats();
            } else {
                endRepeats();
                runs.put(len);
            }
        }
        previous = len;
    }
    endRepeats();
    endZeros();
}

} // namespace

const LengthCode &lengthCode(std::uint32_t length)
{
    static const LengthTable table;
    return table.codes[length];
}

std::uint16_t lengthBase(int symbol) { return kLengthBase[symbol - 257]; }
std::uint8_t lengthExtraBits(int symbol) { return kLengthExtra[symbol - 257]; }

std::uint16_t reverseBits(std::uint16_t code, int length)
{
    std::uint16_t r = 0;
    for (int i = 0; i < length; ++i) {
        r = std::uint16_t((r << 1) | (code & 1));
        code >>= 1;
    }
    return r;
}

template <int N>
void assignCanonicalCodes(CodeTable<N> &table, int symbols)
{
    int counts[16] = {};
    for (int s = 0; s < symbols; ++s)
        ++counts[table.lengths[std::size_t(s)]];
    counts[0] = 0;
    int next[16] = {};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + counts[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < symbols; ++s) {
        const int len = table.lengths[std::size_t(s)];
        table.codes[std::size_t(s)] = len ? reverseBits(std::uint16_t(next[len]++), len) : 0;
    }
}

template void assignCanonicalCodes(CodeTable<kLitLenSymbols> &, int);
template void assignCanonicalCodes(CodeTable<kDistSymbols> &, int);
template void assignCanonicalCodes(CodeTable<kCodeLengthSymbols> &, int);

const BuiltInCode &builtInCode(std::uint32_t channels)
{
    static const BuiltInCode three = deriveBuiltIn(kPrefix3, 62, 30, 7, 3);
    static const BuiltInCode four = deriveBuiltIn(kPrefix4, 61, 1, 2, 4);
    return channels == 3 ? three : four;
}

} // namespace FastPngDetail

using namespace FastPngDetail;

template <int N>
void FastPngBuildCode(CodeTable<N> &table, const std::uint16_t *weights, int symbols, int maxLength)
{
    table.lengths.fill(0);
    table.codes.fill(0);
    std::uint16_t sorted[kLitLenSymbols];
    int n = 0;
    for (int s = 0; s < symbols; ++s)
        if (weights[s])
            sorted[n++] = std::uint16_t(s);
    if (n == 0)
        return;
    if (n == 1) {
        table.lengths[sorted[0]] = 1;
        assignCanonicalCodes(table, symbols);
        return;
    }
    sortByWeight(sorted, n, weights);
    std::uint32_t depths[kLitLenSymbols];
    for (int i = 0; i < n; ++i)
        depths[i] = weights[sorted[i]];
    minimumRedundancy(depths, n);

    int counts[kLitLenSymbols + 1] = {};
    for (int i = 0; i < n; ++i)
        ++counts[std::min<std::uint32_t>(depths[i], std::uint32_t(maxLength))];
    // Too-long codes were folded into maxLength; restore the Kraft sum.
    std::uint64_t kraft = 0;
    for (int len = 1; len <= maxLength; ++len)
        kraft += std::uint64_t(counts[len]) << (maxLength - len);
    while (kraft > (std::uint64_t(1) << maxLength)) {
        --counts[maxLength];
        int i = maxLength - 1;
        while (counts[i] == 0)
            --i;
        --counts[i];
        counts[i + 1] += 2;
        --kraft;
    }
    // Heaviest symbols first get the shortest lengths.
    int index = n - 1;
    for (int len = 1; len <= maxLength; ++len)
        for (int k = 0; k < counts[len]; ++k)
            table.lengths[sorted[index--]] = std::uint8_t(len);
    assignCanonicalCodes(table, symbols);
}

template void FastPngBuildCode(CodeTable<kLitLenSymbols> &, const std::uint16_t *, int, int);

std::vector<std::uint8_t> FastPngDetail::computedCodeLengths(const std::vector<std::uint16_t> &weights, int maxLength)
{
    LitLenCode table;
    std::uint16_t padded[kLitLenSymbols] = {};
    std::copy_n(weights.begin(), std::min<std::size_t>(weights.size(), kLitLenSymbols), padded);
    FastPngBuildCode(table, padded, kLitLenSymbols, maxLength);
    return std::vector<std::uint8_t>(table.lengths.begin(), table.lengths.begin() + std::ptrdiff_t(weights.size()));
}
template void FastPngBuildCode(CodeTable<kDistSymbols> &, const std::uint16_t *, int, int);
template void FastPngBuildCode(CodeTable<kCodeLengthSymbols> &, const std::uint16_t *, int, int);

bool FastPngWriteDynamicHeader(FastPngCodeState &state, BitWriter &writer)
{
    FastPngBuildCode(state.litLen, state.litLenWeights, kLitLenSymbols, kMaxCodeBits);
    FastPngBuildCode(state.dist, state.distWeights, kDistSymbols, kMaxCodeBits);
    writer.put(2, 2);

    int hlit = kLitLenSymbols;
    while (hlit > 257 && state.litLen.lengths[std::size_t(hlit - 1)] == 0)
        --hlit;
    int hdist = kDistSymbols;
    while (hdist > 1 && state.dist.lengths[std::size_t(hdist - 1)] == 0)
        --hdist;

    std::uint8_t lengths[kLitLenSymbols + kDistSymbols];
    std::copy_n(state.litLen.lengths.begin(), hlit, lengths);
    std::copy_n(state.dist.lengths.begin(), hdist, lengths + hlit);
    LengthRuns runs;
    encodeLengthRuns(lengths, hlit + hdist, runs);

    CodeTable<kCodeLengthSymbols> clCode;
    FastPngBuildCode(clCode, runs.frequencies, kCodeLengthSymbols, 7);
    int hclen = kCodeLengthSymbols;
    while (hclen > 4 && clCode.lengths[kCodeLengthOrder[hclen - 1]] == 0)
        --hclen;

    writer.put(std::uint32_t(hlit - 257), 5);
    writer.put(std::uint32_t(hdist - 1), 5);
    writer.put(std::uint32_t(hclen - 4), 4);
    writer.flush();
    for (int i = 0; i < hclen; ++i) {
        writer.put(clCode.lengths[kCodeLengthOrder[i]], 3);
        writer.flush();
    }
    static constexpr int kExtraBits[3] = {2, 3, 7};
    for (int i = 0; i < runs.count; ++i) {
        const int sym = runs.symbols[i];
        writer.put(clCode.codes[std::size_t(sym)], clCode.lengths[std::size_t(sym)]);
        if (sym >= 16)
            writer.put(runs.extras[i], kExtraBits[sym - 16]);
        writer.flush();
    }
    return !writer.overflow;
}
