// The message box: results of the static functions for every way of
// ending the box, button roles, focus cycling and sizing, and outside
// text in its message that Qt would take seconds to lay out.

#include "zordialoganswer.h"
#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zormsgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

enum Ending { ClickConfirm, ClickCancel, PressEscape, ClickCloseGlyph };

void end(QDialog *dialog, int how)
{
    switch (how) {
    case ClickConfirm:
        dialog->findChild<QPushButton *>("btnConfirm")->click();
        break;
    case ClickCancel:
        dialog->findChild<QPushButton *>("btnClose")->click();
        break;
    case PressEscape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case ClickCloseGlyph:
        dialog->findChild<QPushButton *>("btnCloseIcon")->click();
        break;
    }
}

using Static = std::function<QMessageBox::StandardButton()>;

} // namespace

Q_DECLARE_METATYPE(Static)

class TestMsgBox : public QObject
{
    Q_OBJECT
private slots:
    void staticResults_data();
    void staticResults();
    void buttonRoles();
    void confirmWithoutAutoClose();
    void cancelAlwaysEnds();
    void noButtons();
    void onlyCancelWithEnter();
    void focusStaysOnActionButtons();
    void contentWidgetsInOrder();
    void tallMessageGrowsTheBox();
    void notAskAgainFollowsTheBox();
    void titleAndLabelsAsGiven();
    void dragMovesTheBox();
    void outsideMessagesShowQuickly_data();
    void outsideMessagesShowQuickly();
};

void TestMsgBox::staticResults_data()
{
    QTest::addColumn<Static>("call");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("expected");
    using B = QMessageBox;
    const auto info = [](B::StandardButtons b) {
        return Static([b] { return ZorMsgBox::information(nullptr, "t", "x", b); });
    };
    const auto crit = [](B::StandardButtons b) {
        return Static([b] { return ZorMsgBox::critical(nullptr, "t", "x", b); });
    };
    const auto warn = [](B::StandardButtons b) {
        return Static([b] { return ZorMsgBox::warning(nullptr, "t", "x", b); });
    };
    const auto warn2 = [](B::StandardButton b0, B::StandardButton b1) {
        return Static([b0, b1] { return ZorMsgBox::warning(nullptr, "t", "x", b0, b1); });
    };
    const auto ask = [](B::StandardButtons b) {
        return Static([b] { return ZorMsgBox::question(nullptr, "t", "x", b); });
    };
    QTest::newRow("information ok|cancel, confirm") << info(B::Ok | B::Cancel) << int(ClickConfirm) << int(B::Ok);
    QTest::newRow("information ok|cancel, cancel") << info(B::Ok | B::Cancel) << int(ClickCancel) << int(B::Cancel);
    QTest::newRow("information ok, escape") << info(B::Ok) << int(PressEscape) << int(B::Cancel);
    QTest::newRow("information ok, close glyph") << info(B::Ok) << int(ClickCloseGlyph) << int(B::Cancel);
    QTest::newRow("critical ok, confirm") << crit(B::Ok) << int(ClickConfirm) << int(B::Ok);
    QTest::newRow("critical ok|cancel, escape") << crit(B::Ok | B::Cancel) << int(PressEscape) << int(B::Cancel);
    QTest::newRow("warning yes|no, confirm") << warn(B::Yes | B::No) << int(ClickConfirm) << int(B::Yes);
    QTest::newRow("warning yes|no, escape") << warn(B::Yes | B::No) << int(PressEscape) << int(B::No);
    QTest::newRow("warning ok|cancel, cancel") << warn(B::Ok | B::Cancel) << int(ClickCancel) << int(B::Cancel);
    QTest::newRow("warning ok|cancel, confirm") << warn(B::Ok | B::Cancel) << int(ClickConfirm) << int(B::Ok);
    QTest::newRow("two-button ok alone, escape") << warn2(B::Ok, B::NoButton) << int(PressEscape) << int(B::Ok);
    QTest::newRow("two-button yes/no, cancel") << warn2(B::Yes, B::No) << int(ClickCancel) << int(B::No);
    QTest::newRow("two-button retry/abort, confirm") << warn2(B::Retry, B::Abort) << int(ClickConfirm)
                                                     << int(B::Retry);
    QTest::newRow("question yes|no, escape") << ask(B::Yes | B::No) << int(PressEscape) << int(B::No);
    QTest::newRow("question yes|no, confirm") << ask(B::Yes | B::No) << int(ClickConfirm) << int(B::Yes);
    QTest::newRow("question ok, escape") << ask(B::Ok) << int(PressEscape) << int(B::Cancel);
    QTest::newRow("question ok|cancel, confirm") << ask(B::Ok | B::Cancel) << int(ClickConfirm) << int(B::Ok);
    QTest::newRow("question ok|cancel, close glyph") << ask(B::Ok | B::Cancel) << int(ClickCloseGlyph)
                                                     << int(B::Cancel);
}

