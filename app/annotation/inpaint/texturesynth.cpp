#include "texturesynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace TextureSynth {

namespace {

constexpr int kChannels = 3;
constexpr int kNeighbourRadius = 8;
constexpr unsigned kUnset = std::numeric_limits<unsigned>::max();

// A small, fast generator with a fixed sequence for a given seed (the
// standard distributions differ between libraries; this does not).
class SeededRandom
{
public:
    explicit SeededRandom(std::uint64_t seed) : mState(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next()
    {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned bound) { return unsigned(next() % bound); }

private:
    std::uint64_t mState;
};

std::uint64_t hashBytes(std::uint64_t hash, const unsigned char *data, int length)
{
    for (int i = 0; i < length; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

struct Offset
{
    int dx;
    int dy;
};

// Offsets around a pixel, nearest first.
const std::vector<Offset> &neighbourOffsets()
{
    static const std::vector<Offset> offsets = [] {
        std::vector<Offset> list;
        for (int dy = -kNeighbourRadius; dy <= kNeighbourRadius; ++dy) {
            for (int dx = -kNeighbourRadius; dx <= kNeighbourRadius; ++dx) {
                if ((dx || dy) && dx * dx + dy * dy <= kNeighbourRadius * kNeighbourRadius)
                    list.push_back({dx, dy});
            }
        }
        std::stable_sort(list.begin(), list.end(), [](const Offset &a, const Offset &b) {
            return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy;
        });
        return list;
    }();
    return offsets;
}

class Synthesizer
{
public:
    Synthesizer(ImageBuffer *image, MaskBuffer *target, MaskBuffer *source, const Parameters &parameters)
        : mImage(image), mWidth(image->width), mHeight(image->height), mParams(parameters)
    {
        const int count = mWidth * mHeight;
        mOriginal.resize(size_t(count) * kChannels);
        mIsTarget.assign(size_t(count), 0);
        mIsCorpus.assign(size_t(count), 0);
        mKnown.assign(size_t(count), 0);
        mSourceOf.assign(size_t(count), kUnset);
        std::uint64_t seed = 0xCBF29CE484222325ull;
        for (int y = 0; y < mHeight; ++y) {
            const unsigned char *row = image->data + size_t(y) * image->rowBytes;
            const unsigned char *targetRow = target->data + size_t(y) * target->rowBytes;
            const unsigned char *sourceRow = source->data + size_t(y) * source->rowBytes;
            std::memcpy(&mOriginal[size_t(y) * mWidth * kChannels], row, size_t(mWidth) * kChannels);
            seed = hashBytes(seed, row, mWidth * kChannels);
            seed = hashBytes(seed, targetRow, mWidth);
            seed = hashBytes(seed, sourceRow, mWidth);
            for (int x = 0; x < mWidth; ++x) {
                const int index = y * mWidth + x;
                mIsTarget[size_t(index)] = targetRow[x] != 0;
                mIsCorpus[size_t(index)] = sourceRow[x] != 0;
                mKnown[size_t(index)] = !mIsTarget[size_t(index)];
                if (mIsTarget[size_t(index)])
                    mTargets.push_back(unsigned(index));
                if (mIsCorpus[size_t(index)]) {
                    mCorpus.push_back(unsigned(index));
                    if (!mIsTarget[size_t(index)])
                        mSourceOf[size_t(index)] = unsigned(index);
                }
            }
        }
        mRandom = SeededRandom(seed);
        for (int d = 0; d < 256; ++d) {
            const double scaled = d / 256.0;
            const double sigma = std::max(parameters.sensitivityToOutliers, 0.001);
            mDiffTable[size_t(d)] = int(std::lround(4096.0 * std::log(1.0 + scaled * scaled / (2 * sigma * sigma))));
        }
        mMissingCost = 3 * mDiffTable[255];
    }

    bool ready() const { return !mTargets.empty() && !mCorpus.empty(); }

    void run(ProgressCallback progress, void *context, const int *cancel)
    {
        orderTargets();
        const int passes = mParams.matchContextType >= 2 ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (size_t i = 0; i < mTargets.size(); ++i) {
                if (cancel && *cancel) {
                    mCancelled = true;
                    return;
                }
                synthesize(mTargets[i]);
                if (progress && i % 4096 == 0)
                    progress(int((pass * mTargets.size() + i) * 100 / (passes * mTargets.size())), context);
            }
        }
        for (unsigned target : mTargets) {
            const unsigned from = mSourceOf[target];
            unsigned char *pixel = pixelAt(target);
            std::memcpy(pixel, &mOriginal[size_t(from) * kChannels], kChannels);
        }
    }

    bool cancelled() const { return mCancelled; }

private:
    unsigned char *pixelAt(unsigned index)
    {
        const int x = int(index) % mWidth;
        const int y = int(index) / mWidth;
        return mImage->data + size_t(y) * mImage->rowBytes + size_t(x) * kChannels;
    }

    // The colour a known pixel shows now: its own, or the one it was given.
    const unsigned char *currentColour(unsigned index) const
    {
        const unsigned from = mIsTarget[index] ? mSourceOf[index] : index;
        return &mOriginal[size_t(from) * kChannels];
    }

    // Targets from the edge of the hole inwards, ring by ring; each ring in a
    // seeded random order so no direction is favoured.
    void orderTargets()
    {
        std::vector<int> ring(mIsTarget.size(), -1);
        std::vector<unsigned> frontier;
        for (unsigned index : mTargets) {
            const int x = int(index) % mWidth;
            const int y = int(index) / mWidth;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy) {
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < mWidth && ny < mHeight && !mIsTarget[size_t(ny * mWidth + nx)])
                        edge = true;
                }
            }
            if (edge) {
                ring[index] = 0;
                frontier.push_back(index);
            }
        }
        if (frontier.empty()) {
            ring[mTargets.front()] = 0;
            frontier.push_back(mTargets.front());
        }
        std::vector<unsigned> ordered;
        ordered.reserve(mTargets.size());
        int level = 0;
        while (!frontier.empty()) {
            for (size_t i = frontier.size(); i > 1; --i)
                std::swap(frontier[i - 1], frontier[mRandom.below(unsigned(i))]);
            ordered.insert(ordered.end(), frontier.begin(), frontier.end());
            std::vector<unsigned> next;
            for (unsigned index : frontier) {
                const int x = int(index) % mWidth;
                const int y = int(index) / mWidth;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= mWidth || ny >= mHeight)
                            continue;
                        const size_t n = size_t(ny * mWidth + nx);
                        if (mIsTarget[n] && ring[n] < 0) {
                            ring[n] = level + 1;
                            next.push_back(unsigned(n));
                        }
                    }
                }
            }
            frontier.swap(next);
            ++level;
        }
        // Targets cut off from every known pixel still get a turn.
        for (unsigned index : mTargets) {
            if (ring[index] < 0)
                ordered.push_back(index);
        }
        mTargets.swap(ordered);
    }

    struct Neighbour
    {
        Offset offset;
        std::array<unsigned char, kChannels> colour;
        unsigned index;
    };

    void collectNeighbours(unsigned target)
    {
        mNeighbours.clear();
        const int x = int(target) % mWidth;
        const int y = int(target) / mWidth;
        const int wanted = std::max(1, mParams.patchSize);
        for (const Offset &offset : neighbourOffsets()) {
            const int nx = x + offset.dx;
            const int ny = y + offset.dy;
            if (nx < 0 || ny < 0 || nx >= mWidth || ny >= mHeight)
                continue;
            const unsigned n = unsigned(ny * mWidth + nx);
            if (!mKnown[n] || (mParams.matchContextType == 0 && !mIsTarget[n]))
                continue;
            Neighbour neighbour{offset, {}, n};
            std::memcpy(neighbour.colour.data(), currentColour(n), kChannels);
            mNeighbours.push_back(neighbour);
            if (int(mNeighbours.size()) >= wanted)
                break;
        }
    }

    // Cost of taking `candidate` for the target; stops once past `best`.
    long long cost(unsigned candidate, long long best) const
    {
        const int cx = int(candidate) % mWidth;
        const int cy = int(candidate) / mWidth;
        long long sum = 0;
        for (const Neighbour &neighbour : mNeighbours) {
            const int nx = cx + neighbour.offset.dx;
            const int ny = cy + neighbour.offset.dy;
            if (nx < 0 || ny < 0 || nx >= mWidth || ny >= mHeight) {
                sum += mMissingCost;
            } else {
                const size_t n = size_t(ny * mWidth + nx);
                if (mIsTarget[n] && !mIsCorpus[n]) {
                    sum += mMissingCost;
                } else {
                    const unsigned char *colour = &mOriginal[n * kChannels];
                    for (int c = 0; c < kChannels; ++c)
                        sum += mDiffTable[size_t(std::abs(int(colour[c]) - int(neighbour.colour[size_t(c)])))];
                }
            }
            if (sum >= best)
                return sum;
        }
        return sum;
    }

    void tryCandidate(unsigned candidate, long long &best, unsigned &bestCandidate, int &probes)
    {
        if (candidate == kUnset || !mIsCorpus[candidate])
            return;
        ++probes;
        const long long c = cost(candidate, best);
        if (c < best) {
            best = c;
            bestCandidate = candidate;
        }
    }

    void synthesize(unsigned target)
    {
        collectNeighbours(target);
        long long best = std::numeric_limits<long long>::max();
        unsigned bestCandidate = mSourceOf[target];
        if (bestCandidate != kUnset)
            best = cost(bestCandidate, best) + 1;
        int probes = 0;
        // Neighbours' own sources, shifted back, continue their texture.
        for (const Neighbour &neighbour : mNeighbours) {
            const unsigned from = mSourceOf[neighbour.index];
            if (from == kUnset)
                continue;
            const int sx = int(from) % mWidth - neighbour.offset.dx;
            const int sy = int(from) / mWidth - neighbour.offset.dy;
            if (sx >= 0 && sy >= 0 && sx < mWidth && sy < mHeight)
                tryCandidate(unsigned(sy * mWidth + sx), best, bestCandidate, probes);
            if (best == 0)
                break;
        }
        // Random probes until the budget is spent, a perfect match is found,
        // or a tenth of the budget brought no better one.
        const int maxProbes = std::max(1, mParams.maxProbeCount);
        const int patience = std::max(8, maxProbes / 10);
        int sinceBetter = 0;
        while (probes < maxProbes && best > 0 && sinceBetter < patience) {
            const long long before = best;
            tryCandidate(mCorpus[mRandom.below(unsigned(mCorpus.size()))], best, bestCandidate, probes);
            sinceBetter = best < before ? 0 : sinceBetter + 1;
        }
        if (bestCandidate == kUnset)
            bestCandidate = mCorpus[mRandom.below(unsigned(mCorpus.size()))];
        mSourceOf[target] = bestCandidate;
        mKnown[target] = 1;
    }

    ImageBuffer *mImage;
    int mWidth;
    int mHeight;
    Parameters mParams;
    std::vector<unsigned char> mOriginal;
    std::vector<unsigned char> mIsTarget;
    std::vector<unsigned char> mIsCorpus;
    std::vector<unsigned char> mKnown;
    std::vector<unsigned> mSourceOf;
    std::vector<unsigned> mTargets;
    std::vector<unsigned> mCorpus;
    std::vector<Neighbour> mNeighbours;
    std::array<int, 256> mDiffTable{};
    long long mMissingCost = 0;
    SeededRandom mRandom{0};
    bool mCancelled = false;
};

bool validBuffer(const ImageBuffer *buffer, int bytesPerPixel)
{
    return buffer && buffer->data && buffer->width > 0 && buffer->height > 0
        && buffer->rowBytes >= buffer->width * bytesPerPixel;
}

} // namespace

void setDefaultParams(Parameters *parameters)
{
    if (parameters)
        *parameters = Parameters();
}

int imageSynth2(ImageBuffer *image, MaskBuffer *target, MaskBuffer *source, int pixelFormat,
                const Parameters *parameters, ProgressCallback progress, void *context, const int *cancel)
{
    if (pixelFormat != RGB)
        return BadFormat;
    if (!validBuffer(image, kChannels) || !validBuffer(target, 1) || !validBuffer(source, 1))
        return NoTargetOrSource;
    if (image->width != target->width || image->height != target->height || image->width != source->width
        || image->height != source->height)
        return SizeMismatch;
    Parameters params;
    if (parameters)
        params = *parameters;
    Synthesizer synthesizer(image, target, source, params);
    if (!synthesizer.ready())
        return NoTargetOrSource;
    synthesizer.run(progress, context, cancel);
    return synthesizer.cancelled() ? Cancelled : Success;
}

} // namespace TextureSynth
