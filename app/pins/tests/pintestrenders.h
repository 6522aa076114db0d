#pragma once

// The rows of the pin render tests: both themes at ratios 1 and 2, named
// "light r1" and so on, in the columns "theme" and "ratio"; or both themes
// alone, for pictures drawn at the run's own interface scale (ratio 2 in the
// "_r2" runs of a test).

#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QDir>
#include <QImage>
#include <QTest>

inline void addThemeRatioRows()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("ratio");
    for (int theme : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        for (double ratio : {1.0, 2.0})
            QTest::addRow("%s r%g", theme == ZorStyleTheme::Light ? "light" : "dark", ratio) << theme << ratio;
}

inline void addThemeRows()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

// Switches the program's theme, style sheet included.
inline void applyRenderTheme(int theme)
{
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
}

// "<theme>-r<ratio>" of the current theme, at that ratio or the run's own.
inline QString renderSuffix(double ratio = getPixelRatio())
{
    return QStringLiteral("%1-r%2")
        .arg(ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Light ? "light" : "dark")
        .arg(ratio);
}

// The desktop colour behind a pin in the theme's pictures.
inline QColor renderDesktopColour()
{
    return ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Light ? QColor(0xf0, 0xf0, 0xf0)
                                                                          : QColor(0x20, 0x20, 0x20);
}

// Writes the picture to $ZORBEL_TEST_ARTIFACTS, when that is set.
inline bool saveRenderArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return true;
    QDir().mkpath(folder);
    return image.save(QDir(folder).filePath(name));
}
