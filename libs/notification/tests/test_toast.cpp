// Toasts: type to colour class, where they sit, how long they live and
// how they end; toasts shown together stack, never over each other, on any
// screen and in a parent.

#include "zorcontrast.h"
#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zortoastsmessage.h"
#include "zortoaststack.h"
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
#include <QTextDocument>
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
    void stackNeverOverlaps_data();
    void stackNeverOverlaps();
    void toastsShownTogetherStack_data();
    void toastsShownTogetherStack();
    void workingFolderSheetOnlyInDebugBuilds();
    void outsideTextShowsQuickly_data();
    void outsideTextShowsQuickly();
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
    // A window list that shows it names it in words, not "Form".
    QCOMPARE(toast->windowTitle(), QStringLiteral("Zorbel notice"));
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
    // A pause: a toast of no duration does not close on its own.
    zorTestPause(500);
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

void TestToast::stackNeverOverlaps_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QList<QSize>>("sizes");
    const QList<QRect> areas{{0, 0, 1920, 1080}, {1920, 0, 800, 600}, {-1280, -200, 1280, 1024},
                             {0, 24, 1366, 744}, {0, 0, 600, 400}, {0, 0, 300, 120}};
    const QList<QSize> kinds{{300, 40}, {520, 70}, {180, 110}, {400, 52}};
    for (const QRect &area : areas) {
        for (int count = 1; count <= 9; ++count) {
            QList<QSize> sizes;
            for (int i = 0; i < count; ++i)
                sizes << kinds.at((i * 3 + count) % kinds.size());
            QTest::addRow("%dx%d at %d,%d, %d toasts", area.width(), area.height(), area.x(), area.y(), count)
                << area << sizes;
        }
    }
}

void TestToast::stackNeverOverlaps()
{
    QFETCH(QRect, area);
    QFETCH(QList<QSize>, sizes);
    const QList<QRect> rects = ZorToastStack::place(area, sizes);
    QCOMPARE(rects.size(), sizes.size());
    // The newest is always shown; those that go are the oldest.
    QVERIFY(rects.last().isValid());
    int gone = 0;
    while (gone < rects.size() && !rects.at(gone).isValid())
        ++gone;
    for (int i = gone; i < rects.size(); ++i) {
        const QRect rect = rects.at(i);
        QVERIFY2(rect.isValid(), qPrintable(QStringLiteral("toast %1 went, an older one stayed").arg(i)));
        QCOMPARE(rect.size(), sizes.at(i));
        QVERIFY(qAbs(rect.center().x() - area.center().x()) <= 1);
        if (i == gone)
            QCOMPARE(rect.top(), int(area.top() + area.height() * 0.1));
        else
            QCOMPARE(rect.top(), rects.at(i - 1).bottom() + 1 + ZorToastStack::kGap);
        // Inside the area, unless the newest alone is taller than it.
        if (rects.size() - gone > 1)
            QVERIFY2(rect.bottom() <= area.bottom(), qPrintable(QStringLiteral("toast %1 ends at %2, the area at %3")
                                                                    .arg(i).arg(rect.bottom()).arg(area.bottom())));
        for (int j = gone; j < i; ++j)
            QVERIFY2(!rect.intersects(rects.at(j)), qPrintable(QStringLiteral("toasts %1 and %2 overlap").arg(j).arg(i)));
    }
    // As many as fit are kept: one more of the gone ones would pass the bottom.
    if (gone > 0)
        QVERIFY(rects.last().bottom() + ZorToastStack::kGap + sizes.at(gone - 1).height() > area.bottom());
}

void TestToast::toastsShownTogetherStack_data()
{
    QTest::addColumn<bool>("inParent");
    QTest::addColumn<int>("count");
    for (const bool inParent : {false, true}) {
        for (int count = 2; count <= 5; ++count)
            QTest::addRow("%s, %d toasts", inParent ? "in a parent" : "on the screen", count) << inParent << count;
    }
}

void TestToast::toastsShownTogetherStack()
{
    QFETCH(bool, inParent);
    QFETCH(int, count);
    QWidget parent;
    parent.resize(900, 700);
    QList<QPointer<ZorToastsMessage>> toasts;
    for (int i = 0; i < count; ++i) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Warning;
        params.duration = 60000;
        params.message = i % 2 ? QStringLiteral("Your choices can't be saved now: the disk refuses them")
                               : QStringLiteral("Pins can't be saved: the disk is full");
        auto *toast = new ZorToastsMessage(params, inParent ? &parent : nullptr);
        toast->setDisplayScreen(QGuiApplication::primaryScreen());
        toast->popup();
        toasts << toast;
    }
    auto overlapFree = [&] {
        for (int i = 0; i < toasts.size(); ++i) {
            for (int j = 0; j < i; ++j) {
                if (toasts.at(i) && toasts.at(j) && toasts.at(i)->geometry().intersects(toasts.at(j)->geometry()))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(overlapFree());
    const int firstTop = toasts.first()->y();
    // The first goes: the others move up, the next takes its line.
    delete toasts.first().data();
    QCOMPARE(toasts.at(1)->y(), firstTop);
    QVERIFY(overlapFree());
    for (const QPointer<ZorToastsMessage> &toast : qAsConst(toasts))
        delete toast.data();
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

void TestToast::outsideTextShowsQuickly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts())
        QTest::newRow(value.name) << value.text << value.keptRich;
}

// A toast may tell a service's or a script's words: over the rich-text
// budget they show as their plain text, and the toast is up at once.
void TestToast::outsideTextShowsQuickly()
{
    QFETCH(QString, message);
    QFETCH(bool, keptRich);
    ZorHostileTextShowing showing;
    ZorToastsMessage::Params params;
    params.message = message;
    ZorToastsMessage toast(params);
    toast.show();
    toast.grab();
    const QString fault = showing.fault(QStringLiteral("the toast of %1 characters").arg(message.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QLabel *label = toast.messageLabel();
    if (keptRich)
        QCOMPARE(label->text(), message);
    else
        QVERIFY(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()));
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestToast test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toast.moc"
