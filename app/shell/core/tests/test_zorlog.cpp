#include "zorlog.h"

#include "zorlogcapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The logger is once per process, so the cases run in this order: a log
// file that cannot be opened, then the real one, then a repeated call.
class TestZorLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unopenableFileKeepsTheConsole();
    void linesInTheFileFormat();
    void infoLinesReachTheDiskAtOnce();
    void aMessageOfSeveralLinesIsOneRecord();
    void repeatedCallOnlyWarns();
    void rotationTruncatesAtTheLimit();

private:
    QString readLog() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_dir;
    QString m_path;
};

void TestZorLog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    m_path = m_dir.filePath(QStringLiteral("zorbel.log"));
}

void TestZorLog::unopenableFileKeepsTheConsole()
{
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZorLogCapture capture;
    set_rotating_log(m_dir.filePath(QStringLiteral("file/zorbel.log")), 524288, 0);
    QCOMPARE(capture.count(QStringLiteral("Cannot open the log file")), 1);
    QVERIFY(!capture.first(QStringLiteral("Cannot open")).contains(QStringLiteral("zorbel.log")));
    QVERIFY(!isRotatingLogOpen());
}

void TestZorLog::linesInTheFileFormat()
{
    set_rotating_log(m_path, 524288, 0);
    QVERIFY(isRotatingLogOpen());
    qInstallMessageHandler(QtLogOutputMessage);
    qDebug("[TestZorLog] a debug line");
    qInfo("[TestZorLog] an info line");
    qWarning("[TestZorLog] a warning line");
    // Warnings reach the disk at once, before any exit-time flush.
    const QString text = readLog();
    const QRegularExpression line(
        QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\\] \\[9\\.8\\.7\\] \\[(info|warning|error)\\] Qt: .*$"));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    for (const QString &entry : lines)
        QVERIFY2(line.match(entry).hasMatch(), qPrintable(entry));
    QVERIFY(lines.at(0).endsWith(QStringLiteral("[info] Qt: [TestZorLog] an info line")));
    QVERIFY(lines.at(1).endsWith(QStringLiteral("[warning] Qt: [TestZorLog] a warning line")));
    QVERIFY(!text.contains(QStringLiteral("debug line")));
}

// A crash must not take the last lines with it, and a reader of the file
// must not wait for the next warning to see what happened.
void TestZorLog::infoLinesReachTheDiskAtOnce()
{
    qInfo("[TestZorLog] an info line on its own");
    QVERIFY(readLog().contains(QStringLiteral("[info] Qt: [TestZorLog] an info line on its own")));
}

void TestZorLog::aMessageOfSeveralLinesIsOneRecord()
{
    qInfo("[TestZorLog] first\nsecond\r\nthird");
    const QStringList lines = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last().section(QStringLiteral("Qt: "), 1), QStringLiteral("[TestZorLog] first | second | third"));
}

void TestZorLog::repeatedCallOnlyWarns()
{
    set_rotating_log(m_dir.filePath(QStringLiteral("other.log")), 524288, 0);
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("other.log"))));
    QVERIFY(readLog().contains(
        QStringLiteral("[warning] Qt: [ZorLog::set_rotating_log] Logger already initialized; ignoring repeated call")));
}

void TestZorLog::rotationTruncatesAtTheLimit()
{
    const QByteArray filler(1000, 'x');
    for (int i = 0; i < 700; ++i)
        qInfo("[TestZorLog] %s", filler.constData());
    qWarning("[TestZorLog] last");
    const qint64 size = QFileInfo(m_path).size();
    QVERIFY2(size > 0 && size <= 524288, qPrintable(QString::number(size)));
    QVERIFY(readLog().contains(QStringLiteral("[TestZorLog] last")));
}

QTEST_GUILESS_MAIN(TestZorLog)
#include "test_zorlog.moc"
