// Decoder of the fast PNG codec: reads only the restricted form its encoder
// writes and declines every other input with a result code. Every read is
// checked against the given bytes and every write against the output.

#include "zorfastpng_p.h"

#include <cstdio>
#include <memory>
#include <new>

using namespace FastPngDetail;

namespace {

bool isAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool decodeSymbol(BitReader &reader, const std::uint32_t *table, int *symbol)
{
    if (!reader.refill())
        return false;
    const std::uint32_t entry = table[reader.peek(kMaxCodeBits)];
    const int length = entryLength(entry);
    if (length == 0)
        return false;
    *symbol = entrySymbol(entry);
    reader.consume(length);
    return true;
}

bool readBits(BitReader &reader, int n, std::uint32_t *value)
{
    if (!reader.refill())
        return false;
    *value = reader.peek(n);
    reader.consume(n);
    return true;
}

// Adler-32 of the filtered image data, fed with what the tokens stand for:
// a byte, a pixel, or a pixel repeated. The sums stay unreduced within a row
// (64 bits hold a row of 2^26 bytes); reduce() runs at every row end.
struct AdlerSum
{
    std::uint64_t s1 = 1;
    std::uint64_t s2 = 0;

    void byte(std::uint8_t value)
    {
        s1 += value;
        s2 += s1;
    }
    void pixel(const std::uint8_t *values, int channels)
    {
        for (int i = 0; i < channels; ++i)
            byte(values[i]);
    }
    // n copies of one pixel: s1 grows by n x (its byte sum), s2 by every
    // intermediate s1, summed in closed form.
    void repeat(const std::uint8_t *values, int channels, std::uint64_t n)
    {
        std::uint64_t sum = 0, prefixSums = 0;
        for (int i = 0; i < channels; ++i) {
            sum += values[i];
            prefixSums += sum;
        }
        s2 += n * std::uint64_t(channels) * s1 + std::uint64_t(channels) * sum * (n * (n - 1) / 2) + n * prefixSums;
        s1 += n * sum;
    }
    void reduce()
    {
        s1 %= 65521;
        s2 %= 65521;
    }
    std::uint32_t value()
    {
        reduce();
        return std::uint32_t(s2 << 16 | s1);
    }
};

// Fewest stream bytes that can describe an image of this size, so that a
// header claiming a huge image over a few bytes of data is refused before
// the output is allocated. Stored form: every filtered byte plus 5 bytes per
// block of at most 65 535. Compressed form: per row a filter code, one
// literal pixel and then at best runs of the longest length, each at least
// a 1-bit length code and the 1-bit distance code.
std::uint64_t minimumStreamBytes(std::uint32_t width, std::uint32_t height, std::uint32_t channels, bool stored)
{
    constexpr std::uint64_t kZlibBytes = 2 + 4; // header and Adler-32
    if (stored) {
        const std::uint64_t filtered = (std::uint64_t(width) * channels + 1) * height;
        return kZlibBytes + filtered + (filtered + 65534) / 65535 * 5;
    }
    const std::uint64_t runPixels = 258 / channels;
    const std::uint64_t rowBits = 1 + channels + 2 * ((std::uint64_t(width) - 1 + runPixels - 1) / runPixels);
    const std::uint64_t bits = 3 + rowBits * height + 1; // block header, rows, end of block
    return kZlibBytes + (bits + 7) / 8;
}

// Output byte writers for the four (file, output) channel pairs.
template <int FileChannels, int OutChannels>
struct PixelLayout
{
    static constexpr int kFile = FileChannels;
    static constexpr int kOut = OutChannels;
    // Stores one pixel from its filtered values and the pixel above.
    static void store(std::uint8_t *dst, const std::uint8_t *above, const std::uint8_t *values)
    {
        constexpr int colour = FileChannels < OutChannels ? FileChannels : OutChannels;
        for (int i = 0; i < colour; ++i)
            dst[i] = std::uint8_t(values[i] + (above ? above[i] : 0));
        if (OutChannels == 4 && FileChannels == 3)
            dst[3] = 255;
    }
};

template <class Layout>
class BlockDecoder
{
public:
    BlockDecoder(const std::uint8_t *idat, std::size_t available, std::size_t idatLength, std::uint8_t *dest,
                 std::uint32_t width, std::uint32_t height)
        : m_idat(idat)
        , m_available(available)
        , m_idatLength(idatLength)
        , m_dest(dest)
        , m_width(width)
        , m_height(height)
        , m_outRow(std::size_t(width) * Layout::kOut)
    {
    }

