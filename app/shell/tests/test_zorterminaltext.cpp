// What a second start prints of the running program's answer: printable
// text as it is, everything that could steer the terminal written out.

#include "zorterminaltext.h"

#include <QtTest>

class TestZorTerminalText : public QObject
{
    Q_OBJECT
private slots:
    void printable_data();
    void printable();
};

void TestZorTerminalText::printable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::newRow("plain") << "line 1: TypeError: x" << "line 1: TypeError: x";
    QTest::newRow("lines and tabs") << "a\tb\nc\n" << "a\tb\nc\n";
    QTest::newRow("unicode") << QStringLiteral("\u5e16\u56fe \u00e9 \U0001F600") << QStringLiteral("\u5e16\u56fe \u00e9 \U0001F600");
    QTest::newRow("colour sequence") << "\x1b[31mred\x1b[0m" << "\\x1b[31mred\\x1b[0m";
    QTest::newRow("title and bell") << "\x1b]0;owned\x07" << "\\x1b]0;owned\\x07";
    QTest::newRow("carriage return") << "fine\rlie" << "fine\\x0dlie";
    QTest::newRow("delete and C1") << QStringLiteral("a\u007fb\u009bc") << "a\\x7fb\\x9bc";
    QTest::newRow("bidi override") << QStringLiteral("x\u202ey") << "x\\u{202e}y";
    QTest::newRow("nul") << QString(QChar(0)) << "\\x00";
}

void TestZorTerminalText::printable()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QCOMPARE(ZorTerminalText::printable(text), printed);
}

QTEST_GUILESS_MAIN(TestZorTerminalText)
#include "test_zorterminaltext.moc"
