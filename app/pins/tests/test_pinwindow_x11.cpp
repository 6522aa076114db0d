// Pin windows on a real X server with openbox: managed frameless windows
// kept above others and on every desktop; a click passes through a pin with
// mouse penetration; without a compositor the window is cut to its content
// and border line (no black band), with xcompmgr it shows its shadow; the
// "DesktopDisplayMode" settings put it on the current or a chosen desktop.
// What the screen shows goes to pin-window-*.png, and so do the framed,
// masked and annotating pin in both themes at ratios 1 and 2.
#include "clipmetadata.h"
#include "actionsbar.h"
#include "pintesthome.h"
#include "pinwindowanimation.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "zorcompositor.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zorstreamtypes.h"
#include "zortestcompositor.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

const QRgb kBackground = qRgb(40, 160, 90);

// A plain window of one colour under the pins that counts the clicks it
// gets.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(0, 0, 800, 600);
    }
    int clicks = 0;
    void setColour(QRgb colour)
    {
        m_colour = colour;
        repaint();
    }

protected:
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(m_colour)); }

private:
    QRgb m_colour = kBackground;
};

QPixmap checker(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, ((x / 10) + (y / 10)) % 2 ? qRgb(250, 250, 250) : qRgb(30, 60, 200));
    return QPixmap::fromImage(image);
}

// A pin of the checker picture at that size in logical pixels, captured at
// that device pixel ratio.
PinWindowPixmap *pinAt(const QPoint &pos, const QSize &size, double ratio = 1.0)
{
    QMimeData mime;
    QImage image = checker(int(size.width() * ratio), int(size.height() * ratio)).toImage();
    image.setDevicePixelRatio(ratio);
    mime.setImageData(image);
    ClipMetaData meta;
    meta.pastePos = pos;
    meta.devicePixelRatio = ratio;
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

// Whether the screen shows something other than the backdrop in `rect`.
bool drawnOver(const QRect &rect, QRgb backdrop)
{
    const QImage shot = screenImage(rect);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xffffff) != (backdrop & 0xffffff))
                return true;
    return false;
}

// Counts the presses that reach a window's widgets.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::MouseButtonPress && widget && widget->window() == m_window)
            ++presses;
        return false;
    }

private:
    QWidget *m_window;
};