    bool run()
    {
        if (m_idatLength < 7 || m_available < m_idatLength || m_idat[0] != 0x78 || m_idat[1] != 0x01)
            return false;
        if (((m_idat[2] >> 1) & 3) == 0)
            return decodeStored();
        return decodeDynamic();
    }

private:
    bool decodeStored()
    {
        const std::size_t outSize = m_outRow * m_height;
        const std::size_t fileRow = std::size_t(m_width) * Layout::kFile + 1;
        std::size_t out = 0;
        std::size_t column = 0; // byte index in the file row, 0 = filter byte
        std::size_t pos = 2;
        std::uint8_t pixel[4] = {};
        std::uint32_t adler = 1;
        for (;;) {
            if (pos + 5 > m_available)
                return false;
            const std::uint8_t header = m_idat[pos];
            if (((header >> 1) & 3) != 0)
                return false;
            const std::uint32_t len = std::uint32_t(m_idat[pos + 1]) | (std::uint32_t(m_idat[pos + 2]) << 8);
            const std::uint32_t nlen = std::uint32_t(m_idat[pos + 3]) | (std::uint32_t(m_idat[pos + 4]) << 8);
            if ((len ^ 0xFFFF) != nlen)
                return false;
            pos += 5;
            if (pos + len > m_available)
                return false;
            adler = FastPngAdler32(m_idat + pos, len, adler);
            for (std::uint32_t i = 0; i < len; ++i) {
                const std::uint8_t byte = m_idat[pos + i];
                if (column == 0) {
                    if (byte != 0)
                        return false;
                } else {
                    const std::size_t channel = (column - 1) % Layout::kFile;
                    pixel[channel] = byte;
                    if (channel + 1 == std::size_t(Layout::kFile)) {
                        if (out + Layout::kOut > outSize)
                            return false;
                        Layout::store(m_dest + out, nullptr, pixel);
                        out += Layout::kOut;
                    }
                }
                column = column + 1 == fileRow ? 0 : column + 1;
            }
            pos += len;
            if (header & 1)
                return pos + 4 == m_idatLength && column == 0 && out == outSize && readBE32(m_idat + pos) == adler;
        }
    }

    bool decodeDynamic()
    {
        if (m_available < 10 || (m_idat[2] & 1) == 0 || ((m_idat[2] >> 1) & 3) != 2)
            return false;
        BitReader reader;
        reader.data = m_idat;
        reader.available = m_available;
        reader.buf = readLE64(m_idat + 2) >> 3;
        reader.count = 61;
        reader.pos = 10;
        if (!FastPngReadDynamicHeader(reader, m_table, Layout::kFile))
            return false;
        for (std::uint32_t row = 0; row < m_height; ++row) {
            int filter = 0;
            if (!decodeSymbol(reader, m_table, &filter) || filter != (row == 0 ? 0 : 2))
                return false;
            m_adler.byte(std::uint8_t(filter));
            if (!decodeRow(reader, row))
                return false;
            m_adler.reduce();
        }
        int symbol = 0;
        if (!decodeSymbol(reader, m_table, &symbol) || symbol != kEndOfBlock)
            return false;
        const std::size_t endByte = (reader.bitPosition() + 7) / 8;
        return endByte + 4 == m_idatLength && readBE32(m_idat + endByte) == m_adler.value();
    }

    // Literals of one pixel, two per lookup where the table pairs them.
    bool decodeLiterals(BitReader &reader, std::uint8_t *values, int have)
    {
        while (have < Layout::kFile) {
            if (!reader.refill())
                return false;
            const std::uint32_t entry = m_table[reader.peek(kMaxCodeBits)];
            const int length = entryLength(entry);
            const int symbol = entrySymbol(entry);
            if (length == 0 || symbol > 255)
                return false;
            values[have++] = std::uint8_t(symbol);
            int used = length;
            const int second = entrySecondSymbol(entry);
            if (have < Layout::kFile && entrySecondLength(entry) != 0 && second < 256) {
                values[have++] = std::uint8_t(second);
                used += entrySecondLength(entry);
            }
            reader.consume(used);
        }
        return true;
    }

