// Image links pasted as HTML: which fragments are taken, and the download
// window against a real HTTP server on 127.0.0.1, with the pin manager
// replaced by one that records what it is asked to pin.

#include "downloadimagewindow.h"
#include "pinwindowroute.h"

#include "zorlogcapture.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QtTest>

namespace {

struct PinRequest {
    QImage image;
    QString text;
};

class RecordingRoute : public PinWindowRoute
{
public:
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok) override
    {
        requests.append({qvariant_cast<QImage>(data->imageData()), data->text()});
        if (ok)
            *ok = true;
        return nullptr;
    }
    QList<PinRequest> requests;
};

QByteArray pngBytes(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString fragment(const QString &inner)
{
    return QStringLiteral("<html><body><!--StartFragment-->%1<!--EndFragment--></body></html>").arg(inner);
}

QList<DownloadImageWindow *> openWindows()
{
    QList<DownloadImageWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<DownloadImageWindow *>(widget))
            windows.append(window);
    }
    return windows;
}

QString failedMessage(DownloadImageWindow *window)
{
    return window->findChild<QLabel *>(QStringLiteral("failedMessage"))->text();
}

int pageIndex(DownloadImageWindow *window)
{
    return window->findChild<QStackedWidget *>(QStringLiteral("downloadPages"))->currentIndex();
}

void saveArtifact(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    window->grab().save(folder + QStringLiteral("/downloadimagewindow_%1.png").arg(name));
}

} // namespace

class TestDownloadImageWindow : public QObject
{
    Q_OBJECT

private:
    ZorTestHttpServer *m_server = nullptr;
    RecordingRoute *m_route = nullptr;

    DownloadImageWindow *start(const QString &link)
    {
        auto *window = new DownloadImageWindow(link);
        window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new ZorTestHttpServer(this);
        QVERIFY(m_server->listen());
        m_route = new RecordingRoute;
        PinWindowRoute::registerInstance(m_route);
    }

    void cleanup()
    {
        qDeleteAll(openWindows());
        m_route->requests.clear();
        m_server->clearRequests();
    }

