// The Debian package of this build read as dpkg and lintian read it, without
// installing it: the private libraries in /usr/lib/zorbel with no
// development links and no ldconfig, every program and library stripped with
// a run path from its own folder, a machine-readable copyright file that
// names every bundled part and its licence, a changelog, a compressed manual
// page for every command, no release manifest (apt updates a packaged copy),
// and lintian's verdict where lintian is installed: no error, no warning.

#include "zorinstalledtree.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace ZorInstalledTree;

namespace {

bool isElf(const QString &path)
{
    QFile file(path);
    return !QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF");
}

// The DEP-5 paragraphs of a copyright file: each a map of field to value,
// continuation lines joined with "\n".
QList<QMap<QString, QString>> copyrightParagraphs(const QString &text)
{
    QList<QMap<QString, QString>> paragraphs;
    QMap<QString, QString> current;
    QString field;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (!current.isEmpty())
                paragraphs << current;
            current.clear();
            continue;
        }
        if (line.startsWith(QLatin1Char(' '))) {
            current[field] += QLatin1Char('\n') + line.mid(1);
            continue;
        }
        field = line.section(QLatin1Char(':'), 0, 0);
        current[field] = line.section(QLatin1Char(':'), 1).trimmed();
    }
    if (!current.isEmpty())
        paragraphs << current;
    return paragraphs;
}

bool matchesPattern(const QString &path, const QString &pattern)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(path).hasMatch();
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void privateLibrariesInTheirOwnFolder();
    void noMaintainerScripts();
    void noReleaseManifest();
    void binariesStrippedWithOwnRunPaths();
    void copyrightNamesEveryBundledPart_data();
    void copyrightNamesEveryBundledPart();
    void changelogOfThisVersion();
    void manualPageForEveryCommand_data();
    void manualPageForEveryCommand();
    void lintianFindsNoError();

private:
    QString unpacked(const QString &path) const { return m_folder.filePath(QStringLiteral("root") + path); }
    QTemporaryDir m_folder;
    QString m_deb;
    QSet<QString> m_files;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QString problem;
    m_deb = buildPackage(m_folder.filePath(QStringLiteral("package")), &problem);
    QVERIFY2(!m_deb.isEmpty(), qPrintable(problem));
    m_files = filesOfPackage(m_deb);
    const Run extracted = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_folder.filePath(QStringLiteral("root"))});
    QVERIFY2(extracted.exitCode == 0, qPrintable(extracted.output));
}

// Nothing of the package's on the system's library search path, and no
// link a program is built against (lib<Name>.so); the links by each
// library's SONAME (lib<Name>.so.0) are what the loader opens.
void TestPackage::privateLibrariesInTheirOwnFolder()
{
    QStringList wrong;
    int privateLibraries = 0;
    for (const QString &file : m_files) {
        const QString name = QFileInfo(file).fileName();
        if (!name.startsWith(QLatin1String("lib")) || !name.contains(QLatin1String(".so")))
            continue;
        if (!file.startsWith(QLatin1String("/usr/lib/zorbel/")))
            wrong << file + QStringLiteral(": outside /usr/lib/zorbel");
        else if (QFileInfo(file).path() == QLatin1String("/usr/lib/zorbel") && name.endsWith(QLatin1String(".so")))
            wrong << file + QStringLiteral(": a development name");
        else
            ++privateLibraries;
    }
    QCOMPARE(wrong, QStringList());
    QVERIFY(m_files.contains(QStringLiteral("/usr/lib/zorbel/libonnxruntime.so.1")));
    QVERIFY2(privateLibraries > 20, qPrintable(QString::number(privateLibraries)));
}

void TestPackage::noMaintainerScripts()
{
    const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), m_deb});
    QVERIFY2(info.exitCode == 0, qPrintable(info.output));
    for (const char *script : {"postinst", "postrm", "preinst", "prerm", "triggers"})
        QVERIFY2(!info.output.contains(QLatin1String(script)), qPrintable(info.output));
}

void TestPackage::noReleaseManifest()
{
    QVERIFY(!m_files.contains(QStringLiteral("/usr/share/zorbel/manifest.json")));
}

void TestPackage::binariesStrippedWithOwnRunPaths()
{
    QStringList faults;
    int binaries = 0;
    for (const QString &file : m_files) {
        const QString path = unpacked(file);
        if (!isElf(path))
            continue;
        ++binaries;
        const Run sections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), path});
        if (sections.output.contains(QLatin1String(" .symtab")) || sections.output.contains(QLatin1String(" .debug_")))
            faults << file + QStringLiteral(": not stripped");
        const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), path});
        const QRegularExpression runPath(QStringLiteral("\\((?:RUNPATH|RPATH)\\)\\s+Library r(?:un)?path: \\[([^\\]]*)\\]"));
        const QRegularExpressionMatch match = runPath.match(dynamic.output);
        if (!match.hasMatch())
            continue;
        for (const QString &element : match.captured(1).split(QLatin1Char(':'))) {
            if (!element.startsWith(QLatin1String("$ORIGIN"))) {
                faults << file + QStringLiteral(": run path element \"%1\"").arg(element);
                continue;
            }
            // Elements that name the build tree find nothing once installed;
            // the others must find a folder of the package.
            const QString folder = QDir::cleanPath(QFileInfo(file).path() + element.mid(7));
            if (!folder.endsWith(QLatin1String("/bin")) || folder == QLatin1String("/usr/bin")) {
                if (!QFileInfo(unpacked(folder)).isDir())
                    faults << file + QStringLiteral(": run path element \"%1\" names no folder").arg(element);
            }
        }
        if (file == QLatin1String("/usr/bin/Zorbel") && !match.captured(1).split(QLatin1Char(':')).contains(QStringLiteral("$ORIGIN/../lib/zorbel")))
            faults << file + QStringLiteral(": run path [%1] misses $ORIGIN/../lib/zorbel").arg(match.captured(1));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY2(binaries > 20, qPrintable(QString::number(binaries)));
}

