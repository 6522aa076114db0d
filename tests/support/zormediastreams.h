#pragma once

// The kinds of a media file's streams in file order ("video", "audio"),
// as ffprobe reads them; empty when ffprobe cannot read the file.

#include "zortesttime.h"

#include <QProcess>
#include <QStringList>

namespace ZorMediaStreams {

inline QStringList kinds(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
    if (!probe.waitForFinished(zorTestCeiling(20000)) || probe.exitCode() != 0)
        return {};
    return QString::fromLatin1(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace ZorMediaStreams