    void htmlFragments_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("link");
        QTest::newRow("one image") << fragment("<img src=\"http://a.test/p.png\">") << true << "http://a.test/p.png";
        QTest::newRow("single quotes") << fragment("<img alt=x src='http://a.test/q.png' width=3>") << true
                                       << "http://a.test/q.png";
        QTest::newRow("markers in any case")
            << QStringLiteral("<!--startfragment--><IMG SRC=\"http://a.test/c.png\">  <!--endfragment-->") << true
            << "http://a.test/c.png";
        QTest::newRow("entity in the link") << fragment("<img src=\"http://a.test/p.png?a=1&amp;b=2\">") << true
                                            << "http://a.test/p.png?a=1&b=2";
        QTest::newRow("image and text") << fragment("<img src=\"http://a.test/p.png\">caption") << false << "";
        QTest::newRow("two images") << fragment("<img src=\"http://a.test/1.png\"><img src=\"http://a.test/2.png\">")
                                    << false << "";
        QTest::newRow("unquoted source") << fragment("<img src=http://a.test/p.png>") << false << "";
        QTest::newRow("no fragment markers") << QStringLiteral("<img src=\"http://a.test/p.png\">") << false << "";
        QTest::newRow("text only") << fragment("just text") << false << "";
    }
    void htmlFragments()
    {
        QFETCH(QString, html);
        QFETCH(bool, taken);
        QFETCH(QString, link);
        QMimeData mime;
        mime.setHtml(html);
        ZorLogCapture log;
        QCOMPARE(TryDownloadImageToPinFromMimeData(&mime), taken);
        const QList<DownloadImageWindow *> windows = openWindows();
        QCOMPARE(windows.size(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(windows.first()->imageLink(), link);
        if (QByteArray(QTest::currentDataTag()) == "unquoted source")
            QCOMPARE(log.count("[TryDownloadImageToPinFromMimeData] failed to parse image url from html"), 1);
        QVERIFY(!TryDownloadImageToPinFromMimeData(nullptr));
        QMimeData plain;
        plain.setText(QStringLiteral("http://a.test/p.png"));
        QVERIFY(!TryDownloadImageToPinFromMimeData(&plain));
    }

    void downloadedImageIsPinnedWithItsLink()
    {
        const QByteArray png = pngBytes({30, 20}, Qt::red);
        m_server->setHandler([png](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
            response.body = png;
            return response;
        });
        const QString link = m_server->url(QStringLiteral("/pic.png?x=1&y=2"));
        QPointer<DownloadImageWindow> window = start(QString(link).replace("&", "&amp;"));
        ZOR_TRY_VERIFY(window.isNull());
        QCOMPARE(m_route->requests.size(), 1);
        QCOMPARE(m_route->requests.first().image.size(), QSize(30, 20));
        QCOMPARE(m_route->requests.first().image.pixelColor(5, 5), QColor(Qt::red));
        QCOMPARE(m_route->requests.first().text, link);
        const ZorTestHttpRequest request = m_server->requests().first();
        QCOMPARE(request.target, QByteArray("/pic.png?x=1&y=2"));
        // Another host learns nothing about the program or its user.
        QVERIFY(!request.header("user-agent").startsWith("Zorbel"));
        QVERIFY(!request.headers.contains("x-hash"));
        QVERIFY(!request.headers.contains("authorization"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("404") << 404 << QByteArray("missing") << "\n";
        QTest::newRow("bad data") << 200 << QByteArray("<html>not an image</html>") << "Failed to parse image data.";
        // A header announcing 20000 x 20000 pixels: refused before decoding.
        QTest::newRow("huge picture") << 200 << QByteArray("P6\n20000 20000\n255\n") + QByteArray(64, '\x7f')
                                      << "The image is too large.";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reasonPart);
        m_server->setHandler([status, body](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.status = status;
            response.body = body;
            return response;
        });
        ZorLogCapture log;
        DownloadImageWindow *window = start(m_server->url(QStringLiteral("/private/path.png")));
        ZOR_TRY_COMPARE(pageIndex(window), 1);
        QVERIFY(failedMessage(window).startsWith(QStringLiteral("Unable to download the image.\n")));
        QVERIFY2(failedMessage(window).contains(reasonPart), qPrintable(failedMessage(window)));
        QVERIFY(m_route->requests.isEmpty());
        // The link itself never reaches the log.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("private")), qPrintable(line));
        QVERIFY(log.count(QStringLiteral("[DownloadImageWindow::startDownload]")) >= 1);
        if (QByteArray(QTest::currentDataTag()) == "bad data")
            saveArtifact(window, QStringLiteral("failed"));
    }

    void oversizedBodyIsRefused()
    {
        m_server->setHandler([](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.body = QByteArray(DownloadImageWindow::kMaxBodyBytes + 1, 'x');
            return response;
        });
        DownloadImageWindow *window = start(m_server->url(QStringLiteral("/big.png")));
        ZOR_TRY_COMPARE(pageIndex(window), 1);
        QCOMPARE(failedMessage(window), QStringLiteral("Unable to download the image.\nResponse too large"));
        QVERIFY(m_route->requests.isEmpty());
    }

    void timeOutIgnoresTheLateReply()
    {
        m_server->setHandler([](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.hang = true;
            return response;
        });
        auto *window = new DownloadImageWindow(m_server->url(QStringLiteral("/slow.png")));
        window->setTimeoutMs(300);
        window->show();
        QCOMPARE(pageIndex(window), 0);
        saveArtifact(window, QStringLiteral("downloading"));
        ZOR_TRY_COMPARE(pageIndex(window), 1);
        QCOMPARE(failedMessage(window), QStringLiteral("Unable to download the image.\nRequest timed out."));
        // A pause past another timeout: the message stays and nothing is pinned.
        zorTestPause(400);
        QCOMPARE(failedMessage(window), QStringLiteral("Unable to download the image.\nRequest timed out."));
        QVERIFY(m_route->requests.isEmpty());
    }

    void cancelClosesAndPinsNothing()
    {
        const QByteArray png = pngBytes({4, 4}, Qt::blue);
        m_server->setHandler([](const ZorTestHttpRequest &) {
            ZorTestHttpResponse response;
            response.hang = true;
            return response;
        });
        QPointer<DownloadImageWindow> window = start(m_server->url(QStringLiteral("/slow.png")));
        ZOR_TRY_COMPARE(m_server->requests().size(), 1);
        window->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        ZOR_TRY_VERIFY(window.isNull());
        // A pause: nothing is pinned after the window went.
        zorTestPause(100);
        QVERIFY(m_route->requests.isEmpty());
    }

    void linksThatAreNotFetched_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("message");
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << "Unable to download the image.";
        QTest::newRow("file") << "file:///etc/hostname" << "Unable to download the image.";
        QTest::newRow("endpoint name") << "UserConfigGet:" << "Unable to download the image.";
        QTest::newRow("empty") << "" << "Unable to download the image.\nInvalid image link.";
    }
    void linksThatAreNotFetched()
    {
        QFETCH(QString, link);
        QFETCH(QString, message);
        DownloadImageWindow *window = start(link);
        ZOR_TRY_COMPARE(pageIndex(window), 1);
        QCOMPARE(failedMessage(window), message);
        QVERIFY(m_server->requests().isEmpty());
    }

    void copyLinkAndPlacement()
    {
        DownloadImageWindow *window = start(QStringLiteral("ftp://a.test/p.png"));
        ZOR_TRY_COMPARE(pageIndex(window), 1);
        auto *copy = window->findChild<QLabel *>(QStringLiteral("copyLinkLabel"));
        emit copy->linkActivated(QStringLiteral("copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), QStringLiteral("ftp://a.test/p.png"));
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), QSize(360, 180));
        // No screen under the pointer on the offscreen platform: the primary one.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->pos(), QPoint((area.left() + area.right()) / 2 - 179, (area.top() + area.bottom()) / 2 - 89));
    }
};

QTEST_MAIN(TestDownloadImageWindow)
#include "test_downloadimagewindow.moc"
