// Encoder of the fast PNG codec: Up-filtered rows coded in one pass whose
// only matches repeat the previous pixel, framed as signature, IHDR, "fdEC",
// one IDAT and IEND. When the compressed stream does not fit the reserved
// space it falls back to stored blocks, which always fit.

#include "zorfastpng_p.h"

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace FastPngDetail;

namespace {

constexpr std::size_t kPrefixBytes = 58; // signature, IHDR, fdEC, IDAT length and tag
constexpr std::uint32_t kStoredBlock = 65535;

template <int C>
std::uint32_t loadPixel(const std::uint8_t *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return C == 3 ? (v & 0xFFFFFFu) : v;
}

// Walks one filtered row (filter byte first) in coding steps: the filter
// byte, the first pixel, then literal pixels or runs of the previous pixel
// that end at the row end and at the longest match length for C.
template <int C, class Sink>
void codeRow(const std::uint8_t *row, std::size_t rowBytes, Sink &sink)
{
    constexpr std::size_t kMaxRun = C == 3 ? 255 : 252;
    sink.literal(row[0]);
    const std::uint8_t *px = row + 1;
    sink.pixel(px);
    std::uint32_t previous = loadPixel<C>(px);
    std::size_t pos = C;
    while (pos < rowBytes) {
        if (loadPixel<C>(px + pos) != previous) {
            sink.pixel(px + pos);
            previous = loadPixel<C>(px + pos);
            pos += C;
            continue;
        }
        const std::size_t left = rowBytes - pos;
        const std::size_t limit = left < kMaxRun ? left : kMaxRun;
        std::size_t run = C;
        while (run + C <= limit && loadPixel<C>(px + pos + run) == previous)
            run += C;
        sink.match(std::uint32_t(run), px + pos);
        pos += run;
    }
}

// Writes coding steps with one literal/length code. The built-in 4-channel
// code writes a one-pixel run as literals when those are cheaper.
template <int C>
struct CodeSink
{
    BitWriter &writer;
    const LitLenCode &code;
    bool costRule;

    void putSymbol(int symbol) { writer.put(code.codes[std::size_t(symbol)], code.lengths[std::size_t(symbol)]); }
    void literal(std::uint8_t byte)
    {
        putSymbol(byte);
        writer.flush();
    }
    void pixel(const std::uint8_t *p)
    {
        for (int i = 0; i < C; ++i)
            putSymbol(p[i]);
        writer.flush();
    }
    void match(std::uint32_t length, const std::uint8_t *p)
    {
        const LengthCode &lc = lengthCode(length);
        if (C == 4 && costRule && length == 4) {
            const int matchBits = code.lengths[lc.symbol] + lc.extraBits;
            int literalBits = 0;
            for (int i = 0; i < 4; ++i)
                literalBits += code.lengths[p[i]];
            if (matchBits >= literalBits) {
                pixel(p);
                return;
            }
        }
        putSymbol(lc.symbol);
        writer.put((length - 3) & ((1u << lc.extraBits) - 1), lc.extraBits);
        writer.put(0, 1); // distance C has the code 0
        writer.flush();
    }
};

// Token form of the coding steps for the computed-code path.
enum TokenKind : std::uint64_t { SingleLiteral = 0, PixelLiterals = 1, Match = 2 };

struct TokenSink
{
    std::vector<std::uint64_t> tokens;
    std::uint32_t counts[kLitLenSymbols] = {};
    int channels;

