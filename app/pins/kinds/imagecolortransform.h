#pragma once

// Applies a colour matrix to every pixel of an image, on premultiplied
// values so that inverting keeps transparent parts transparent.

#include "zorstreamtypes.h"

#include <QImage>

void ImageColorTransform(QImage &image, const ColorMatrix &matrix);