    bool decodeRow(BitReader &reader, std::uint32_t row)
    {
        std::uint8_t *out = m_dest + std::size_t(row) * m_outRow;
        const std::uint8_t *above = row == 0 ? nullptr : out - m_outRow;
        std::uint8_t previous[4] = {};
        std::size_t x = 0;
        while (x < m_width) {
            if (!reader.refill())
                return false;
            const std::uint32_t entry = m_table[reader.peek(kMaxCodeBits)];
            const int length = entryLength(entry);
            const int symbol = entrySymbol(entry);
            if (length == 0)
                return false;
            if (symbol < 256) {
                if (!decodeLiterals(reader, previous, 0))
                    return false;
                m_adler.pixel(previous, Layout::kFile);
                Layout::store(out + x * Layout::kOut, above ? above + x * Layout::kOut : nullptr, previous);
                ++x;
                continue;
            }
            if (symbol == kEndOfBlock || symbol > 285 || x == 0)
                return false;
            reader.consume(length);
            std::uint32_t extra = 0;
            if (!readBits(reader, lengthExtraBits(symbol), &extra))
                return false;
            // The only distance the form uses is one pixel back, whose code is
            // the single bit 0; a 1 would copy from further back.
            std::uint32_t distanceBit = 0;
            if (!readBits(reader, 1, &distanceBit) || distanceBit != 0)
                return false;
            const std::uint32_t runBytes = lengthBase(symbol) + extra;
            if (runBytes % Layout::kFile != 0)
                return false;
            const std::size_t pixels = runBytes / Layout::kFile;
            if (pixels > m_width - x)
                return false;
            fillRun(out, above, x, pixels, previous);
            m_adler.repeat(previous, Layout::kFile, pixels);
            x += pixels;
        }
        return true;
    }

    void fillRun(std::uint8_t *out, const std::uint8_t *above, std::size_t x, std::size_t pixels,
                 const std::uint8_t *values)
    {
        bool allZero = true;
        for (int i = 0; i < Layout::kFile; ++i)
            allZero = allZero && values[i] == 0;
        if (above && allZero) {
            std::memcpy(out + x * Layout::kOut, above + x * Layout::kOut, pixels * Layout::kOut);
            return;
        }
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::size_t at = (x + i) * Layout::kOut;
            Layout::store(out + at, above ? above + at : nullptr, values);
        }
    }

    const std::uint8_t *m_idat;
    std::size_t m_available;
    std::size_t m_idatLength;
    std::uint8_t *m_dest;
    std::uint32_t m_width;
    std::uint32_t m_height;
    std::size_t m_outRow;
    AdlerSum m_adler;
    std::uint32_t m_table[kTableSize] = {};
};

template <class Layout>
bool decodeBlock(const std::uint8_t *idat, std::size_t available, std::size_t idatLength, std::uint8_t *dest,
                 std::uint32_t width, std::uint32_t height)
{
    auto decoder = std::make_unique<BlockDecoder<Layout>>(idat, available, idatLength, dest, width, height);
    return decoder->run();
}

} // namespace

bool FastPngBuildDecodeTable(int count, const std::uint8_t *lengths, std::uint32_t *table)
{
    int counts[16] = {};
    int codes = 0;
    for (int s = 0; s < count; ++s) {
        if (lengths[s] > 15)
            return false;
        if (lengths[s]) {
            ++counts[lengths[s]];
            ++codes;
        }
    }
    if (codes == 0)
        return false;
    if (codes > 1) {
        std::uint32_t kraft = 0;
        for (int len = 1; len <= 15; ++len)
            kraft += std::uint32_t(counts[len]) << (15 - len);
        if (kraft != (1u << 15))
            return false;
    }
    std::memset(table, 0, sizeof(std::uint32_t) * kTableSize);
    int next[16] = {};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + counts[bits - 1]) << 1;
        next[bits] = code;
    }
    for (int s = 0; s < count; ++s) {
        const int len = lengths[s];
        if (len == 0)
            continue;
        if (len > kMaxCodeBits)
            return false;
        const std::uint32_t entry = std::uint32_t(s) | (std::uint32_t(len) << 9);
        for (int index = reverseBits(std::uint16_t(next[len]++), len); index < kTableSize; index += 1 << len)
            table[index] = entry;
    }
    return true;
}

namespace FastPngDetail {

bool readDynamicHeader(BitReader &reader, DynamicHeader &header, std::uint32_t channels)
{
    std::uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!readBits(reader, 5, &hlit) || !readBits(reader, 5, &hdist) || !readBits(reader, 4, &hclen))
        return false;
    header.hlit = int(hlit) + 257;
    header.hdist = int(hdist) + 1;
    std::uint8_t clLengths[kCodeLengthSymbols] = {};
    for (std::uint32_t i = 0; i < hclen + 4; ++i) {
        std::uint32_t len = 0;
        if (!readBits(reader, 3, &len))
            return false;
        clLengths[kCodeLengthOrder[i]] = std::uint8_t(len);
    }
    std::uint32_t clTable[kTableSize];
    if (!FastPngBuildDecodeTable(kCodeLengthSymbols, clLengths, clTable))
        return false;