    void literal(std::uint8_t byte)
    {
        tokens.push_back((std::uint64_t(SingleLiteral) << 40) | byte);
        ++counts[byte];
    }
    void pixel(const std::uint8_t *p)
    {
        std::uint32_t bytes = 0;
        for (int i = 0; i < channels; ++i) {
            bytes |= std::uint32_t(p[i]) << (8 * i);
            ++counts[p[i]];
        }
        tokens.push_back((std::uint64_t(PixelLiterals) << 40) | bytes);
    }
    void match(std::uint32_t length, const std::uint8_t *)
    {
        tokens.push_back((std::uint64_t(Match) << 40) | (std::uint64_t(length) << 32));
        ++counts[lengthCode(length).symbol];
    }
};

// The image as filtered rows, taken in order: row 0 (and every row of the
// stored form) unfiltered, later rows Up-filtered. Keeps the Adler-32 of all
// rows handed out. RGB32 source rows are converted first, into one of two
// buffers while the other keeps the row above. The row buffer has spare zero
// bytes behind it so that 4-byte pixel loads at the row end stay inside it.
class FilteredRows
{
public:
    FilteredRows(const std::uint8_t *pixels, std::uint32_t width, std::uint32_t channels, std::size_t stride,
                 bool upRows, bool rgb32)
        : m_pixels(pixels)
        , m_width(width)
        , m_channels(channels)
        , m_stride(stride)
        , m_rowBytes(std::size_t(width) * channels)
        , m_upRows(upRows)
        , m_row(new std::uint8_t[m_rowBytes + 1 + 7])
        , m_converted(rgb32 ? new std::uint8_t[2 * (m_rowBytes + 4)] : nullptr)
    {
        std::memset(m_row.get() + m_rowBytes + 1, 0, 7);
    }

    const std::uint8_t *row(std::uint32_t r)
    {
        const std::uint8_t *source = pixelRow(r);
        if (r == 0 || !m_upRows)
            FastPngFilterRow(0, m_width, m_channels, m_rowBytes, source, nullptr, m_row.get());
        else
            FastPngFilterRow(2, m_width, m_channels, m_rowBytes, source, m_above, m_row.get());
        m_above = source;
        m_adler = FastPngAdler32(m_row.get(), m_rowBytes + 1, m_adler);
        return m_row.get();
    }
    std::size_t rowBytes() const { return m_rowBytes; }
    std::uint32_t adler() const { return m_adler; }

private:
    const std::uint8_t *pixelRow(std::uint32_t r)
    {
        const std::uint8_t *source = m_pixels + std::size_t(r) * m_stride;
        if (!m_converted)
            return source;
        std::uint8_t *converted = m_converted.get() + (r & 1) * (m_rowBytes + 4);
        rgb32ToRgbRow(source, m_width, converted);
        return converted;
    }

