// Pin windows on a real X server with openbox: managed frameless windows
// kept above others and on every desktop; a click passes through a pin with
// mouse penetration; without a compositor the window is cut to its content
// and border line (no black band), with xcompmgr it shows its shadow.
// What the screen shows goes to pin-window-*.png.
#include "clipmetadata.h"
#include "pintesthome.h"
#include "pinwindowanimation.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "zorcompositor.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zortestcompositor.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

const QRgb kBackground = qRgb(40, 160, 90);

// A plain window under the pins that counts the clicks it gets.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(kBackground));
        setPalette(palette);
        setGeometry(0, 0, 800, 600);
    }
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
};

QPixmap checker(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / 10) + (y / 10)) % 2 ? qRgb(250, 250, 250) : qRgb(30, 60, 200));
    return QPixmap::fromImage(image);
}

PinWindowPixmap *pinAt(const QPoint &pos, const QSize &size)
{
    QMimeData mime;
    mime.setImageData(checker(size.width(), size.height()).toImage());
    ClipMetaData meta;
    meta.pastePos = pos;
    SetClipMetaDataToMimeData(&mime, &meta);
    return qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
}

QByteArray atomName(xcb_connection_t *conn, xcb_atom_t atom)
{
    std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(conn, xcb_get_atom_name(conn, atom), nullptr), &std::free);
    return reply ? QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                 : QByteArray();
}

xcb_atom_t atom(xcb_connection_t *conn, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QVector<quint32> windowProperty(xcb_connection_t *conn, xcb_window_t window, const char *name)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, atom(conn, name), XCB_ATOM_ANY, 0, 64), nullptr),
        &std::free);
    QVector<quint32> values;
    if (!reply || reply->format != 32)
        return values;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
        values.append(data[i]);
    return values;
}

QImage screenImage(const QRect &rect)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(name));
}

} // namespace

class TestPinWindowX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aboveAndOnAllDesktops();
    void penetrationPassesClicks();
    void frame_data();
    void frame();
    void annotating();

private:
    std::unique_ptr<Backdrop> m_backdrop;
};

void TestPinWindowX11::initTestCase()
{
    initQVariantUtils();
    gSet.pinActionOnRepeatPin = 3;
    m_backdrop = std::make_unique<Backdrop>();
    m_backdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));
}

void TestPinWindowX11::init()
{
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinWindowX11::cleanup()
{
    PinWindowRoute::release();
}

void TestPinWindowX11::aboveAndOnAllDesktops()
{
    PinWindowPixmap *pin = pinAt(QPoint(100, 100), QSize(200, 120));
    QVERIFY(pin);
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    QTest::qWait(300);
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    const xcb_window_t window = xcb_window_t(pin->winId());
    QVector<QByteArray> states;
    for (quint32 state : windowProperty(conn, window, "_NET_WM_STATE"))
        states.append(atomName(conn, state));
    QVERIFY2(states.contains("_NET_WM_STATE_ABOVE"), states.isEmpty() ? "no state" : states.first().constData());
    QCOMPARE(windowProperty(conn, window, "_NET_WM_DESKTOP"), QVector<quint32>{0xFFFFFFFFu});
    xcb_disconnect(conn);
    QVERIFY(!(pin->windowFlags() & Qt::BypassWindowManagerHint));
    QCOMPARE(pin->windowTitle(), QStringLiteral("Zorbel Pin"));
}

void TestPinWindowX11::penetrationPassesClicks()
{
    // The window alone: the bar and its first-time guide, which would sit
    // over the pin here, have tests of their own.
    gSet.pinShowMouseThroughToolBar = false;
    PinWindowPixmap *pin = pinAt(QPoint(300, 200), QSize(160, 100));
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    QTest::qWait(300);
    const QPoint inside = pin->getContentRect().center();
    auto click = [&] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(inside.x()),
                                                     QString::number(inside.y()), QStringLiteral("click"),
                                                     QStringLiteral("1")});
        QTest::qWait(300);
    };
    const int before = m_backdrop->clicks;
    click();
    QCOMPARE(m_backdrop->clicks, before);
    pin->setMousePenetration(true);
    QTest::qWait(200);
    click();
    QCOMPARE(m_backdrop->clicks, before + 1);
    gSet.pinShowMouseThroughToolBar = true;
}

void TestPinWindowX11::frame_data()
{
    QTest::addColumn<bool>("composited");
    QTest::newRow("no compositor") << false;
    QTest::newRow("xcompmgr") << true;
}

void TestPinWindowX11::frame()
{
    QFETCH(bool, composited);
    ZorTestCompositor compositor;
    if (composited)
        QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
    PinWindowPixmap *pin = pinAt(QPoint(120, 140), QSize(240, 160));
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    QTest::qWait(1600); // the frame's appearance
    const QRect window = pin->geometry();
    const QImage shot = screenImage(window);
    saveArtifact(shot, QStringLiteral("pin-window-screen-%1.png").arg(composited ? "composited" : "masked"));
    int black = 0;
    int shadowed = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y) & 0xffffff;
            black += pixel == 0 ? 1 : 0;
            const bool band = x < 12 || y < 12 || x >= shot.width() - 12 || y >= shot.height() - 12;
            if (band && pixel != (kBackground & 0xffffff))
                ++shadowed;
        }
    }
    QCOMPARE(black, 0);
    if (composited)
        QVERIFY2(shadowed > 500, qPrintable(QString::number(shadowed)));
    else
        QCOMPARE(shadowed, 0);
}

void TestPinWindowX11::annotating()
{
    PinWindowPixmap *pin = pinAt(QPoint(200, 200), QSize(180, 120));
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    pin->animation()->finish();
    pin->setMarkEnable(true);
    QVERIFY(pin->isMarkEnable());
    QTest::qWait(300);
    const QRect area = pin->geometry().united(pin->actionsBar()->geometry()).adjusted(-10, -10, 10, 10);
    saveArtifact(screenImage(area), QStringLiteral("pin-window-annotating.png"));
    pin->setMarkEnable(false);
}

PIN_TEST_MAIN(TestPinWindowX11)
#include "test_pinwindow_x11.moc"