// Every bundled part the project did not write is named by a paragraph of
// its own with its licence; the one that matches a file last is the one
// that holds, as the format reads it.
void TestPackage::copyrightNamesEveryBundledPart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("licence");
    QTest::newRow("ONNX Runtime") << "usr/lib/zorbel/libonnxruntime.so.1" << "Expat";
    QTest::newRow("icon font") << "usr/lib/zorbel/libZorbelIcon.so.0" << "Apache-2.0";
    for (const QString &file : m_files) {
        if (file.startsWith(QLatin1String("/usr/share/zorbel/model/")) && file.endsWith(QLatin1String(".bin")))
            QTest::newRow(qPrintable(QStringLiteral("model ") + QFileInfo(file).fileName())) << file.mid(1) << "Apache-2.0";
    }
}

void TestPackage::copyrightNamesEveryBundledPart()
{
    QFETCH(QString, file);
    QFETCH(QString, licence);
    QVERIFY2(m_files.contains(QLatin1Char('/') + file), qPrintable(file));
    QFile copyright(unpacked(QStringLiteral("/usr/share/doc/zorbel/copyright")));
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(copyright.readAll());
    QVERIFY(text.startsWith(QLatin1String("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")));
    const QList<QMap<QString, QString>> paragraphs = copyrightParagraphs(text);
    QString holds;
    QSet<QString> licencesUsed;
    QSet<QString> licencesGiven;
    for (const auto &paragraph : paragraphs) {
        if (paragraph.contains(QStringLiteral("Files"))) {
            licencesUsed.insert(paragraph.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0));
            for (const QString &pattern : paragraph.value(QStringLiteral("Files")).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (matchesPattern(file, pattern))
                    holds = pattern == QLatin1String("*") ? QString() : paragraph.value(QStringLiteral("License"));
            }
        } else if (paragraph.contains(QStringLiteral("License"))) {
            licencesGiven.insert(paragraph.value(QStringLiteral("License")).section(QLatin1Char('\n'), 0, 0));
        }
    }
    QVERIFY2(!holds.isEmpty(), qPrintable(QStringLiteral("no paragraph of its own names %1").arg(file)));
    QCOMPARE(holds.section(QLatin1Char('\n'), 0, 0), licence);
    // Every licence a paragraph names is spelt out in one of its own.
    QCOMPARE(QStringList((licencesUsed - licencesGiven).values()), QStringList());
    // The notices of the libraries inside the ONNX Runtime come along.
    QVERIFY(m_files.contains(QStringLiteral("/usr/share/doc/zorbel/onnxruntime/ThirdPartyNotices.txt")));
}

void TestPackage::changelogOfThisVersion()
{
    const QString changelog = unpacked(QStringLiteral("/usr/share/doc/zorbel/changelog.gz"));
    const Run text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), changelog});
    QVERIFY2(text.exitCode == 0, qPrintable(text.output));
    QVERIFY2(text.output.startsWith(QStringLiteral("zorbel (" ZORBEL_VERSION ") ")), qPrintable(text.output.left(200)));
}

void TestPackage::manualPageForEveryCommand_data()
{
    QTest::addColumn<QString>("page");
    for (const QString &file : m_files) {
        if (file.startsWith(QLatin1String("/usr/bin/")))
            QTest::newRow(qPrintable(QFileInfo(file).fileName()))
                << QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(QFileInfo(file).fileName());
    }
    // What `man zorbel` opens.
    QTest::newRow("zorbel") << "/usr/share/man/man1/zorbel.1.gz";
}

void TestPackage::manualPageForEveryCommand()
{
    QFETCH(QString, page);
    QVERIFY2(m_files.contains(page), qPrintable(page));
    for (const QString &file : m_files) {
        if (file.startsWith(QLatin1String("/usr/share/man/")))
            QVERIFY2(file.endsWith(QLatin1String(".gz")), qPrintable(file + QStringLiteral(" is not compressed")));
    }
    const QString path = QFileInfo(unpacked(page)).canonicalFilePath();
    QVERIFY2(path.startsWith(m_folder.path()), qPrintable(page + QStringLiteral(" leads out of the package")));
    const Run text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    QVERIFY2(text.exitCode == 0 && text.output.startsWith(QLatin1String(".TH ")), qPrintable(text.output.left(200)));
    QTemporaryDir folder;
    QFile plain(folder.filePath(QStringLiteral("page.1")));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write(text.output.toUtf8()) > 0);
    plain.close();
    const Run checked = run(QStringLiteral("groff"), {QStringLiteral("-ww"), QStringLiteral("-man"), QStringLiteral("-z"), plain.fileName()});
    QVERIFY2(checked.exitCode == 0 && checked.output.trimmed().isEmpty(), qPrintable(checked.output));
}

// No error and no warning; what the package keeps against lintian's advice
// (share/lintian/overrides/zorbel) says why, in the comment lintian shows
// above each overridden line.
void TestPackage::lintianFindsNoError()
{
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed");
    const Run checked = run(QStringLiteral("lintian"), {QStringLiteral("--tag-display-limit"), QStringLiteral("0"),
                                                        QStringLiteral("--show-overrides"), m_deb});
    QStringList faults;
    QString previous;
    for (const QString &line : checked.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            faults << line;
        else if (line.startsWith(QLatin1String("O: ")) && !previous.startsWith(QLatin1String("N: ")))
            faults << line + QStringLiteral(" (overridden without a reason)");
        else if (line.startsWith(QLatin1String("O: ")))
            qInfo("%s", qPrintable(line));
        previous = line;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