    const std::uint8_t *m_pixels;
    std::uint32_t m_width;
    std::uint32_t m_channels;
    std::size_t m_stride;
    std::size_t m_rowBytes;
    bool m_upRows;
    std::unique_ptr<std::uint8_t[]> m_row;
    std::unique_ptr<std::uint8_t[]> m_converted;
    const std::uint8_t *m_above = nullptr;
    std::uint32_t m_adler = 1;
};

template <int C>
bool encodeBuiltIn(FilteredRows &rows, std::uint32_t height, BitWriter &writer)
{
    const BuiltInCode &code = builtInCode(C);
    if (writer.capacity < std::size_t(code.prefixBytes))
        return false;
    std::memcpy(writer.out, code.prefix, std::size_t(code.prefixBytes));
    writer.pos = std::size_t(code.prefixBytes);
    writer.acc = code.tailBits;
    writer.bits = code.tailBitCount;
    CodeSink<C> sink{writer, code.table, true};
    for (std::uint32_t r = 0; r < height && !writer.overflow; ++r)
        codeRow<C>(rows.row(r), rows.rowBytes(), sink);
    sink.putSymbol(kEndOfBlock);
    return !writer.overflow;
}

// Weights scaled to 16 bits from the counts; every symbol that occurs keeps
// at least weight 1.
void scaleWeights(const std::uint32_t *counts, std::uint16_t *weights)
{
    std::uint64_t total = 0;
    for (int s = 0; s < kLitLenSymbols; ++s)
        total += counts[s];
    for (int s = 0; s < kLitLenSymbols; ++s) {
        if (counts[s] == 0) {
            weights[s] = 0;
            continue;
        }
        const std::uint64_t w = std::uint64_t(counts[s]) * 65535 / total;
        weights[s] = std::uint16_t(w < 1 ? 1 : w);
    }
    weights[kEndOfBlock] = 1;
}

template <int C>
bool encodeComputed(FilteredRows &rows, std::uint32_t width, std::uint32_t height, BitWriter &writer)
{
    TokenSink tokens;
    tokens.channels = C;
    tokens.tokens.reserve((std::size_t(width) + 1) * height);
    for (std::uint32_t r = 0; r < height; ++r)
        codeRow<C>(rows.row(r), rows.rowBytes(), tokens);
    tokens.counts[kEndOfBlock] += 1;

    auto state = std::make_unique<FastPngCodeState>();
    scaleWeights(tokens.counts, state->litLenWeights);
    state->distWeights[C - 1] = 1;
    state->distWeights[C] = 1;
    // zlib header 78 01, then BFINAL.
    writer.put(0x0178, 16);
    writer.put(1, 1);
    if (!FastPngWriteDynamicHeader(*state, writer))
        return false;

    CodeSink<C> sink{writer, state->litLen, false};
    for (const std::uint64_t token : tokens.tokens) {
        if (writer.overflow)
            return false;
        const std::uint64_t kind = token >> 40;
        const std::uint32_t bytes = std::uint32_t(token);
        std::uint8_t p[4] = {std::uint8_t(bytes), std::uint8_t(bytes >> 8), std::uint8_t(bytes >> 16),
                             std::uint8_t(bytes >> 24)};
        if (kind == SingleLiteral)
            sink.literal(p[0]);
        else if (kind == PixelLiterals)
            sink.pixel(p);
        else
            sink.match(std::uint32_t((token >> 32) & 0xFF), p);
    }
    sink.putSymbol(kEndOfBlock);
    return !writer.overflow;
}

std::uint64_t storedStreamSize(std::uint64_t filteredSize)
{
    const std::uint64_t blocks = (filteredSize + kStoredBlock - 1) / kStoredBlock;
    return 2 + filteredSize + blocks * 5 + 4;
}

// Writes the stored form behind the 58-byte prefix; returns the stream length.
std::size_t writeStored(FilteredRows &rows, std::uint32_t height, std::size_t filteredSize,
                        std::vector<std::uint8_t> &out)
{
    const std::size_t blocks = (filteredSize + kStoredBlock - 1) / kStoredBlock;
    out.assign(filteredSize + blocks * 5 + 64, 0);
    std::uint8_t *p = out.data() + kPrefixBytes;
    *p++ = 0x78;
    *p++ = 0x01;
    std::size_t done = 0;      // filtered bytes written
    std::size_t blockLeft = 0; // bytes still to come in the open block
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint8_t *row = rows.row(r);
        std::size_t rowLeft = rows.rowBytes() + 1;
        while (rowLeft > 0) {
            if (blockLeft == 0) {
                const std::size_t len = std::min<std::size_t>(filteredSize - done, kStoredBlock);
                *p++ = done + len == filteredSize ? 1 : 0;
                *p++ = std::uint8_t(len);
                *p++ = std::uint8_t(len >> 8);
                *p++ = std::uint8_t(~len);
                *p++ = std::uint8_t(~len >> 8);
                blockLeft = len;
            }
            const std::size_t n = std::min(rowLeft, blockLeft);
            std::memcpy(p, row, n);
            p += n;
            row += n;
            rowLeft -= n;
            blockLeft -= n;
            done += n;
        }
    }
    writeBE32(p, rows.adler());
    p += 4;
    return std::size_t(p - (out.data() + kPrefixBytes));
}

