#pragma once

// Shared by the tutorial's widget tests: the screen density the test runs at
// (QT_FONT_DPI pins the kit's pixel ratio), light and dark themes, where
// pictures go, props measured in the scene's own units and inline scene
// fixtures.

#include "sceneanimation.h"
#include "scenecrossfade.h"
#include "zw2themecontrol.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <QtTest>

#include <initializer_list>

// The test's pixel ratio: QT_FONT_DPI over 96.
inline double ratio()
{
    return qMax(1, qEnvironmentVariableIntValue("QT_FONT_DPI")) / 96.0;
}

// Whether two points are within the tolerance of each other on both axes.
inline bool near(const QPointF &a, const QPointF &b, double tolerance)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// A prop's geometry in the scene's logical units, measured from the canvas
// (which stands centred in a scene wider than it).
inline QRectF logicalGeometry(const SceneAnimation &scene, const QWidget *widget)
{
    const double k = ratio();
    const double left = (scene.width() - k * SceneAnimation::kCanvasWidth) / 2;
    const QRect g = widget->geometry();
    return QRectF((g.x() - left) / k, g.y() / k, g.width() / k, g.height() / k);
}

inline QPointF logicalPos(const SceneAnimation &scene, const QWidget *widget)
{
    return logicalGeometry(scene, widget).topLeft();
}

inline QPointF logicalCentre(const SceneAnimation &scene, const QWidget *widget)
{
    return logicalGeometry(scene, widget).center();
}

// A JSON array of numbers, for scene fixtures written inline.
inline QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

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
    return QStringLiteral("%1-r%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(qRound(ratio()));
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

// The length of the blend that closes a stage's loop, measured as the
// stretch before the end over which its cross-fade stands over the scene.
inline int closingBlendLength(SceneAnimation *demo)
{
    demo->resize(demo->sizeHint());
    const auto *crossfade = demo->findChild<SceneCrossfade *>(QString(), Qt::FindDirectChildrenOnly);
    if (!crossfade)
        return -1;
    for (int t = demo->duration(); t >= 0; --t) {
        demo->seek(t);
        if (crossfade->isHidden())
            return demo->duration() - t - 1;
    }
    return demo->duration() + 1;
}

// The start of every step of a demonstration, in order.
inline QVector<int> stepStarts(const AnimationWidget &demo)
{
    QVector<int> starts;
    for (int step = 1; step <= demo.stepCount(); ++step)
        starts.append(demo.stepStartTime(step));
    return starts;
}