void TestMsgBox::staticResults()
{
    QFETCH(Static, call);
    QFETCH(int, ending);
    QFETCH(int, expected);
    zorAnswerNextDialog([ending](QDialog *dialog) { end(dialog, ending); });
    QCOMPARE(int(call()), expected);
}

void TestMsgBox::buttonRoles()
{
    ZorMsgBox box;
    box.setButton(ZorMsgBox::Confirm, "Delete", ZorMsgBox::Danger);
    box.setButton(ZorMsgBox::Cancel, "Keep", ZorMsgBox::Main);
    QPushButton *confirm = box.button(ZorMsgBox::Confirm);
    QPushButton *cancel = box.button(ZorMsgBox::Cancel);
    QCOMPARE(confirm->property("DangerButton").toInt(), 1);
    QVERIFY(!confirm->property("MainButton").isValid());
    QCOMPARE(cancel->property("MainButton").toInt(), 1);
    QVERIFY(confirm->isDefault());
    QVERIFY(!cancel->isDefault());
    box.setButton(ZorMsgBox::Confirm, "Delete", ZorMsgBox::Normal);
    QVERIFY(!confirm->property("DangerButton").isValid());
    box.setDefaultButton(ZorMsgBox::Cancel);
    QVERIFY(cancel->isDefault());
    QVERIFY(!confirm->isDefault());
    QVERIFY(!box.button(ZorMsgBox::ButtonType(5)));
    box.setButton(ZorMsgBox::ButtonType(5), "ignored");
    box.setButtonEnabled(ZorMsgBox::Cancel, false);
    QCOMPARE(box.actionButtons(), QList<QPushButton *>{confirm});
}

void TestMsgBox::confirmWithoutAutoClose()
{
    ZorMsgBox box;
    box.setButton(ZorMsgBox::Confirm, "Apply", ZorMsgBox::Main);
    box.setButtonAutoClose(ZorMsgBox::Confirm, false);
    qRegisterMetaType<ZorMsgBox::ButtonType>();
    QSignalSpy clicked(&box, &ZorMsgBox::sigButtonClicked);
    bool stillOpen = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        dialog->findChild<QPushButton *>("btnConfirm")->click();
        stillOpen = dialog->isVisible();
        dialog->done(1);
    });
    QCOMPARE(box.exec(), 1);
    QVERIFY(stillOpen);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().value<ZorMsgBox::ButtonType>(), ZorMsgBox::Confirm);
}

void TestMsgBox::cancelAlwaysEnds()
{
    ZorMsgBox box;
    box.setButton(ZorMsgBox::Cancel, "Cancel");
    box.setButtonAutoClose(ZorMsgBox::Cancel, false);
    zorAnswerNextDialog([](QDialog *dialog) { end(dialog, ClickCancel); });
    QCOMPARE(box.exec(), 0);
    QVERIFY(box.isCancelButtonClicked());
    // The next run starts with the flag cleared; Escape does not set it.
    zorAnswerNextDialog([](QDialog *dialog) { end(dialog, PressEscape); });
    QCOMPARE(box.exec(), 0);
    QVERIFY(!box.isCancelButtonClicked());
}

void TestMsgBox::noButtons()
{
    ZorMsgBox box;
    QVERIFY(box.actionButtons().isEmpty());
    QVERIFY(!box.toggleActionButtonFocus(Qt::TabFocusReason));
    zorAnswerNextDialog([](QDialog *dialog) { end(dialog, ClickCloseGlyph); });
    QCOMPARE(box.exec(), 0);
    QVERIFY(!box.isCancelButtonClicked());
}

void TestMsgBox::onlyCancelWithEnter()
{
    ZorMsgBox box;
    box.setButton(ZorMsgBox::Cancel, "Close");
    zorAnswerNextDialog([](QDialog *dialog) {
        QPushButton *cancel = dialog->findChild<QPushButton *>("btnClose");
        cancel->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog, &enter);
    });
    QCOMPARE(box.exec(), 0);
    QVERIFY(box.isCancelButtonClicked());
}

void TestMsgBox::focusStaysOnActionButtons()
{
    ZorMsgBox box;
    box.setButton(ZorMsgBox::Confirm, "OK", ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, "Cancel");
    box.show();
    QPushButton *confirm = box.button(ZorMsgBox::Confirm);
    QPushButton *cancel = box.button(ZorMsgBox::Cancel);
    QVERIFY(box.toggleActionButtonFocus(Qt::TabFocusReason));
    QCOMPARE(box.focusWidget(), confirm);
    QVERIFY(box.toggleActionButtonFocus(Qt::TabFocusReason));
    QCOMPARE(box.focusWidget(), cancel);
    QVERIFY(box.toggleActionButtonFocus(Qt::TabFocusReason));
    QCOMPARE(box.focusWidget(), confirm);
    QVERIFY(box.isActionButton(cancel));
    QVERIFY(!box.isActionButton(box.findChild<QPushButton *>("btnCloseIcon")));
}