void frame(std::vector<std::uint8_t> &out, std::size_t streamLength, std::uint32_t width, std::uint32_t height,
           std::uint32_t channels)
{
    out.resize(kPrefixBytes + streamLength + 16);
    std::uint8_t *p = out.data();
    std::memcpy(p, kSignature, 8);
    writeBE32(p + 8, 13);
    std::memcpy(p + 12, "IHDR", 4);
    writeBE32(p + 16, width);
    writeBE32(p + 20, height);
    p[24] = 8;
    p[25] = channels == 3 ? 2 : 6;
    p[26] = p[27] = p[28] = 0;
    writeBE32(p + 29, FastPngCrc32(p + 12, 17, 0));
    writeBE32(p + 33, 5);
    std::memcpy(p + 37, "fdEC", 4);
    std::memcpy(p + 41, kMarkerData, 5);
    writeBE32(p + 46, FastPngCrc32(p + 37, 9, 0));
    writeBE32(p + 50, std::uint32_t(streamLength));
    std::memcpy(p + 54, "IDAT", 4);
    std::uint8_t *tail = p + kPrefixBytes + streamLength;
    writeBE32(tail, FastPngCrc32(p + 54, streamLength + 4, 0));
    static constexpr std::uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::memcpy(tail + 4, kIend, 12);
}

// Codes the image into a reserved space as large as its filtered size; the
// space is not zero-filled, so only the pages the stream reaches are touched.
bool encodeCompressed(const std::uint8_t *pixels, std::uint32_t width, std::uint32_t height,
                      std::uint32_t channels, std::size_t stride, std::size_t reserved, std::uint32_t options,
                      std::vector<std::uint8_t> &out)
{
    const std::size_t capacity = reserved - kPrefixBytes;
    std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[capacity]);
    BitWriter writer;
    writer.out = stream.get();
    writer.capacity = capacity;
    FilteredRows rows(pixels, width, channels, stride, true, options & FastPngSourceRgb32);
    bool coded = false;
    if (options & FastPngComputedCode)
        coded = channels == 3 ? encodeComputed<3>(rows, width, height, writer)
                              : encodeComputed<4>(rows, width, height, writer);
    else
        coded = channels == 3 ? encodeBuiltIn<3>(rows, height, writer) : encodeBuiltIn<4>(rows, height, writer);
    if (!coded || !writer.finish() || writer.pos + 4 > writer.capacity)
        return false;
    writeBE32(stream.get() + writer.pos, rows.adler());
    const std::size_t streamLength = writer.pos + 4;
    out.resize(kPrefixBytes + streamLength + 16);
    std::memcpy(out.data() + kPrefixBytes, stream.get(), streamLength);
    frame(out, streamLength, width, height, channels);
    return true;
}

} // namespace

bool FastPngEncode(const std::uint8_t *pixels, std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                   std::size_t stride, std::vector<std::uint8_t> &out, std::uint32_t options)
{
    if (!pixels || width == 0 || height == 0 || (channels != 3 && channels != 4) || width > kMaxSide
        || height > kMaxSide || std::uint64_t(width) * height > 0xFFFFFFFFull
        || ((options & FastPngSourceRgb32) && channels != 3))
        return false;
    // All sizes in 64 bits; the stream must fit one PNG chunk even in its
    // stored form, which bounds every buffer below.
    const std::uint64_t filteredRow64 = std::uint64_t(width) * channels + 1;
    const std::uint64_t filteredSize64 = filteredRow64 * height;
    if (storedStreamSize(filteredSize64) > kMaxChunkLength)
        return false;
    const std::size_t filteredSize = std::size_t(filteredSize64);
    const std::size_t reserved = (filteredSize + 65) & ~std::size_t(7);

    if (!(options & FastPngStoredOnly)
        && encodeCompressed(pixels, width, height, channels, stride, reserved, options, out))
        return true;
    FilteredRows rows(pixels, width, channels, stride, false, options & FastPngSourceRgb32);
    const std::size_t streamLength = writeStored(rows, height, filteredSize, out);
    frame(out, streamLength, width, height, channels);
    return true;
}

bool FastPngEncodeToFile(const char *path, const std::uint8_t *pixels, std::uint32_t width, std::uint32_t height,
                         std::uint32_t channels, std::size_t stride, std::uint32_t options)
{
    std::vector<std::uint8_t> bytes;
    if (!path || !FastPngEncode(pixels, width, height, channels, stride, bytes, options))
        return false;
    std::FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
