// The built program started from a folder that holds a library under the
// name of each library it needs: none of them is loaded from there, and
// the loader never looks into the working folder.

#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The libraries the program names, read from its dynamic section.
QStringList neededLibraries(const QString &program)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    if (!readelf.waitForFinished(zorTestCeiling(10000)))
        return {};
    QStringList names;
    const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (auto it = needed.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput())); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

class TestZorbelStartFolder : public QObject
{
    Q_OBJECT
private slots:
    void plantedLibrariesAreNotLoaded();
};

void TestZorbelStartFolder::plantedLibrariesAreNotLoaded()
{
    const QString program = QStringLiteral(ZORBEL_BINARY);
    const QStringList names = neededLibraries(program);
    QVERIFY2(names.contains(QStringLiteral("libQt5Core.so.5")), qPrintable(names.join(QLatin1Char(' '))));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &name : names)
        QVERIFY(QFile::copy(QStringLiteral(ZOR_PLANTED_LIBRARY), folder.filePath(name)));
    const QString mark = folder.filePath(QStringLiteral("loaded"));

    QProcess zorbel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZOR_PLANTED_MARK"), mark);
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    zorbel.setProcessEnvironment(environment);
    zorbel.setWorkingDirectory(folder.path());
    zorbel.start(program, {QStringLiteral("--version")});
    QVERIFY(zorbel.waitForStarted(zorTestCeiling(5000)));
    const bool ended = zorbel.waitForFinished(zorTestCeiling(10000));
    if (!ended)
        zorbel.kill();
    const QString loaderLog = QString::fromLocal8Bit(zorbel.readAllStandardError());
    QVERIFY2(ended, "the program did not answer --version");
    QVERIFY2(!QFile::exists(mark), "a planted library ran its code");
    // Every file the loader tried is named from a folder of its own, none
    // from the working folder.
    const QRegularExpression tried(QStringLiteral("trying file=(\\S+)"));
    int tries = 0;
    for (auto it = tried.globalMatch(loaderLog); it.hasNext();) {
        const QString file = it.next().captured(1);
        ++tries;
        QVERIFY2(file.startsWith(QLatin1Char('/')), qPrintable(QStringLiteral("tried %1 in the working folder").arg(file)));
        QVERIFY2(!QDir::cleanPath(file).startsWith(folder.path() + QLatin1Char('/')),
                 qPrintable(QStringLiteral("tried %1").arg(file)));
    }
    QVERIFY2(tries > 0, "no loader log: LD_DEBUG was not honoured");
    QCOMPARE(zorbel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(zorbel.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(zorbel.readAllStandardOutput()), QStringLiteral("Zorbel " ZORBEL_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestZorbelStartFolder)
#include "test_zorbelstartfolder.moc"
