// The system actions' hot keys on the test display, with one key held by
// another client.

#include "confstorage.h"
#include "qxtglobalshortcut.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <QTemporaryDir>
#include <QtTest>

class TestZorbelActionX11 : public QObject
{
    Q_OBJECT
private slots:
    void keyHeldElsewhereIsListedAsConflict();
};

void TestZorbelActionX11::keyHeldElsewhereIsListedAsConflict()
{
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    fileUtilsInit();
    LocalStorage.init(dir.filePath("LocalStorage.data"));
    LocalStorage.set("globalShortcutEnable", true);

    // "Custom screenshot" is Alt+1; another program holds it with NumLock on.
    ZorXcbConnection other;
    QVERIFY(other.isValid());
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(other.get());
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, XK_1);
    QVERIFY(codes && *codes);
    ZorXcbReply<xcb_generic_error_t> error(xcb_request_check(
        other.get(), xcb_grab_key_checked(other.get(), 1, other.root(), XCB_MOD_MASK_1 | XCB_MOD_MASK_2, codes[0],
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    std::free(codes);
    xcb_key_symbols_free(syms);
    QVERIFY(!error);

    ConfStorage::instance()->mLocalSaveFile = dir.filePath("ZorbelConfig.json");
    ZorbelActionManage::instance();
    ConfStorage::instance()->loadLocalConfFile();
    ZOR_TRY_VERIFY(ZorbelActionManage::instance()->findActionByTitle("Screenshot")->shortcut()->state()
                == QxtGlobalShortcut::StateRegistered);
    QCOMPARE(ZorbelActionManage::instance()->conflictShortcutList(), QStringList{"Custom screenshot (Alt+1)"});
    ZorbelActionManage::deinit();
}

QTEST_MAIN(TestZorbelActionX11)
#include "test_zorbelaction_x11.moc"