    const int total = header.hlit + header.hdist;
    int shortest = 0;
    for (int i = 0; i < total;) {
        int symbol = 0;
        if (!decodeSymbol(reader, clTable, &symbol))
            return false;
        if (symbol < 16) {
            if (symbol > kMaxCodeBits)
                return false;
            if (symbol && (shortest == 0 || symbol < shortest))
                shortest = symbol;
            header.litLenLengths[i++] = std::uint8_t(symbol);
            continue;
        }
        std::uint32_t extra = 0;
        int repeat = 0;
        std::uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0 || !readBits(reader, 2, &extra))
                return false;
            value = header.litLenLengths[i - 1];
            repeat = 3 + int(extra);
        } else if (symbol == 17) {
            if (!readBits(reader, 3, &extra))
                return false;
            repeat = 3 + int(extra);
        } else {
            if (!readBits(reader, 7, &extra))
                return false;
            repeat = 11 + int(extra);
        }
        if (i + repeat > total)
            return false;
        for (int k = 0; k < repeat; ++k)
            header.litLenLengths[i++] = value;
    }
    header.shortestLength = shortest;

    // Distances: only distance c (symbol c - 1) and, optionally, symbol c, each one bit.
    const std::uint8_t *dist = header.distLengths();
    for (int s = 0; s < header.hdist; ++s) {
        const bool allowed = s == int(channels) - 1 || s == int(channels);
        if (dist[s] != 0 && (!allowed || dist[s] != 1))
            return false;
    }
    if (header.hdist < int(channels) || dist[channels - 1] != 1)
        return false;
    return true;
}

} // namespace FastPngDetail

bool FastPngReadDynamicHeader(BitReader &reader, std::uint32_t *table, std::uint32_t channels)
{
    DynamicHeader header;
    if (!readDynamicHeader(reader, header, channels))
        return false;
    if (!FastPngBuildDecodeTable(header.hlit, header.litLenLengths, table))
        return false;
    // Pair entries: a literal whose code leaves room for the whole next code.
    for (int index = 0; index < kTableSize; ++index) {
        const std::uint32_t entry = table[index];
        const int length = entryLength(entry);
        if (length == 0 || entrySymbol(entry) > 255 || kMaxCodeBits - length < header.shortestLength)
            continue;
        const std::uint32_t next = table[index >> length];
        const int nextLength = entryLength(next);
        if (nextLength >= 1 && nextLength <= kMaxCodeBits - length)
            table[index] = entry | (std::uint32_t(entrySymbol(next)) << 16) | (std::uint32_t(nextLength) << 25);
    }
    return true;
}

FastPngResult FastPngParseChunks(const std::uint8_t *data, std::size_t length, std::uint32_t *width,
                                 std::uint32_t *height, std::uint32_t *channels, std::size_t *idatOffset,
                                 std::size_t *idatLength)
{
    *width = *height = *channels = 0;
    *idatOffset = *idatLength = 0;
    if (length < 58 || std::memcmp(data, kSignature, 8) != 0 || readBE32(data + 8) != 13)
        return FastPngResult::NotPng;
    if (FastPngCrc32(data + 12, 17, 0) != readBE32(data + 29))
        return FastPngResult::BadCrc;
    const std::uint32_t w = readBE32(data + 16);
    const std::uint32_t h = readBE32(data + 20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || std::uint64_t(w) * h > (std::uint64_t(1) << 30))
        return FastPngResult::BadDimensions;
    const std::uint8_t depth = data[24], colour = data[25];
    if (depth != 8 || data[26] != 0 || data[27] != 0 || data[28] != 0 || (colour != 2 && colour != 6))
        return FastPngResult::NotOwnFormat;

    bool marker = false;
    bool idat = false;
    std::size_t pos = 33;
    while (pos < length) {
        if (length - pos < 12)
            return FastPngResult::BadChunks;
        const std::uint32_t chunkLength = readBE32(data + pos);
        if (std::uint64_t(chunkLength) + 12 > length - pos)
            return FastPngResult::BadChunks;
        const std::uint8_t *type = data + pos + 4;
        for (int i = 0; i < 4; ++i)
            if (!isAsciiLetter(type[i]))
                return FastPngResult::BadChunks;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idat || !marker)
                return FastPngResult::NotOwnFormat;
            if (chunkLength < 7)
                return FastPngResult::BadImageData;
            idat = true;
            *idatOffset = pos;
            *idatLength = chunkLength;
        } else {
            if (FastPngCrc32(type, std::size_t(chunkLength) + 4, 0) != readBE32(type + 4 + chunkLength))
                return FastPngResult::BadCrc;
            if (std::memcmp(type, "IEND", 4) == 0) {
                if (!marker || !idat)
                    return FastPngResult::NotOwnFormat;
                *width = w;
                *height = h;
                *channels = colour == 2 ? 3 : 4;
                return FastPngResult::Ok;
            }
            if (std::memcmp(type, "fdEC", 4) == 0) {
                if (marker || chunkLength != 5 || std::memcmp(type + 4, kMarkerData, 5) != 0)
                    return FastPngResult::NotOwnFormat;
                marker = true;
            } else if (type[0] >= 'A' && type[0] <= 'Z') {
                return FastPngResult::NotOwnFormat;
            }
        }
        pos += std::size_t(chunkLength) + 12;
    }
    return FastPngResult::BadChunks;
}

