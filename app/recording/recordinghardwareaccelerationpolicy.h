#pragma once

// The self-test run before hardware-accelerated encoding is switched on:
// twelve frames through the hardware H.264 encoder and back.

#include <functional>
#include <memory>

#include "zorvideoencoder.h"

class RecordingHardwareAccelerationPolicy
{
public:
    using EncoderFactory = std::function<std::unique_ptr<ZorVideoEncoder>(const h264Encoder::Params &)>;

    static bool Test();
    // Test() with another encoder (tests inject a fake one).
    static bool Test(const EncoderFactory &factory);
};
