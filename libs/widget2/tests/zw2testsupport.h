#pragma once

// Shared by the kit's tests: a 96 DPI offscreen screen (pixel ratio 1 before
// the UI scale factor) and a place for rendered images.

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QString>
#include <QWidget>
#include <QtTest>

#define ZW2_TEST_MAIN(TestClass)                                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_FONT_DPI", "96");                                                                                  \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

inline QString zw2ArtifactPath(const QString &fileName)
{
    QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/zorbel-test-artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

// Whether every third pixel has the colour of the first one.
inline bool zw2IsBlank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}
