// The shortcut control and the settings window on the real display under openbox.

#include "configurationwindow.h"
#include "keysequenceedit.h"
#include "kvconfmanage.h"

#include "conftestsupport.h"
#include "zortesttime.h"

#include <zorlocalstorage.h>
#include <zorxcb_x11.h>
#include <zorxinput_x11.h>

#include <xcb/xcb_keysyms.h>

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class TestSettingsX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordsChordHeldAsHotKey();
    void recordingEnds_data();
    void recordingEnds();
    void windowReopensWhereItWas();

private:
    QTemporaryDir m_localDir;
};

void TestSettingsX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    LocalStorage.init(m_localDir.filePath("LocalStorage.data"));
}

void TestSettingsX11::recordsChordHeldAsHotKey()
{
    // Another client holds Ctrl+Shift+A as a global hot key.
    ZorXcbConnection grabber;
    QVERIFY(grabber.isValid());
    QVERIFY(zorHasXTest(grabber.get()));
    xcb_connection_t *c = grabber.get();
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(c);
    auto keycode = [syms](uint32_t keysym) {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, keysym);
        const uint8_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    };
    const uint8_t keyA = keycode(0x61), keyCtrl = keycode(0xffe3), keyShift = keycode(0xffe1);
    xcb_key_symbols_free(syms);
    QVERIFY(keyA && keyCtrl && keyShift);
    xcb_grab_key(c, 1, grabber.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, keyA, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new KeySequenceEdit(QKeySequence(), &window);
    layout->addWidget(edit);
    window.setGeometry(200, 200, 300, 80);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ZOR_TRY_VERIFY(edit->hasFocus());
    ZOR_TRY_COMPARE(QWidget::keyboardGrabber(), edit);
    QTest::qWait(100);

    zorFakeKey(c, keyCtrl, true);
    zorFakeKey(c, keyShift, true);
    zorFakeKey(c, keyA, true);
    zorFakeKey(c, keyA, false);
    zorFakeKey(c, keyShift, false);
    zorFakeKey(c, keyCtrl, false);
    xcb_flush(c);
    ZOR_TRY_COMPARE(edit->keySequence(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));

    // The hot key's owner saw nothing of it.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
        const int type = event->response_type & 0x7f;
        free(event);
        QVERIFY(type != XCB_KEY_PRESS);
    }
    // Leaving the control gives the hot key back.
    edit->clearFocus();
    ZOR_TRY_VERIFY(QWidget::keyboardGrabber() == nullptr);
}

void TestSettingsX11::recordingEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QKeySequence>("expected");
    const QKeySequence before(Qt::CTRL | Qt::Key_F5);
    QTest::newRow("a chord is recorded and ends it") << "chord" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
    QTest::newRow("Escape cancels") << "escape" << before;
    QTest::newRow("a click beside it ends it") << "click" << before;
}

// Recording ends with the chord, with Escape (which keeps what was there,
// never taking Escape as a key) and with a click elsewhere on the page; then
// the global hot keys are live again.
void TestSettingsX11::recordingEnds()
{
    QFETCH(QString, how);
    QFETCH(QKeySequence, expected);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new KeySequenceEdit(QKeySequence(Qt::CTRL | Qt::Key_F5), &window);
    layout->addWidget(edit);
    auto *space = new QWidget(&window);
    space->setMinimumHeight(80);
    layout->addWidget(space);
    window.setGeometry(200, 200, 300, 160);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    ZOR_TRY_COMPARE(QWidget::keyboardGrabber(), edit);

    // Any question box that comes up is noted and dismissed.
    QStringList boxes;
    QTimer dismisser;
    connect(&dismisser, &QTimer::timeout, [&boxes] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            boxes << modal->metaObject()->className();
            modal->close();
        }
    });
    dismisser.start(50);

    if (how == QLatin1String("chord"))
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(edit, Qt::Key_Escape);
    else
        QTest::mouseClick(space, Qt::LeftButton, Qt::NoModifier, space->rect().center());
    ZOR_TRY_VERIFY(QWidget::keyboardGrabber() == nullptr);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->keySequence(), expected);
    QCOMPARE(boxes, QStringList());
}

void TestSettingsX11::windowReopensWhereItWas()
{
    ManualStore m;
    ConfStorage *previous = ConfStorage::mInstance;
    ConfStorage::mInstance = &m.store;
    KvConf::KvConfManage registry;
    qint32 value = 1;
    registry.addConfInt32("Number", &value, "General", "Number", QString());

    auto *window = registry.ShowWindow(QString());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect area = window->screen()->availableGeometry();
    const QPoint wanted = area.topLeft() + QPoint(60, 40);
    window->resize(700, 500);
    window->move(wanted);
    ZOR_TRY_COMPARE(window->frameGeometry().topLeft(), wanted);
    QTest::qWait(100);
    const QRect before = window->geometry();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!KvConf::ConfigurationWindow::instance());

    window = registry.ShowWindow(QString());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ZOR_TRY_COMPARE(window->geometry(), before);
    // The frame stays inside the available area.
    QVERIFY(area.contains(window->frameGeometry()));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ConfStorage::mInstance = previous;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestSettingsX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_x11.moc"