void TestMsgBox::contentWidgetsInOrder()
{
    ZorMsgBox box;
    auto *first = new QLabel("first");
    auto *second = new QLabel("second");
    box.addContentWidget(first);
    box.addContentWidget(second);
    box.addContentWidget(nullptr);
    auto *rows = box.findChild<QVBoxLayout *>("verticalLayout_2");
    const int text = rows->indexOf(box.findChild<QLabel *>("lblText"));
    QCOMPARE(rows->indexOf(first), text + 1);
    QCOMPARE(rows->indexOf(second), text + 2);
    QCOMPARE(rows->count(), text + 4); // then the button row
}

void TestMsgBox::tallMessageGrowsTheBox()
{
    ZorMsgBox shortBox;
    shortBox.setMessage("One line.");
    shortBox.updateQSS();
    ZorMsgBox tallBox;
    tallBox.setMessage(QString("A long message that has to wrap. ").repeated(30));
    tallBox.updateQSS();
    const double r = tallBox.pixelRatio();
    QCOMPARE(tallBox.width(), int(400 * r));
    QVERIFY(tallBox.height() > shortBox.height() + 60);
    QCOMPARE(tallBox.height(), int(20 * r + tallBox.layout()->sizeHint().height()));
}

void TestMsgBox::notAskAgainFollowsTheBox()
{
    ZorMsgBox box;
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText("Never again");
    QCOMPARE(box.findChild<QCheckBox *>("chkNoAskAgain")->text(), QString("Never again"));
    QVERIFY(!box.isNotAskAgainChecked());
    box.setNotAskAgainChecked(true);
    QVERIFY(box.isNotAskAgainChecked());
}

// The window's own title is the box's (the task list shows it), and a long
// check-box label with two buttons widens the box instead of being cut; at
// the session's ratio (this program runs at 96 and at 192 dpi).
void TestMsgBox::titleAndLabelsAsGiven()
{
    ZorMsgBox box;
    box.setTitle("Size Warning");
    box.setMessage("Width or height is less than 24 pixels.");
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText("Remember my choice and don't ask again");
    box.setButton(ZorMsgBox::Confirm, "Continue", ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, "Cancel", ZorMsgBox::Normal);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const auto *check = box.findChild<QCheckBox *>("chkNoAskAgain");
    QVERIFY2(check->width() >= check->sizeHint().width(),
             qPrintable(QString("ratio %1: label %2 px wide, needs %3 px; box %4 px")
                            .arg(box.pixelRatio())
                            .arg(check->width())
                            .arg(check->sizeHint().width())
                            .arg(box.width())));
    QVERIFY(box.rect().contains(QRect(check->mapTo(&box, QPoint(0, 0)), check->size())));
    QVERIFY(box.width() >= int(400 * box.pixelRatio()));
    QCOMPARE(box.windowTitle(), QString("Size Warning"));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        box.grab().save(artifacts + QString("/msgbox-size-warning-ratio%1.png").arg(box.pixelRatio()));
}

void TestMsgBox::dragMovesTheBox()
{
    ZorMsgBox box;
    box.move(100, 100);
    box.show();
    const QPoint start = box.pos();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(start + QPoint(10, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), QPointF(start + QPoint(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QCOMPARE(box.pos(), start + QPoint(30, 20));
    QMouseEvent hover(QEvent::MouseMove, QPointF(90, 90), QPointF(start + QPoint(90, 90)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &hover);
    QCOMPARE(box.pos(), start + QPoint(30, 20));
}

void TestMsgBox::outsideMessagesShowQuickly_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("rich");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts()) {
        QTest::newRow(qPrintable(QStringLiteral("%1, as a message").arg(QLatin1String(value.name))))
            << value.text << false << value.keptRich;
        QTest::newRow(qPrintable(QStringLiteral("%1, as a rich message").arg(QLatin1String(value.name))))
            << value.text << true << value.keptRich;
    }
}

// An error text from a service (the account service's, the speech
// service's) ends up as a box's message: over the budget it shows as its
// plain text, and the box is up at once.
void TestMsgBox::outsideMessagesShowQuickly()
{
    QFETCH(QString, message);
    QFETCH(bool, rich);
    QFETCH(bool, keptRich);
    ZorHostileTextShowing showing;
    ZorMsgBox box;
    if (rich)
        box.setRichMessage(message);
    else
        box.setMessage(message);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.grab();
    const QString fault = showing.fault(QStringLiteral("the box of %1 characters").arg(message.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const auto *label = box.findChild<QLabel *>("lblText");
    if (keptRich && (rich || Qt::mightBeRichText(message))) {
        QCOMPARE(label->text(), message);
        QVERIFY(label->textFormat() != Qt::PlainText);
    } else if (!keptRich) {
        QVERIFY2(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()),
                 qPrintable(label->text().left(200)));
    }
}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestMsgBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_msgbox.moc"
#include "zortesttime.h"
