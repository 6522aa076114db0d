#pragma once

// The parameters of one OCR request: one record per stage, and the stages
// the request runs.

#include <QString>

namespace ZorOcr {

struct TextBoxParams
{
    double boxScoreThreshold = 0.5;
    double thinBoxAspectRatio = 0.25; // thinner boxes skip the score test
    double binaryThreshold = 0.3;
    double unclipRatio = 1.2;
    int minBoxSize = 5;
    // Carried for callers; no detection step reads them.
    int maxSideLen = 1000;
    double reserved1 = 8.0;
    double reserved2 = 0.3;
    double reserved3 = 0.8;
    double reserved4 = 0.8;
};

struct DetParams
{
    QString modelPath;
    TextBoxParams textBoxParams;
};

struct RecParams
{
    QString modelPath;
    float scoreThreshold = 0.6f; // read for vertical results only
    bool keepFailedLines = false;
};

struct ParagraphModelParams
{
    QString modelPath; // empty: the runner looks in its model folders
    float defaultClusteringThreshold = 0.52f;
    bool groupingEnabled = true;
};

struct TextDirectionParams
{
    double minAspectRatio = 1.2; // below 1 acts as 1
};

struct ZorOcrParams
{
    DetParams detParams;
    RecParams recParams;
    QString lang;
    ParagraphModelParams paragraphParams;
    TextDirectionParams directionParams;
    // Read by the background runner, for work nobody waits on: at the lowest
    // priority on at most two threads, one request after the other, and a
    // picture it read before with these parameters is answered from that
    // reading.
    bool background = false;
    // Lines found (DetLayout) whose text is likely wanted soon: once they are
    // answered, the runner makes the recognition model ready for their first
    // reading, which then reads without waiting for it.
    bool prepareReading = false;
};

enum OcrMode : qint32 { Det = 0, DetLayout = 1, DetLayoutRec = 2 };

} // namespace ZorOcr
