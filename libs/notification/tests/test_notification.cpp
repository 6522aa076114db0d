// The corner notification: replacing in place, display times, the ways it
// closes with their callbacks, the stored "Don't ask again" choice and
// where it ends up, and outside words over the rich-text budget.

#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zorlocalstorage.h"
#include "zornotification.h"
#include "zortesttime.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

int g_sounds = 0;

ZorNotificationParams params(const QString &message)
{
    ZorNotificationParams p;
    p.message = message;
    return p;
}

ZorNotificationWindow *current()
{
    return ZorNotification::CurrentWindow();
}

void settle(QPointer<ZorNotificationWindow> window)
{
    if (window)
        window->closeImmediately();
    ZOR_TRY_VERIFY(window.isNull());
}

} // namespace

class TestNotification : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void replacesInPlace();
    void displayTime_data();
    void displayTime();
    void closePaths_data();
    void closePaths();
    void suppression_data();
    void suppression();
    void followUpFromMainButtonIsShown();
    void hoverHoldsTheTimer();
    void endRectangle();
    void rightPosition();
    void outsideTextShowsQuickly_data();
    void outsideTextShowsQuickly();

private:
    QTemporaryDir m_dir;
};

void TestNotification::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    ZorNotification::SetSoundPlayer([] { ++g_sounds; });
}

void TestNotification::cleanup()
{
    settle(current());
    g_sounds = 0;
}

void TestNotification::replacesInPlace()
{
    ZorNotificationShow(params("first"));
    QPointer<ZorNotificationWindow> first = current();
    QVERIFY(first);
    QVERIFY(ZorNotificationExists());
    // Named in words in any window list, not "MainWindow".
    QCOMPARE(first->windowTitle(), QStringLiteral("Zorbel notification"));
    ZorNotificationShow(params("second"));
    QCOMPARE(current(), first.data());
    QCOMPARE(g_sounds, 2);
    QCOMPARE(first->findChild<QLabel *>("lblText")->text(), QString("second"));
    QCOMPARE(first->geometry(), first->endGeometry()); // snapped, no second slide
    QVERIFY(first->isDisplayTimerActive());
}

void TestNotification::displayTime_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("interval");
    QTest::newRow("new window") << 0 << -1 << 4000;
    QTest::newRow("-1 after 8000 keeps 8000") << 8000 << -1 << 8000;
    QTest::newRow("positive replaces") << 8000 << 30000 << 30000;
}

void TestNotification::displayTime()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, interval);
    if (before > 0) {
        ZorNotificationParams p = params("first");
        p.duration = before;
        ZorNotificationShow(p);
    }
    ZorNotificationParams p = params("second");
    p.duration = after;
    ZorNotificationShow(p);
    QCOMPARE(current()->displayInterval(), interval);
}

void TestNotification::closePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("onClose");
    QTest::addColumn<int>("onTimeout");
    QTest::addColumn<int>("onMain");
    QTest::newRow("close button") << "btnClose" << 1 << 0 << 0;
    QTest::newRow("close glyph") << "btnCloseIcon" << 1 << 0 << 0;
    QTest::newRow("main button") << "btnMain" << 0 << 0 << 1;
    QTest::newRow("time-out") << "timeout" << 0 << 1 << 0;
    QTest::newRow("clear") << "clear" << 0 << 0 << 0;
}

void TestNotification::closePaths()
{
    QFETCH(QString, path);
    QFETCH(int, onClose);
    QFETCH(int, onTimeout);
    QFETCH(int, onMain);
    int closes = 0;
    int timeouts = 0;
    int mains = 0;
    ZorNotificationParams p = params("callbacks");
    p.duration = path == "timeout" ? 50 : 60000;
    p.onClose = [&] { ++closes; };
    p.onTimeout = [&] { ++timeouts; };
    p.onMainButton = [&] { ++mains; };
    p.mainButtonText = "Configuration";
    ZorNotificationShow(p);
    QPointer<ZorNotificationWindow> window = current();
    if (path == "clear")
        ZorNotificationClear();
    else if (path != "timeout")
        window->findChild<QPushButton *>(path)->click();
    ZOR_TRY_VERIFY(window.isNull());
    QCOMPARE(closes, onClose);
    QCOMPARE(timeouts, onTimeout);
    QCOMPARE(mains, onMain);
    QVERIFY(!ZorNotificationExists());
}

