#pragma once

// The settings pages over the program's real registry and settings store:
// each test process has a temporary home, declares every setting as the
// program does, installs the page editors and gives the store a clock the
// test moves by hand.

#include "builtinshortcutmanage.h"
#include "configitemwidget.h"
#include "configurationwindow.h"
#include "confstorage.h"
#include "kvconfmanage.h"
#include "settingsowners.h"
#include "settingspagesfactories.h"
#include "zorbelactionmanage.h"
#include "zorbelicon.h"
#include "zordialoganswer.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorsettings.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace SettingsPagesTest {

// The store's clock: a fixed time that tests advance.
inline QDateTime &storeClock()
{
    static QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return now;
}

// The actions grab no keys: the keys of the session's display belong to the
// programs its x11 tests run, and the hot-key library reaches the display
// even from an offscreen test.
inline void declareSettings(const QString &localStorage)
{
    ZorbelIcon::Init();
    LocalStorage.init(localStorage);
    LocalStorage.set(QStringLiteral("globalShortcutEnable"), false);
    LocalStorage.save();
    ConfStorage::instance()->setClock([] { return storeClock(); });
    SettingsPages::connectShortcutManagers();
    InitConfManage();
    SettingsPages::installEditorFactories();
}

// Built afresh: a page shown before is rebuilt, as the window does when the
// user comes back to it.
inline KvConf::ConfigurationWindow *openPage(const QString &page)
{
    KvConf::KvConfManage::instance()->ShowWindow(QStringLiteral("Mouse"));
    KvConf::ConfigurationWindow *window = KvConf::KvConfManage::instance()->ShowWindow(page);
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    QCoreApplication::processEvents();
    return window;
}

// The editor the open page shows for a key, as its class.
template <class Row> Row *rowFor(KvConf::ConfigurationWindow *window, const QString &key)
{
    for (KvConf::ConfigItemWidget *row : window->itemWidgets()) {
        if (row->item()->key() == key)
            return dynamic_cast<Row *>(row);
    }
    return nullptr;
}

// The texts of a dialog's labels, one a line.
inline QString labelTexts(const QDialog *dialog)
{
    QString text;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        text += label->text() + QLatin1Char('\n');
    return text;
}

// Runs `call`, handing each dialog it shows to `answer` from inside the
// dialog's exec(); returns how many it showed. For a dialog the call shows
// before it returns: the answerer lives only as long as the call, so nothing
// waits for a dialog that does not come, and no answerer is left armed to
// take a dialog a later test shows, whatever the time scale.
// Callers: answerMsgBoxesDuring, answerTickingDontAskAgainDuring, the pages'
// tests that show a dialog never comes.
template <typename Answer, typename Call> int answerDialogsDuring(Answer answer, Call call)
{
    int shown = 0;
    QPointer<QDialog> last;
    QTimer answerer;
    answerer.setInterval(0);
    QObject::connect(&answerer, &QTimer::timeout, [&shown, &last, &answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == last)
            return;
        last = dialog;
        ++shown;
        answer(dialog);
    });
    answerer.start();
    call();
    return shown;
}

// Runs `call`, answering each message box it shows with its confirm (1) or
// cancel (0) button; returns what each box said, one entry a box, none when
// the call showed none.
template <typename Call> QStringList answerMsgBoxesDuring(int button, Call call)
{
    QStringList said;
    answerDialogsDuring(
        [&said, button](QDialog *dialog) {
            auto *box = qobject_cast<ZorMsgBox *>(dialog);
            if (!box)
                return;
            said << labelTexts(box);
            box->button(button == 1 ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
        },
        call);
    return said;
}

// Runs `call`, answering each message box it shows with its confirm button
// and "Don't ask again" ticked; returns what each box said.
template <typename Call> QStringList answerTickingDontAskAgainDuring(Call call)
{
    QStringList said;
    answerDialogsDuring(
        [&said](QDialog *dialog) {
            auto *box = qobject_cast<ZorMsgBox *>(dialog);
            if (!box)
                return;
            said << labelTexts(box);
            box->setNotAskAgainChecked(true);
            box->button(ZorMsgBox::Confirm)->click();
        },
        call);
    return said;
}

// Accepts the next dialog, waiting up to the limit; `shown` gets its labels.
inline void acceptNextDialog(QString *shown, int limitMs)
{
    zorAnswerNextDialog(
        [shown](QDialog *dialog) {
            *shown = labelTexts(dialog);
            dialog->accept();
        },
        limitMs);
}

inline QDateTime changeTime(const QString &key) { return ConfStorage::instance()->mConfMetas.value(key).time; }

inline QString artifactPath(const QString &file)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return QDir(folder).filePath(file);
}

} // namespace SettingsPagesTest

// A temporary home, the settings declared as the program does. The pages'
// tests fix the font resolution at 96 DPI unless told otherwise, so their
// figures hold on any display; a check of what users see keeps the
// display's own.
template <class TestClass> int zorSettingsPagesTestMain(int argc, char *argv[], bool fixedFontDpi)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    if (fixedFontDpi && qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QStandardPaths::setTestModeEnabled(true);
    // Icons come as pixmaps of device pixels, and points count as pixels do
    // on every screen, as the program asks at its start.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    countPointsAtScreenFactors();
    QApplication app(argc, argv);
    // Points as the program counts them under Qt's scale.
    countPointsAtDesignedSize();
    TestClass test;
    const int status = QTest::qExec(&test, argc, argv);
    // The test's folders go with it, before the application object, whose
    // going makes the local store's last write: the store moves to the home
    // first, which outlives both.
    LocalStorage.init(home.filePath(QStringLiteral("LocalStorage.data")));
    return status;
}

#define ZOR_SETTINGS_PAGES_TEST_MAIN(TestClass)                                                                        \
    int main(int argc, char *argv[]) { return zorSettingsPagesTestMain<TestClass>(argc, argv, true); }

#define ZOR_SETTINGS_PAGES_TEST_MAIN_AT_DISPLAY_DPI(TestClass)                                                         \
    int main(int argc, char *argv[]) { return zorSettingsPagesTestMain<TestClass>(argc, argv, false); }