// Pixels of a band along the image's edges that are not the backdrop.
int bandPixels(const QImage &image, int band, QRgb backdrop)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inBand = x < band || y < band || x >= image.width() - band || y >= image.height() - band;
            count += inBand && (image.pixel(x, y) & 0xffffff) != (backdrop & 0xffffff) ? 1 : 0;
        }
    return count;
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
    void desktopPlacement_data();
    void desktopPlacement();
    void renders_data();
    void renders();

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
    gSet.pinDesktopDisplayMode = 0;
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
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    const xcb_window_t window = xcb_window_t(pin->winId());
    QVector<QByteArray> states;
    const auto above = [&] {
        states.clear();
        for (quint32 state : windowProperty(conn, window, "_NET_WM_STATE"))
            states.append(atomName(conn, state));
        return states.contains("_NET_WM_STATE_ABOVE");
    };
    // The window manager sets the state once it manages the window.
    (void)QTest::qWaitFor(above, zorTestCeiling(kZorTestWaitMs));
    QVERIFY2(states.contains("_NET_WM_STATE_ABOVE"), states.isEmpty() ? "no state" : states.first().constData());
    ZOR_TRY_COMPARE(windowProperty(conn, window, "_NET_WM_DESKTOP"), QVector<quint32>{0xFFFFFFFFu});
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
    const QPoint inside = pin->getContentRect().center();
    const auto xdotool = [](const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); };
    // The pointer over the pin, once the pin is where it was put.
    xdotool({QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())});
    ZOR_TRY_VERIFY(pin->underMouse());
    PressCounter pinPresses(pin);
    const int before = m_backdrop->clicks;
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ZOR_TRY_COMPARE(pinPresses.presses, 1);
    QCOMPARE(m_backdrop->clicks, before);
    // The input shape is sent and flushed before this returns, so the
    // click that follows meets it.
    pin->setMousePenetration(true);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ZOR_TRY_COMPARE(m_backdrop->clicks, before + 1);
    QCOMPARE(pinPresses.presses, 1);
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
    // The frame's appearance runs its course.
    ZOR_TRY_VERIFY(pin->animation()->isFinished());
    const QRect window = pin->geometry();
    const QPoint content = pin->getContentRect().topLeft() - window.topLeft() + QPoint(3, 3);
    const QRgb picture = checker(10, 10).toImage().pixel(3, 3) & 0xffffff;
    QImage shot;
    int black = 0;
    int shadowed = 0;
    const auto look = [&] {
        shot = screenImage(window);
        black = 0;
        shadowed = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y) & 0xffffff;
                black += pixel == 0 ? 1 : 0;
                const bool band = x < 12 || y < 12 || x >= shot.width() - 12 || y >= shot.height() - 12;
                if (band && pixel != (kBackground & 0xffffff))
                    ++shadowed;
            }
        }
        // The last frame is on the screen: the picture shows, and the
        // compositor has drawn the shadow.
        return (shot.pixel(content) & 0xffffff) == picture && (!composited || shadowed > 500);
    };
    (void)QTest::qWaitFor(look, zorTestCeiling(kZorTestWaitMs));
    saveArtifact(shot, QStringLiteral("pin-window-screen-%1.png").arg(composited ? "composited" : "masked"));
    QCOMPARE(shot.pixel(content) & 0xffffff, picture);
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
    ZOR_TRY_VERIFY(pin->actionsBar() && pin->actionsBar()->isVisible());
    ZOR_TRY_VERIFY(drawnOver(pin->actionsBar()->geometry(), kBackground));
    const QRect area = pin->geometry().united(pin->actionsBar()->geometry()).adjusted(-10, -10, 10, 10);
    saveArtifact(screenImage(area), QStringLiteral("pin-window-annotating.png"));
    pin->setMarkEnable(false);
}

void TestPinWindowX11::desktopPlacement_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("desktop"); // -1: the current one
    QTest::newRow("1: current desktop") << 1 << 0 << -1;
    QTest::newRow("2: third desktop") << 2 << 2 << 2;
    QTest::newRow("2: no such desktop: current") << 2 << 40 << -1;
}

void TestPinWindowX11::desktopPlacement()
{
    QFETCH(int, mode);
    QFETCH(int, index);
    QFETCH(int, desktop);
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    const QVector<quint32> count = windowProperty(conn, root, "_NET_NUMBER_OF_DESKTOPS");
    const QVector<quint32> current = windowProperty(conn, root, "_NET_CURRENT_DESKTOP");
    QVERIFY(!count.isEmpty() && !current.isEmpty());
    if (desktop >= int(count.first())) {
        xcb_disconnect(conn);
        QSKIP("the window manager has too few desktops");
    }
    const int expected = desktop < 0 ? int(current.first()) : desktop;
    gSet.pinDesktopDisplayMode = mode;
    gSet.pinSpecificDesktopIndex = index;
    PinWindowPixmap *pin = pinAt(QPoint(100, 100), QSize(120, 80));
    QVERIFY(QTest::qWaitForWindowExposed(pin));
    const xcb_window_t window = xcb_window_t(pin->winId());
    ZOR_TRY_COMPARE(windowProperty(conn, window, "_NET_WM_DESKTOP"), QVector<quint32>{quint32(expected)});
    // The setting changed while the pin is open: back on every desktop.
    gSet.pinDesktopDisplayMode = 0;
    PinWindowManager::manager()->applyDesktopPlacement();
    ZOR_TRY_COMPARE(windowProperty(conn, window, "_NET_WM_DESKTOP"), QVector<quint32>{0xFFFFFFFFu});
    xcb_disconnect(conn);
}

