#include "zw2shortcutinput.h"
#include "zw2testsupport.h"

using ZorWidget2::ShortcutInput;

class TestKeyText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
};

void TestKeyText::text_data()
{
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QKeySequence() << QString();
    QTest::newRow("lone control") << QKeySequence(Qt::Key_Control) << "Ctrl";
    QTest::newRow("lone shift") << QKeySequence(Qt::Key_Shift) << "Shift";
    QTest::newRow("lone alt") << QKeySequence(Qt::Key_Alt) << "Alt";
    QTest::newRow("lone meta") << QKeySequence(Qt::Key_Meta) << "Super";
    QTest::newRow("chord") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K) << "Ctrl+Shift+K";
    QTest::newRow("meta chord") << QKeySequence(Qt::META | Qt::Key_1) << "Super+1";
    QTest::newRow("keypad") << QKeySequence(Qt::KeypadModifier | Qt::Key_5) << "Num 5";
    QTest::newRow("keypad with ctrl") << QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_Plus) << "Ctrl+Num +";
    QTest::newRow("comma") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "Ctrl+,";
    QTest::newRow("two chords") << QKeySequence(Qt::CTRL | Qt::Key_K, Qt::Key_B) << "Ctrl+K, B";
    QTest::newRow("plain key") << QKeySequence(Qt::Key_F5) << "F5";
}

void TestKeyText::text()
{
    QFETCH(QKeySequence, sequence);
    QFETCH(QString, expected);
    QCOMPARE(ShortcutInput::QKeySeqToStr(sequence), expected);
}

ZW2_TEST_MAIN(TestKeyText)
#include "test_zw2keytext.moc"
