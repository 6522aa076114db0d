#pragma once

// Shared start-up of the widget kit's tests: the icon font, a pinned answer
// to the compositor question and, for most tests, the base DPI so that the
// interface ratio is exactly 1.

#include "zorbelicon.h"
#include "zorcompositor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <QtTest>

#define ZOR_WIDGET_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))                                                                \
            qputenv("QT_FONT_DPI", "96");                                                                              \
        QApplication app(argc, argv);                                                                                  \
        ZorbelIcon::Init();                                                                                            \
        ZorSetCompositorOverride(1);                                                                                   \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

inline QString zorArtifactPath(const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// The widget painted with its children over a transparent background.
inline QImage zorRender(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
