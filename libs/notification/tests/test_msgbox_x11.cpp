// A box without a parent is a managed window under a real window manager:
// it takes the keyboard, Tab moves between its buttons and Escape ends it.

#include "zordialoganswer.h"
#include "zormsgbox.h"
#include "zorxtestdesktop_x11.h"

#include <X11/keysym.h>

#include <QApplication>
#include <QPushButton>
#include <QtTest>

class TestMsgBoxX11 : public QObject
{
    Q_OBJECT
private slots:
    void parentlessBoxTakesTheKeyboard();
};

void TestMsgBoxX11::parentlessBoxTakesTheKeyboard()
{
    ZorXTestDesktop desktop;
    QVERIFY(desktop.isValid());
    ZorMsgBox box;
    box.setTitle("Keyboard");
    box.setMessage("Tab and Escape reach this box.");
    box.setButton(ZorMsgBox::Confirm, "OK", ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, "Cancel");
    QVERIFY(!box.windowFlags().testFlag(Qt::BypassWindowManagerHint));

    QWidget *focusBeforeTab = nullptr;
    QWidget *focusAfterTab = nullptr;
    bool active = false;
    bool maskedCorner = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        active = QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 5000);
        // No compositor here: the transparent margin is cut away, not black.
        maskedCorner = !dialog->mask().isEmpty() && !dialog->mask().contains(QPoint(1, 1));
        (void)QTest::qWaitFor([&] { return dialog->focusWidget() != nullptr; }, 2000);
        focusBeforeTab = dialog->focusWidget();
        desktop.tap(XK_Tab);
        (void)QTest::qWaitFor([&] { return dialog->focusWidget() != focusBeforeTab; }, 3000);
        focusAfterTab = dialog->focusWidget();
        desktop.tap(XK_Escape);
        // Should Escape be lost, the test still ends.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->done(7); });
    });
    const int result = box.exec();
    QVERIFY(active);
    QVERIFY(maskedCorner);
    QCOMPARE(focusBeforeTab, box.button(ZorMsgBox::Confirm));
    QCOMPARE(focusAfterTab, box.button(ZorMsgBox::Cancel));
    QCOMPARE(result, 0);
    QVERIFY(!box.isCancelButtonClicked());
}

QTEST_MAIN(TestMsgBoxX11)
#include "test_msgbox_x11.moc"
