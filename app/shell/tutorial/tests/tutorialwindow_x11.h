#pragma once

// What the onboarding window's end-to-end tests share: finding the window
// of the running program and keeping pictures for a person to look at.

#include "zorcapturedesktop_x11.h"

#include <QDir>
#include <QImage>

// The id of the onboarding window; empty while there is none.
inline QString findTutorialWindow(const QByteArray &display)
{
    const QString ids = QString::fromLatin1(ZorCaptureDesktop::run(
        display, QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QStringLiteral("^Welcome to Zorbel$")}));
    return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

inline void saveTutorialArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

// A first start of the program over the pattern desktop; true once the
// onboarding window is up, its id in window.
inline bool startFirstRun(const QByteArray &display, ZorCaptureDesktop::PatternWindow &pattern,
                          ZorCaptureDesktop::RunningZorbel &zorbel, QString &window)
{
    if (!pattern.show())
        return false;
    pattern.lowerToBottom();
    zorbel.setFirstRun(true);
    return zorbel.start(display) && ZorCaptureDesktop::waitFor([&] { return !(window = findTutorialWindow(display)).isEmpty(); }, 60000);
}
