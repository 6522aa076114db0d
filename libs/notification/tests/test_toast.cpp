// Toasts: type to colour class, where they sit, how long they live and
// how they end.

#include "zorcontrast.h"
#include "zortoastsmessage.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

class TestToast : public QObject
{
    Q_OBJECT
private slots:
    void typeChoosesClasses_data();
    void typeChoosesClasses();
    void autoCloseTimeline();
    void zeroDurationWaitsForTheCloseGlyph();
    void closeDuringFadeIn();
    void placementOnScreen();
    void placementInParent();
    void shortTextKeepsOneLine();
    void workingFolderSheetOnlyInDebugBuilds();
};

void TestToast::typeChoosesClasses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << 0 << "infoSuccessWiget" << "infoSuccessText";
    QTest::newRow("message") << 1 << "infoMessageWiget" << "infoMessageText";
    QTest::newRow("warning") << 2 << "infoWarningWiget" << "infoWarningText";
    QTest::newRow("error") << 3 << "infoErrorWiget" << "infoErrorText";
    QTest::newRow("unknown looks like message") << 7 << "infoMessageWiget" << "infoMessageText";
}

void TestToast::typeChoosesClasses()
{
    QFETCH(int, type);
    QFETCH(QString, frame);
    QFETCH(QString, text);
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::MessageType(type);
    params.message = "Copied";
    auto *toast = new ZorToastsMessage(params);
    QCOMPARE(toast->mainFrame()->property("class").toString(), frame);
    QCOMPARE(toast->messageLabel()->property("class").toString(), text);
    QCOMPARE(toast->messageLabel()->text(), QString("Copied"));
    // The message reads on its tint.
    toast->ensurePolished();
    toast->mainFrame()->ensurePolished();
    toast->messageLabel()->ensurePolished();
    const QColor ink = toast->messageLabel()->palette().color(QPalette::WindowText);
    const QColor tint = toast->mainFrame()->palette().color(QPalette::Window);
    QVERIFY2(ZorContrast::ratio(ink, tint) >= ZorContrast::kTextMinimum,
             qPrintable(QStringLiteral("%1 on %2 is %3:1").arg(ink.name(), tint.name()).arg(ZorContrast::ratio(ink, tint), 0, 'f', 2)));
    delete toast;
}

void TestToast::autoCloseTimeline()
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = "Copied to clipboard successfully";
    params.duration = 400;
    QPointer<ZorToastsMessage> toast = new ZorToastsMessage(params);
    QVERIFY(toast->closeButton()->isHidden());
    QSignalSpy autoClosed(toast.data(), &ZorToastsMessage::sigMessageAutoClosed);
    QSignalSpy manuallyClosed(toast.data(), &ZorToastsMessage::sigMessageManuallyClosed);
    QElapsedTimer clock;
    clock.start();
    toast->popup();
    QVERIFY(toast->isVisible());
    QVERIFY(autoClosed.wait(zorTestCeiling(3000)));
    // Display time plus one 300 ms fade-out; the fade-in overlaps the display time.
    QVERIFY2(clock.elapsed() >= 650, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(manuallyClosed.count(), 0);
    ZOR_TRY_VERIFY(toast.isNull());
}

void TestToast::zeroDurationWaitsForTheCloseGlyph()
{
    ZorToastsMessage::Params params;
    params.duration = 0;
    params.message = "Stays";
    QPointer<ZorToastsMessage> toast = ZorToastsMessage::showMessage(params);
    QVERIFY(!toast->closeButton()->isHidden());
    QSignalSpy autoClosed(toast.data(), &ZorToastsMessage::sigMessageAutoClosed);
    QSignalSpy manuallyClosed(toast.data(), &ZorToastsMessage::sigMessageManuallyClosed);
    QTest::qWait(500);
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    QElapsedTimer clock;
    clock.start();
    toast->closeButton()->click();
    QVERIFY(manuallyClosed.wait(zorTestCeiling(2000)));
    QVERIFY(clock.elapsed() >= 250);
    QCOMPARE(autoClosed.count(), 0);
    ZOR_TRY_VERIFY(toast.isNull());
}

void TestToast::closeDuringFadeIn()
{
    ZorToastsMessage::Params params;
    params.duration = 5000;
    QPointer<ZorToastsMessage> toast = ZorToastsMessage::showMessage(params);
    QSignalSpy manuallyClosed(toast.data(), &ZorToastsMessage::sigMessageManuallyClosed);
    toast->closeToast();
    QCOMPARE(toast->windowOpacity(), 1.0); // jumps to opaque and fades from there
    QVERIFY(manuallyClosed.wait(zorTestCeiling(2000)));
}

void TestToast::placementOnScreen()
{
    ZorToastsMessage::Params params;
    params.message = QString("x").repeated(20) + QString(" wrapping words").repeated(40);
    ZorToastsMessage toast(params);
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(toast.messageLabel()->width(), int(0.2 * a.width()));
    QVERIFY(toast.messageLabel()->wordWrap());
    QCOMPARE(toast.x(), a.left() + (a.width() - toast.width()) / 2);
    QCOMPARE(toast.y(), int(a.top() + a.height() * 0.1));
    toast.setDisplayScreen(QGuiApplication::primaryScreen());
    QCOMPARE(toast.y(), int(a.top() + a.height() * 0.1));
}

void TestToast::placementInParent()
{
    QWidget parent;
    parent.resize(600, 400);
    ZorToastsMessage::Params params;
    params.message = QString(" wrapping words").repeated(60);
    auto *toast = new ZorToastsMessage(params, &parent);
    QVERIFY(!toast->isWindow());
    QCOMPARE(toast->messageLabel()->width(), 480);
    QCOMPARE(toast->y(), 40);
    QCOMPARE(toast->x(), (600 - toast->width()) / 2);
    QVERIFY(toast->graphicsEffect());
}

void TestToast::shortTextKeepsOneLine()
{
    ZorToastsMessage::Params params;
    params.message = "Saved";
    ZorToastsMessage toast(params);
    QVERIFY(toast.messageLabel()->width() < 0.2 * QGuiApplication::primaryScreen()->availableGeometry().width());
    QVERIFY(toast.messageLabel()->height() < 2 * toast.messageLabel()->fontMetrics().height() + 10);
}

void TestToast::workingFolderSheetOnlyInDebugBuilds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("res"));
    QFile sheet(dir.filePath("res/ZorToastsMessage.qss"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("QLabel { color: #123457; }");
    sheet.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ZorToastsMessage::Params params;
    ZorToastsMessage toast(params);
    QDir::setCurrent(previous);
#ifdef NDEBUG
    QVERIFY(!toast.styleSheet().contains("#123457"));
#else
    QVERIFY(toast.styleSheet().contains("#123457"));
#endif
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestToast test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toast.moc"
