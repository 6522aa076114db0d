// A copied picture as other programs see it through the X clipboard: the
// targets offered, the pixels pasted, and the image plug-ins the copy leaves
// loaded (the clipboard must not make Qt open every one of them).
#include "clipboardoutput.h"
#include "zorimageplugins.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>

namespace {

QImage pattern(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7 & 255, y * 5 & 255, (x + y) & 255, 255));
    return image;
}

// xclip asks while this process keeps answering the selection requests.
QByteArray paste(const QString &target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
    if (!xclip.waitForStarted(zorTestCeiling(5000)))
        return QByteArray();
    if (!QTest::qWaitFor([&xclip] { return xclip.state() == QProcess::NotRunning; }, zorTestCeiling(10000))) {
        xclip.kill();
        xclip.waitForFinished(zorTestCeiling(2000));
        return QByteArray();
    }
    return xclip.readAllStandardOutput();
}

} // namespace

class TestClipImageX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiedPictureOffersItsTargets()
    {
        QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
        gSet.systemCopyImageFileFormat = -1;
        const QImage image = pattern(QSize(48, 32));
        QVERIFY(ClipSetImage(image, nullptr, QString()));
        ZOR_TRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());

        const QStringList targets =
            QString::fromLatin1(paste(QStringLiteral("TARGETS"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        qInfo().noquote() << "targets:" << targets.join(QLatin1Char(' '));
        for (const char *wanted : {"image/png", "image/bmp", "image/jpeg", "TARGETS"})
            QVERIFY2(targets.contains(QLatin1String(wanted)), wanted);

        const QByteArray pngBytes = paste(QStringLiteral("image/png"));
        const QByteArray bmpBytes = paste(QStringLiteral("image/bmp"));
        const QByteArray jpegBytes = paste(QStringLiteral("image/jpeg"));

        // The built-in PNG and BMP writers and the JPEG plug-in serve all of it.
        QStringList others;
        for (const QString &name : ZorImagePlugins::loaded())
            if (name != QLatin1String("libqjpeg.so"))
                others << name;
        QVERIFY2(others.isEmpty(), qPrintable(QStringLiteral("loaded: ") + others.join(QLatin1Char(' '))));

        const QImage png = QImage::fromData(pngBytes, "PNG");
        QCOMPARE(png.size(), image.size());
        QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), image);
        const QImage bmp = QImage::fromData(bmpBytes, "BMP");
        QCOMPARE(bmp.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(QImage::fromData(jpegBytes, "JPEG").size(), image.size());
    }
};

QTEST_MAIN(TestClipImageX11)
#include "test_clipimage_x11.moc"
