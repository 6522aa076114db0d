#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// Grey matching image of a frame, turned clockwise when rotate is set and at
// most 512 columns wide; every row is kept. Empty for an invalid frame.
cv::Mat QImage2MatGray(const QImage &image, bool rotate);

class ZorStitchingPrivate
{
public:
    // Whether frame matches the base frame; shift receives the move along the
    // long axis in matching rows (positive: new content at the end). Where
    // several moves fit equally, the one nearest expectedShift wins.
    bool matchImage(cv::Mat &frame, int *shift, bool updateBase, int expectedShift = 0);

    // The move a frame most likely shows: the last step's, turned the way
    // the capture loop says it scrolled.
    int expectedShift(int hint) const;

    // Matching image of the last accepted frame.
    cv::Mat baseFrame;
    // Move of the last accepted frame that moved, in matching rows.
    int lastShift = 0;
    // Format of the first frame, which every later one takes on.
    QImage::Format frameFormat = QImage::Format_Invalid;
};
