// The built program and every library and module beside it find each
// symbol they use among the libraries they need (ldd -r). A library that
// is loaded at its first call is not there when the program starts, so a
// library that took a symbol from it without needing the library itself
// would fail only when a feature first runs.

#include "zortesttime.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class TestZorbelLinkage : public QObject
{
    Q_OBJECT
private slots:
    void findsEverySymbol_data();
    void findsEverySymbol();
};

void TestZorbelLinkage::findsEverySymbol_data()
{
    QTest::addColumn<QString>("file");
    const QFileInfo program(QStringLiteral(ZORBEL_BINARY));
    QTest::newRow("Zorbel") << program.filePath();
    const QDir bin = program.dir();
    const QStringList folders{bin.path(), bin.filePath(QStringLiteral("zorplugins")),
                              bin.filePath(QStringLiteral("../lib/zorbel/modules"))};
    for (const QString &folder : folders) {
        const QFileInfoList libraries = QDir(folder).entryInfoList({QStringLiteral("*.so")}, QDir::Files);
        for (const QFileInfo &library : libraries)
            QTest::newRow(qPrintable(library.fileName())) << library.canonicalFilePath();
    }
}

void TestZorbelLinkage::findsEverySymbol()
{
    QFETCH(QString, file);
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral("-r"), file});
    QVERIFY(ldd.waitForFinished(zorTestCeiling(30000)));
    const QString output = QString::fromLocal8Bit(ldd.readAllStandardOutput() + ldd.readAllStandardError());
    QStringList undefined;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("undefined symbol")))
            undefined << line.trimmed();
    }
    QVERIFY2(undefined.isEmpty(), qPrintable(undefined.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestZorbelLinkage)
#include "test_zorbellinkage.moc"