FastPngResult FastPngReadInfo(const std::uint8_t *data, std::size_t length, std::uint32_t *width,
                              std::uint32_t *height, std::uint32_t *channels)
{
    std::size_t offset = 0, idatLength = 0;
    if (!data || length == 0) {
        *width = *height = *channels = 0;
        return FastPngResult::BadArgument;
    }
    return FastPngParseChunks(data, length, width, height, channels, &offset, &idatLength);
}

FastPngResult FastPngDecode(const std::uint8_t *data, std::size_t length, std::vector<std::uint8_t> &out,
                            std::uint32_t *width, std::uint32_t *height, std::uint32_t *channels,
                            std::uint32_t desiredChannels)
{
    out.clear();
    *width = *height = *channels = 0;
    if (!data || length == 0 || (desiredChannels != 0 && desiredChannels != 3 && desiredChannels != 4))
        return FastPngResult::BadArgument;
    std::uint32_t w = 0, h = 0, fileChannels = 0;
    std::size_t idatOffset = 0, idatLength = 0;
    const FastPngResult parsed = FastPngParseChunks(data, length, &w, &h, &fileChannels, &idatOffset, &idatLength);
    if (parsed != FastPngResult::Ok)
        return parsed;
    const std::uint32_t outChannels = desiredChannels ? desiredChannels : fileChannels;
    const std::uint64_t outSize = std::uint64_t(outChannels) * w * h;
    if (outSize > 0xFFFFFFFFull)
        return FastPngResult::OutputTooLarge;
    const std::uint8_t *idat = data + idatOffset + 8;
    const std::size_t available = length - idatOffset - 8;
    const bool stored = ((idat[2] >> 1) & 3) == 0;
    if (idatLength < minimumStreamBytes(w, h, fileChannels, stored))
        return FastPngResult::NotOwnFormat;

    bool ok = false;
    try {
        out.resize(std::size_t(outSize));
        if (fileChannels == 3 && outChannels == 3)
            ok = decodeBlock<PixelLayout<3, 3>>(idat, available, idatLength, out.data(), w, h);
        else if (fileChannels == 4 && outChannels == 3)
            ok = decodeBlock<PixelLayout<4, 3>>(idat, available, idatLength, out.data(), w, h);
        else if (fileChannels == 3 && outChannels == 4)
            ok = decodeBlock<PixelLayout<3, 4>>(idat, available, idatLength, out.data(), w, h);
        else
            ok = decodeBlock<PixelLayout<4, 4>>(idat, available, idatLength, out.data(), w, h);
    } catch (const std::bad_alloc &) {
        out = std::vector<std::uint8_t>();
        return FastPngResult::OutputTooLarge;
    }
    if (!ok)
        return FastPngResult::NotOwnFormat;
    *width = w;
    *height = h;
    *channels = outChannels;
    return FastPngResult::Ok;
}

FastPngResult FastPngDecodeFile(const char *path, std::vector<std::uint8_t> &out, std::uint32_t *width,
                                std::uint32_t *height, std::uint32_t *channels, std::uint32_t desiredChannels)
{
    *width = *height = *channels = 0;
    out.clear();
    if (!path)
        return FastPngResult::BadArgument;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), &std::fclose);
    if (!file)
        return FastPngResult::CannotOpen;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return FastPngResult::SeekFailed;
    const long size = std::ftell(file.get());
    if (size < 0)
        return FastPngResult::SeekFailed;
    if (std::uint64_t(size) >= (std::uint64_t(1) << 32))
        return FastPngResult::FileTooLarge;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0)
        return FastPngResult::SeekFailed;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc &) {
        return FastPngResult::FileTooLarge;
    }
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return FastPngResult::ReadFailed;
    file.reset();
    return FastPngDecode(bytes.data(), bytes.size(), out, width, height, channels, desiredChannels);
}