void TestPinWindowX11::renders_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

// What the screen shows of a framed pin (with a compositor: the shadow
// band), a masked one (without: cut to content and border line) and an
// annotating one (with its bar), over a backdrop of the theme's colour. Run
// once more with QT_SCALE_FACTOR=2 (test_pinwindow_x11_dpr2) for ratio 2.
void TestPinWindowX11::renders()
{
    QFETCH(int, theme);
    const double ratio = qEnvironmentVariableIsSet("ZORBEL_TEST_DEVICE_PIXEL_RATIO")
        ? qEnvironmentVariable("ZORBEL_TEST_DEVICE_PIXEL_RATIO").toDouble()
        : 1.0;
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
    const QRgb backdrop = theme == ZorStyleTheme::Light ? qRgb(0xf0, 0xf0, 0xf0) : qRgb(0x20, 0x20, 0x20);
    m_backdrop->setColour(backdrop);
    const QString suffix = QStringLiteral("%1-r%2.png").arg(theme == ZorStyleTheme::Light ? "light" : "dark").arg(ratio);
    const QImage source = checker(int(200 * ratio), int(120 * ratio)).toImage();
    for (bool composited : {true, false}) {
        ZorTestCompositor compositor;
        if (composited)
            QVERIFY(compositor.start([] { return ZorHasCompositor(); }));
        PinWindowPixmap *pin = pinAt(QPoint(160, 100), QSize(200, 120), ratio);
        QVERIFY(pin);
        QVERIFY(QTest::qWaitForWindowExposed(pin));
        pin->animation()->finish();
        // Compared once the screen shows the picture and, composited, the
        // shadow the compositor adds.
        const QPoint content = (pin->getContentRect().topLeft() - pin->pos()) * ratio;
        const QList<QPoint> probes{QPoint(3, 3), QPoint(int(105 * ratio), int(55 * ratio)),
                                   QPoint(source.width() - 2, source.height() - 2)};
        QImage shot;
        const auto shown = [&] {
            shot = screenImage(pin->geometry());
            if (shot.size() != pin->size() * ratio)
                return false;
            for (const QPoint &p : probes) {
                if ((shot.pixel(content + p) & 0xffffff) != (source.pixel(p) & 0xffffff))
                    return false;
            }
            return !composited || bandPixels(shot, int(10 * ratio), backdrop) > 500 * ratio;
        };
        (void)QTest::qWaitFor(shown, zorTestCeiling(kZorTestWaitMs));
        saveArtifact(shot, QStringLiteral("pin-window-%1-").arg(composited ? "framed" : "masked") + suffix);
        QCOMPARE(shot.size(), pin->size() * ratio);
        // The content: the picture's device pixels, one for one.
        for (const QPoint &p : probes)
            QCOMPARE(shot.pixel(content + p) & 0xffffff, source.pixel(p) & 0xffffff);
        const int band = bandPixels(shot, int(10 * ratio), backdrop);
        if (composited)
            QVERIFY2(band > 500 * ratio, qPrintable(QString::number(band)));
        else
            QCOMPARE(band, 0);

        if (composited) {
            pin->setMarkEnable(true);
            QVERIFY(pin->isMarkEnable());
            ActionsBar *bar = pin->actionsBar();
            QVERIFY(bar);
            ZOR_TRY_VERIFY(bar->isVisible());
            ZOR_TRY_VERIFY(drawnOver(bar->geometry(), backdrop));
            saveArtifact(screenImage(pin->geometry().united(bar->geometry()).adjusted(-10, -10, 10, 10)),
                         QStringLiteral("pin-window-annotating-") + suffix);
            pin->setMarkEnable(false);
        }
        PinWindowRoute::release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PinWindowRoute::registerInstance(new PinWindowManager);
    }
    m_backdrop->setColour(kBackground);
}

PIN_TEST_MAIN(TestPinWindowX11)
#include "test_pinwindow_x11.moc"