void TestNotification::suppression_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("stored");
    QTest::newRow("close button") << "btnClose" << true;
    QTest::newRow("time-out") << "timeout" << true;
    QTest::newRow("clear") << "clear" << false;
}

void TestNotification::suppression()
{
    QFETCH(QString, path);
    QFETCH(bool, stored);
    const QString id = QStringLiteral("id-%1").arg(path);
    const QString key = QStringLiteral("ZorNotification.NoAskAgain.%1").arg(id);
    ZorNotificationParams p = params("suppressible");
    p.noAskAgainId = id;
    p.duration = path == "timeout" ? 50 : 60000;
    ZorNotificationShow(p);
    QPointer<ZorNotificationWindow> window = current();
    QVERIFY(!window->noAskAgainBox()->isHidden());
    window->noAskAgainBox()->setChecked(true);
    if (path == "clear")
        ZorNotificationClear();
    else if (path != "timeout")
        window->findChild<QPushButton *>(path)->click();
    ZOR_TRY_VERIFY(window.isNull());
    QCOMPARE(LocalStorage.get(key, false).toBool(), stored);

    g_sounds = 0;
    ZorNotificationShow(p);
    QCOMPARE(current() != nullptr, !stored);
    QCOMPARE(g_sounds, stored ? 0 : 1);
}

void TestNotification::followUpFromMainButtonIsShown()
{
    ZorNotificationParams p = params("first");
    p.mainButtonText = "Login";
    p.onMainButton = [] { ZorNotificationShow(params("follow-up")); };
    ZorNotificationShow(p);
    QPointer<ZorNotificationWindow> first = current();
    first->findChild<QPushButton *>("btnMain")->click();
    QPointer<ZorNotificationWindow> second = current();
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(first->isClosing());
    ZOR_TRY_VERIFY(first.isNull());
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(second->findChild<QLabel *>("lblText")->text(), QString("follow-up"));
}

void TestNotification::hoverHoldsTheTimer()
{
    ZorNotificationShow(params("hover"));
    ZorNotificationWindow *window = current();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window, &enter);
    QVERIFY(!window->isDisplayTimerActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    QVERIFY(window->isDisplayTimerActive());
}

void TestNotification::endRectangle()
{
    const QRect available(QPoint(0, 25), QPoint(1439, 899));
    const QRect end = ZorNotificationWindow::endGeometryFor(available, 1.0, 120);
    QCOMPARE(end.left(), 1082);
    QCOMPARE(end.top(), 33);
    QCOMPARE(end.width(), 350);
    QCOMPARE(end.right(), 1439 - 8);
}

void TestNotification::rightPosition()
{
    NotificationPosition position = NotificationPosition(0);
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(getNotificationRightPosition(position, 10), QPoint(a.right() - 10, a.top() + 10));
    QCOMPARE(int(position), 1);
}

void TestNotification::outsideTextShowsQuickly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts())
        QTest::newRow(value.name) << value.text << value.keptRich;
}

// A notice may tell the account service's words: over the rich-text budget
// they show as their plain text, and the notice is up at once.
void TestNotification::outsideTextShowsQuickly()
{
    QFETCH(QString, message);
    QFETCH(bool, keptRich);
    ZorHostileTextShowing showing;
    ZorNotificationShow(params(message));
    QPointer<ZorNotificationWindow> window = current();
    QVERIFY(window);
    window->grab();
    const QString fault = showing.fault(QStringLiteral("the notice of %1 characters").arg(message.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const auto *label = window->findChild<QLabel *>("lblText");
    if (keptRich)
        QCOMPARE(label->text(), message);
    else
        QVERIFY(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()));
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestNotification test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notification.moc"
