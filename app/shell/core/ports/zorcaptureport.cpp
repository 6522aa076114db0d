#include "zorcaptureport.h"

ZorCapturePort::~ZorCapturePort() = default;
