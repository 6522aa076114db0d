// Hiding and showing all pins on a real X server with openbox: the pins
// come back in the front-to-back order the window manager reports in
// _NET_CLIENT_LIST_STACKING, with the front one active; the hide-all state
// is kept in the local store.
#include "clipmetadata.h"
#include "confstorage.h"
#include "pintesthome.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "zorsettings.h"
#include "zorstreamtypes.h"
#include "zortesttime.h"

#include <QApplication>
#include <QMimeData>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

PinWindowPixmap *pinAt(const QPoint &pos, QRgb colour)
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(colour);
    QMimeData mime;
    mime.setImageData(image);
    ClipMetaData meta;
    meta.pastePos = pos;
    SetClipMetaDataToMimeData(&mime, &meta);
    return qobject_cast<PinWindowPixmap *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
}

xcb_atom_t atom(xcb_connection_t *conn, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QVector<quint32> rootProperty(const char *name)
{
    xcb_connection_t *conn = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(conn, xcb_get_property(conn, 0, root, atom(conn, name), XCB_ATOM_WINDOW, 0, 1024),
                               nullptr),
        &std::free);
    QVector<quint32> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            values.append(data[i]);
    }
    xcb_disconnect(conn);
    return values;
}

// The pins as the window manager stacks them, front-most first.
QList<PinWindowPixmap *> frontToBack(const QList<PinWindowPixmap *> &pins)
{
    QList<PinWindowPixmap *> order;
    const QVector<quint32> stacking = rootProperty("_NET_CLIENT_LIST_STACKING");
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
        for (PinWindowPixmap *pin : pins) {
            if (quint32(pin->winId()) == *it)
                order.append(pin);
        }
    }
    return order;
}

quint32 activeWindow()
{
    const QVector<quint32> active = rootProperty("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

} // namespace

class TestPinStackX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void hideThenShowKeepsTheOrder();
    void hideOthersKeepsTheSelection();
};

void TestPinStackX11::initTestCase()
{
    initQVariantUtils();
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinPosition = 0;
}

void TestPinStackX11::init()
{
    LocalStorage.remove(QStringLiteral("HideAllPinWindow"));
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinStackX11::cleanup()
{
    PinWindowRoute::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestPinStackX11::hideThenShowKeepsTheOrder()
{
    QList<PinWindowPixmap *> pins;
    const QRgb colours[] = {qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200)};
    for (int i = 0; i < 3; ++i) {
        pins << pinAt(QPoint(100 + 60 * i, 100 + 40 * i), colours[i]);
        QVERIFY(QTest::qWaitForWindowExposed(pins.last()));
        // Managed before the next one opens, so they stack in the open order.
        ZOR_TRY_COMPARE(frontToBack(pins).size(), pins.size());
    }
    // Put the middle one in front, so the order is not the open order.
    pins[1]->raise();
    pins[1]->activateWindow();
    QList<PinWindowPixmap *> before;
    ZOR_TRY_VERIFY((before = frontToBack(pins)).size() == 3 && before.first() == pins[1]);

    PinWindowManager *manager = PinWindowManager::manager();
    QList<PinWindow *> stack = manager->currentPinWindowStack();
    QCOMPARE(QList<PinWindow *>(before.cbegin(), before.cend()), stack);

    manager->hideAllPinWindow(true, {});
    QVERIFY(manager->isHideAllPinWindow());
    QVERIFY(LocalStorage.get(QStringLiteral("HideAllPinWindow"), false).toBool());
    for (PinWindowPixmap *pin : pins)
        QVERIFY(!pin->isVisible());
    // The window manager has let go of them before they come back.
    ZOR_TRY_VERIFY(frontToBack(pins).isEmpty());

    manager->hideAllPinWindow(false, {});
    QVERIFY(!manager->isHideAllPinWindow());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(frontToBack(pins), before, 3000);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(activeWindow(), quint32(before.first()->winId()), 3000);
}

void TestPinStackX11::hideOthersKeepsTheSelection()
{
    QList<PinWindowPixmap *> pins;
    for (int i = 0; i < 3; ++i) {
        pins << pinAt(QPoint(120 + 70 * i, 300), qRgb(60 * i, 100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(pins.last()));
    }
    PinWindowManager *manager = PinWindowManager::manager();
    manager->mutilSelect().togglePinWindow(pins[0]);
    manager->mutilSelect().togglePinWindow(pins[2]);
    QVERIFY(manager->toggleHideOtherPins(pins[0]));
    QVERIFY(pins[0]->isVisible() && pins[2]->isVisible());
    QVERIFY(!pins[1]->isVisible());
    QVERIFY(!manager->toggleHideOtherPins(pins[0]));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(pins[1]->isVisible(), 2000);
}

PIN_TEST_MAIN(TestPinStackX11)
#include "test_pinstack_x11.moc"
