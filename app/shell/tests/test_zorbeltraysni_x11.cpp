// The built program beside a StatusNotifierItem tray (as XFCE's and KDE's
// panels are), on a session bus of the test's own (a dbus-daemon started by
// the test, so no other test's tray changes): a watcher with a host
// registered, as a panel keeps it. The program's item offers its icon at
// every size such panels ask for (16, 22, 24, 32, 48 and 64 px), each drawn
// at that size, so none is scaled from another. The pictures go to the test
// artifacts.

#include "zorprogramhome.h"
#include "zortesttime.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

QString artifact(const QString &name)
{
    QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// One picture of the item's IconPixmap: width, height, ARGB32 big-endian.
struct SniPixmap
{
    int width = 0;
    int height = 0;
    QByteArray bytes;
};

const QDBusArgument &operator>>(const QDBusArgument &argument, SniPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const SniPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

QImage toImage(const SniPixmap &pixmap)
{
    QImage image(pixmap.width, pixmap.height, QImage::Format_ARGB32);
    if (pixmap.bytes.size() != pixmap.width * pixmap.height * 4)
        return QImage();
    const auto *data = reinterpret_cast<const uchar *>(pixmap.bytes.constData());
    for (int y = 0; y < pixmap.height; ++y) {
        for (int x = 0; x < pixmap.width; ++x) {
            const uchar *p = data + (y * pixmap.width + x) * 4;
            image.setPixel(x, y, qRgba(p[1], p[2], p[3], p[0]));
        }
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(SniPixmap)

// The panel's side: the watcher items register with, and its host.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

    // The item's bus name and object path.
    QPair<QString, QString> item() const { return m_item; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        const QString path = service.startsWith(QLatin1Char('/')) ? service : QStringLiteral("/StatusNotifierItem");
        const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        m_item = {name, path};
        m_items << name + path;
    }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList m_items;
    QPair<QString, QString> m_item;
};

class TestZorbelTraySniX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void iconAtEverySizePanelsAsk();
};

void TestZorbelTraySniX11::initTestCase()
{
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<QList<SniPixmap>>();
}

void TestZorbelTraySniX11::iconAtEverySizePanelsAsk()
{
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY2(daemon.waitForStarted(zorTestCeiling(5000)), "dbus-daemon is missing");
    const auto stopDaemon = qScopeGuard([&daemon] {
        ::kill(pid_t(daemon.processId()), SIGTERM);
        daemon.waitForFinished(zorTestCeiling(5000));
    });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), 15000);
    const QString address = QString::fromLatin1(daemon.readLine()).trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("panel"));
    QVERIFY2(bus.isConnected(), qPrintable(address));
    FakeWatcher watcher;
    QVERIFY(bus.registerObject(kWatcherPath, &watcher,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    QVERIFY(bus.registerService(kWatcherService));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess zorbel;
    QProcessEnvironment environment = zorProgramEnvironment(home.path());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    zorbel.setProcessEnvironment(environment);
    zorbel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    zorbel.start(QStringLiteral(ZORBEL_BINARY), {});
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    const auto stop = qScopeGuard([&zorbel] {
        ::kill(pid_t(zorbel.processId()), SIGTERM);
        if (!zorbel.waitForFinished(zorTestCeiling(10000)))
            zorbel.kill();
    });
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!watcher.item().first.isEmpty(), 20000);

    QDBusInterface properties(watcher.item().first, watcher.item().second,
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    QList<SniPixmap> pixmaps;
    ZOR_TRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QDBusReply<QDBusVariant> reply =
                properties.call(QStringLiteral("Get"), kItemInterface, QStringLiteral("IconPixmap"));
            if (!reply.isValid())
                return false;
            const QDBusArgument argument = reply.value().variant().value<QDBusArgument>();
            pixmaps.clear();
            argument >> pixmaps;
            return !pixmaps.isEmpty();
        }(),
        10000);

    QList<int> sizes;
    for (const SniPixmap &pixmap : qAsConst(pixmaps)) {
        QCOMPARE(pixmap.width, pixmap.height);
        sizes << pixmap.width;
        const QImage image = toImage(pixmap);
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("%1 px: %2 bytes").arg(pixmap.width).arg(pixmap.bytes.size())));
        QVERIFY(image.save(artifact(QStringLiteral("tray-sni-icon-%1.png").arg(pixmap.width))));
        // Drawn, not left blank: the artwork covers the middle.
        QVERIFY2(qAlpha(image.pixel(pixmap.width / 2, pixmap.height / 2)) > 200,
                 qPrintable(QStringLiteral("%1 px icon empty in the middle").arg(pixmap.width)));
    }
    std::sort(sizes.begin(), sizes.end());
    for (int wanted : {16, 22, 24, 32, 48, 64})
        QVERIFY2(sizes.contains(wanted), qPrintable(QStringLiteral("no %1 px picture; offered: %2")
                                                        .arg(wanted)
                                                        .arg([&sizes] {
                                                            QStringList texts;
                                                            for (int size : sizes)
                                                                texts << QString::number(size);
                                                            return texts.join(QLatin1Char(' '));
                                                        }())));
}

QTEST_MAIN(TestZorbelTraySniX11)
#include "test_zorbeltraysni_x11.moc"
