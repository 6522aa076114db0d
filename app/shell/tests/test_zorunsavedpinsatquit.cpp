// The question before the tray's Exit with pins unsaved, answered as a user
// would (a click on a button of the real box): every answer and whether the
// quit goes on, the box closing by itself once the store wrote everything,
// a folder dialog left without a folder bringing the box back.

#include "zordialoganswer.h"
#include "zorunsavedpinsatquit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

namespace {

using Answer = ZorUnsavedPinsAtQuit::Answer;

// Clicks the button whose text starts with `text` in the box on screen.
void clickButton(QDialog *dialog, const QString &text)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    QVERIFY(box);
    for (QAbstractButton *button : box->buttons()) {
        if (button->text().startsWith(text)) {
            button->click();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button \"%1\"").arg(text)));
}

} // namespace

Q_DECLARE_METATYPE(ZorUnsavedPinsAtQuit::Answer)

class TestZorUnsavedPinsAtQuit : public QObject
{
    Q_OBJECT
private slots:
    void everyAnswer_data();
    void everyAnswer();
};

void TestZorUnsavedPinsAtQuit::everyAnswer_data()
{
    QTest::addColumn<int>("unsaved");
    // The buttons clicked, one a box; "-" lets the store write meanwhile.
    QTest::addColumn<QStringList>("clicks");
    // What the folder dialog answers at each "Save pictures elsewhere".
    QTest::addColumn<QList<bool>>("folderChosen");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("quitGoesOn");
    QTest::addColumn<int>("boxes");
    QTest::newRow("nothing unsaved: no box") << 0 << QStringList() << QList<bool>() << Answer::NothingUnsaved << true << 0;
    QTest::newRow("wait") << 2 << QStringList{"Wait"} << QList<bool>() << Answer::Wait << false << 1;
    QTest::newRow("quit anyway") << 2 << QStringList{"Quit anyway"} << QList<bool>() << Answer::QuitAnyway << true << 1;
    QTest::newRow("saved elsewhere") << 1 << QStringList{"Save pictures elsewhere"} << QList<bool>{true}
                                     << Answer::SavedElsewhere << true << 1;
    QTest::newRow("no folder chosen, then wait")
        << 3 << QStringList{"Save pictures elsewhere", "Wait"} << QList<bool>{false} << Answer::Wait << false << 2;
    QTest::newRow("no folder chosen, then quit anyway")
        << 3 << QStringList{"Save pictures elsewhere", "Quit anyway"} << QList<bool>{false} << Answer::QuitAnyway << true
        << 2;
    QTest::newRow("written while the box is open") << 2 << QStringList{"-"} << QList<bool>() << Answer::Written << true << 1;
}

void TestZorUnsavedPinsAtQuit::everyAnswer()
{
    QFETCH(int, unsaved);
    QFETCH(QStringList, clicks);
    QFETCH(QList<bool>, folderChosen);
    QFETCH(Answer, answer);
    QFETCH(bool, quitGoesOn);
    QFETCH(int, boxes);
    int left = unsaved;
    int shown = 0;
    int folderDialogs = 0;
    std::function<void()> answerNext = [&] {
        zorAnswerNextDialog([&](QDialog *dialog) {
            const QString click = clicks.value(shown++);
            if (click == QLatin1String("-")) {
                left = 0; // the store wrote everything: the box goes by itself
                return;
            }
            if (shown < clicks.size())
                answerNext();
            clickButton(dialog, click);
        });
    };
    if (!clicks.isEmpty())
        answerNext();
    ZorUnsavedPinsAtQuit::Ports ports;
    ports.unsaved = [&] { return left; };
    ports.saveElsewhere = [&] { return folderChosen.value(folderDialogs++); };
    const Answer got = ZorUnsavedPinsAtQuit::ask(ports);
    QCOMPARE(got, answer);
    QCOMPARE(ZorUnsavedPinsAtQuit::quitGoesOn(got), quitGoesOn);
    QCOMPARE(shown, boxes);
    QCOMPARE(folderDialogs, folderChosen.size());
}

QTEST_MAIN(TestZorUnsavedPinsAtQuit)
#include "test_zorunsavedpinsatquit.moc"
