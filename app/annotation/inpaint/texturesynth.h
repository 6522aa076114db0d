#pragma once

// Patch-based texture synthesis: refills the target pixels of an image in
// place, taking every new value from a pixel of the source mask. Target
// pixels are filled from the edge of the hole inwards; each one takes the
// source pixel whose neighbourhood best matches the pixels already known
// around it. The random probes come from a generator seeded with the input,
// so the same input always gives the same fill.

#include <cstdint>

namespace TextureSynth {

struct ImageBuffer
{
    unsigned char *data = nullptr;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
};

// A mask: one byte per pixel, any non-zero byte selects the pixel.
using MaskBuffer = ImageBuffer;

struct Parameters
{
    // 0: compare only with the neighbours inside the target; 1: also with
    // known pixels around it (one pass); 2: as 1, then a refining pass.
    int matchContextType = 1;
    // Kept for callers that weigh a second map; this synthesis has none.
    double mapWeight = 0.5;
    // How quickly a large channel difference stops counting more.
    double sensitivityToOutliers = 0.117;
    // Known neighbours compared per pixel.
    int patchSize = 30;
    // Candidate source pixels tried per target pixel.
    int maxProbeCount = 200;
};

enum Result {
    Success = 0,
    NoTargetOrSource = 1,
    SizeMismatch = 2,
    BadFormat = 3,
    Cancelled = 4,
};

// Pixel format 0: three bytes per pixel.
enum PixelFormat { RGB = 0 };

using ProgressCallback = void (*)(int percent, void *context);

void setDefaultParams(Parameters *parameters);

int imageSynth2(ImageBuffer *image, MaskBuffer *target, MaskBuffer *source, int pixelFormat,
                const Parameters *parameters, ProgressCallback progress, void *context, const int *cancel);

} // namespace TextureSynth
