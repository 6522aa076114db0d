// File manager reveal over D-Bus, image files on the clipboard and wheel
// clicks, on the test display and session bus.

#include "zorshellintegration.h"
#include "zortesttime.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

#include <unistd.h>

namespace {

// Stands in for the desktop's file manager on the session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

class WheelTarget : public QWidget
{
public:
    QVector<int> deltas;

protected:
    void wheelEvent(QWheelEvent *event) override { deltas << event->angleDelta().y(); }
};

} // namespace

class TestZorShellIntegrationX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void revealAsksFileManager();
    void imageFileOnClipboard_data();
    void imageFileOnClipboard();
    void badFilesLeaveClipboard_data();
    void badFilesLeaveClipboard();
    void scrollAmount_data();
    void scrollAmount();
    void wheelClicksReachWindow();
    void selectionQueryAnswersEmpty();
    void rootIsAdministrator();

private:
    QTemporaryDir m_dir;
    QString m_png;
};

void TestZorShellIntegrationX11::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_png = m_dir.filePath("shot one.png");
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_png));
}

void TestZorShellIntegrationX11::revealAsksFileManager()
{
    FakeFileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService("org.freedesktop.FileManager1"));
    RevealInExplorerView(m_png);
    ZOR_TRY_COMPARE(manager.shown, QStringList{QUrl::fromLocalFile(m_png).toString(QUrl::FullyEncoded)});
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
}

void TestZorShellIntegrationX11::imageFileOnClipboard_data()
{
    QTest::addColumn<bool>("withPng");
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<QByteArray>("meta");
    QTest::addColumn<QStringList>("formats");
    const QStringList base{"text/uri-list", "x-special/gnome-copied-files"};
    QTest::newRow("png encoded from the file") << true << QByteArray() << QByteArray()
                                               << base + QStringList{"image/png", "image/tiff"};
    QTest::newRow("without png") << false << QByteArray() << QByteArray() << base + QStringList{"image/tiff"};
    QTest::newRow("jpeg and metadata") << true << QByteArray("jpegbytes") << QByteArray("{\"x\":1}")
                                       << base + QStringList{"image/png", "image/jpeg", "image/tiff", "ZorbelData"};
}

void TestZorShellIntegrationX11::imageFileOnClipboard()
{
    QFETCH(bool, withPng);
    QFETCH(QByteArray, jpeg);
    QFETCH(QByteArray, meta);
    QFETCH(QStringList, formats);
    QVERIFY(SetImageFileToClipboard(m_png, {}, meta, jpeg, withPng));
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    for (const QString &format : formats)
        QVERIFY2(mime->hasFormat(format), qPrintable(format));
    QCOMPARE(mime->hasFormat("image/png"), withPng);
    QCOMPARE(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(m_png)});
    QCOMPARE(mime->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(m_png).toEncoded());
    if (withPng)
        QCOMPARE(QImage::fromData(mime->data("image/png"), "PNG").size(), QSize(40, 30));
    if (!jpeg.isEmpty())
        QCOMPARE(mime->data("image/jpeg"), jpeg);
    if (!meta.isEmpty())
        QCOMPARE(mime->data("ZorbelData"), meta);
}

void TestZorShellIntegrationX11::badFilesLeaveClipboard_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("warning");
    QTest::newRow("empty path") << QString() << "[PinWindowMacUtils::SetImageFileToClipboard] File path is empty";
    QTest::newRow("not an image") << QString(ZORBEL_TEST_DATA_DIR "/../CMakeLists.txt")
                                  << "[PinWindowMacUtils::SetImageFileToClipboard] Failed to load image file";
}

void TestZorShellIntegrationX11::badFilesLeaveClipboard()
{
    QFETCH(QString, file);
    QFETCH(QString, warning);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
    QVERIFY(!SetImageFileToClipboard(file, {}, {}, {}, true));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

void TestZorShellIntegrationX11::scrollAmount_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("amount");
    QTest::newRow("25 down") << false << 25 << 10;
    QTest::newRow("65 reversed") << true << 65 << -26;
    QTest::newRow("45") << false << 45 << 18;
    QTest::newRow("2 gives 0") << false << 2 << 0;
}

void TestZorShellIntegrationX11::scrollAmount()
{
    QFETCH(bool, reverse);
    QFETCH(int, distance);
    QFETCH(int, amount);
    QCOMPARE(scrollAmountForDistance(reverse, distance), amount);
}

void TestZorShellIntegrationX11::wheelClicksReachWindow()
{
    WheelTarget target;
    target.setGeometry(300, 300, 200, 200);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    SimulateMouseWheel(target.geometry().center(), 3);
    ZOR_TRY_COMPARE(target.deltas.size(), 3);
    QVERIFY(target.deltas.first() > 0);
    target.deltas.clear();
    SimulateMouseScroll(true, true, 25); // -10 px: one click down
    ZOR_TRY_COMPARE(target.deltas.size(), 1);
    QVERIFY(target.deltas.first() < 0);
}

// No file manager here shares its selection: the query says it could not
// read one, rather than an empty selection the user did not make.
void TestZorShellIntegrationX11::selectionQueryAnswersEmpty()
{
    bool ok = true;
    QVERIFY(getExplorerSelectedFiles(&ok).isEmpty());
    QVERIFY(!ok);
}

void TestZorShellIntegrationX11::rootIsAdministrator()
{
    if (getuid() != 0)
        QSKIP("needs root");
    QVERIFY(IsCurrentAdminUser());
}

QTEST_MAIN(TestZorShellIntegrationX11)
#include "test_zorshellintegration_x11.moc"
