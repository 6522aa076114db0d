#pragma once

// Shared by the tutorial's widget tests: the screen density the test runs at
// (QT_FONT_DPI pins the kit's pixel ratio), light and dark themes, and where
// pictures go.

#include "zw2themecontrol.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <QtTest>

inline QString tutorialArtifactPath(const QString &fileName)
{
    QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/zorbel-test-artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

// "light-r1", "dark-r2": the theme and the test's pixel ratio.
inline QString tutorialRenderSuffix()
{
    const bool dark = ZorWidget2::ThemeControl::instance()->currentThemeMode() == ZorWidget2::ThemeControl::Dark;
    const int ratio = qRound(qEnvironmentVariableIntValue("QT_FONT_DPI") / 96.0);
    return QStringLiteral("%1-r%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(qMax(1, ratio));
}

// The rows of a render test: one picture per theme.
inline void addThemeRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

inline void setTutorialTheme(bool dark)
{
    ZorWidget2::ThemeControl::instance()->setThemeMode(dark ? ZorWidget2::ThemeControl::Dark
                                                            : ZorWidget2::ThemeControl::Light);
}

// The widget and its children painted onto transparency (with the window
// background when asked). A native window first: rendering a widget that
// never had one sends it resize events every time.
inline QImage grabImage(QWidget *widget, bool withBackground = false)
{
    widget->window()->winId();
    const double ratio = widget->devicePixelRatioF();
    QImage image(qRound(widget->width() * ratio), qRound(widget->height() * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (withBackground)
        flags |= QWidget::DrawWindowBackground;
    widget->render(&image, QPoint(), QRegion(), flags);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A demonstration painted layer by layer: its own background, then each
// shown child on its own in stacking order. Rendering the parent in one go
// offsets the children that carry a graphics effect (the fading prompt and
// result window) a second time.
inline QImage grabScene(QWidget *scene)
{
    scene->window()->winId();
    const double ratio = scene->devicePixelRatioF();
    QImage image(qRound(scene->width() * ratio), qRound(scene->height() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    scene->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QPainter painter(&image);
    const QList<QWidget *> children = scene->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (!child->isHidden())
            painter.drawImage(child->pos(), grabImage(child));
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether every pixel has the colour of the first one.
inline bool isBlank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// Pictures of a demonstration at each step's start, shown at its size hint,
// as tutorial-demo-<name>-<step>-<theme>-r<k>.png. False when a picture is
// blank or cannot be written.
template <class Demonstration>
bool saveStepRenders(Demonstration *demo, const QString &name)
{
    demo->resize(demo->sizeHint());
    // Shown, so the faded props take part; only the seeks move it.
    demo->show();
    for (int step = 1; step <= demo->stepCount(); ++step) {
        demo->jumpToStep(step);
        const QImage image = grabScene(demo);
        const QString file = QStringLiteral("tutorial-demo-%1-%2-%3.png").arg(name).arg(step).arg(tutorialRenderSuffix());
        if (isBlank(image) || !image.save(tutorialArtifactPath(file)))
            return false;
    }
    return true;
}
