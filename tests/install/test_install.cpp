// `cmake --install` and the Debian package as a user gets them: a menu entry
// and an AppStream file that the desktop's own validators take, the icon at
// the icon theme's sizes, a manual page that renders cleanly and names every
// option the program's --help gives, a release manifest of this install's
// own files, and a package holding exactly what the install puts in place.

#include "zordesktopentry.h"
#include "zorinstalledtree.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

using namespace ZorInstalledTree;

class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void menuEntryIsValid();
    void menuEntryStartsTheInstalledProgram_data();
    void menuEntryStartsTheInstalledProgram();
    void appStreamFileIsValid();
    void iconAtTheThemeSizes_data();
    void iconAtTheThemeSizes();
    void manualPageRendersCleanly();
    void manualPageNamesEveryOption_data();
    void manualPageNamesEveryOption();
    void manualPageListsTheReadmesFiles_data();
    void manualPageListsTheReadmesFiles();
    void manualPageSeeAlsoNamesInstalledFiles();
    void manifestNamesOnlyTheInstall();
    void packageHoldsTheInstall();

private:
    QString installed(const QString &path) const { return m_prefix.filePath(path); }
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // Another program's files in the same prefix, a named pipe among them,
    // as /usr/local has them.
    QVERIFY(QDir(m_prefix.path()).mkpath(QStringLiteral("bin")));
    QFile other(installed(QStringLiteral("bin/another-program")));
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("#!/bin/sh\n") > 0);
    other.close();
    QCOMPARE(mkfifo(QFile::encodeName(installed(QStringLiteral("bin/another-programs-pipe"))).constData(), 0600), 0);
    const Run done = install(m_prefix.path());
    QVERIFY2(done.exitCode == 0, qPrintable(done.output.right(3000)));
}

namespace {

// desktop-file-validate's complaints about `entry`, empty when it has none.
QString validatorComplaints(const QString &entry)
{
    const Run validated = run(QStringLiteral("desktop-file-validate"), {entry});
    return validated.exitCode == 0 ? validated.output.trimmed() : validated.output + QStringLiteral("(failed)");
}

} // namespace

void TestInstall::menuEntryIsValid()
{
    const QString entry = installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
    QVERIFY2(QFileInfo::exists(entry), qPrintable(entry));
    const QString complaints = validatorComplaints(entry);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/Zorbel"))).isExecutable());
    QCOMPARE(desktopEntryValue(entry, QStringLiteral("Icon")), kAppId);
}

// The entry starts the program where the install put it, whatever the
// prefix's name holds: its Exec line is read as a desktop reads it, and
// GLib takes the entry only when its TryExec names a program that is there.
// (A percent sign is left out: GLib looks for the program by the line's
// text before it expands %%, so it never takes such an entry.)
void TestInstall::menuEntryStartsTheInstalledProgram_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << "usr";
    QTest::newRow("space") << "my apps";
    QTest::newRow("shell characters") << "a $HOME `b` \"c\" 'd' ;e&f|g*";
    QTest::newRow("non-ASCII") << "Programme für Zorbel";
}

void TestInstall::menuEntryStartsTheInstalledProgram()
{
    QFETCH(QString, folder);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString prefix = QDir(parent.path()).filePath(folder);
    const Run done = install(prefix);
    QVERIFY2(done.exitCode == 0, qPrintable(done.output.right(3000)));
    const QString entry = prefix + QStringLiteral("/share/applications/") + kAppId + QStringLiteral(".desktop");
    const QString complaints = validatorComplaints(entry);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    QString problem;
    const QStringList command = zorCommandOfDesktopEntry(entry, &problem);
    QVERIFY2(!command.isEmpty(), qPrintable(problem));
    QCOMPARE(command, QStringList{prefix + QStringLiteral("/bin/Zorbel")});
}

void TestInstall::appStreamFileIsValid()
{
    const QString metainfo = installed(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
    QVERIFY2(QFileInfo::exists(metainfo), qPrintable(metainfo));
    const Run validated = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                               QStringLiteral("--no-color"), metainfo});
    QVERIFY2(validated.exitCode == 0, qPrintable(validated.output));
    QFile file(metainfo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kAppId + QStringLiteral(".desktop<")));
    QVERIFY2(text.contains(QStringLiteral("version=\"" ZORBEL_VERSION "\"")), "the release is not this build's version");
}

void TestInstall::iconAtTheThemeSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        QTest::newRow(qPrintable(QStringLiteral("%1px").arg(size))) << size;
}

void TestInstall::iconAtTheThemeSizes()
{
    QFETCH(int, size);
    const QString path = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
    const QImage icon(path);
    QVERIFY2(!icon.isNull(), qPrintable(path));
    QCOMPARE(icon.size(), QSize(size, size));
    // Drawn, not blank: the middle of the icon is the yellow dot.
    const QColor middle = icon.pixelColor(size / 2, size / 2);
    QVERIFY2(middle.alpha() == 255 && middle.red() > 200 && middle.blue() < 150, qPrintable(middle.name()));
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId))));
}

namespace {

// The installed page (compressed, as Debian ships pages) unpacked into
// `folder`; its path, or an empty string.
QString unpackedPage(const QString &page, const QTemporaryDir &folder)
{
    const Run text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), page});
    QFile plain(folder.filePath(QFileInfo(page).completeBaseName()));
    if (text.exitCode != 0 || !plain.open(QIODevice::WriteOnly) || plain.write(text.output.toUtf8()) <= 0)
        return QString();
    return plain.fileName();
}

} // namespace

void TestInstall::manualPageRendersCleanly()
{
    QTemporaryDir folder;
    const QString page = unpackedPage(installed(QStringLiteral("share/man/man1/Zorbel.1.gz")), folder);
    QVERIFY2(!page.isEmpty() && QFileInfo::exists(page), qPrintable(page));
    const Run checked = run(QStringLiteral("groff"), {QStringLiteral("-ww"), QStringLiteral("-man"), QStringLiteral("-z"), page});
    QVERIFY2(checked.exitCode == 0 && checked.output.trimmed().isEmpty(), qPrintable(checked.output));
    const Run shown = run(QStringLiteral("man"), {QStringLiteral("-l"), page});
    QVERIFY2(shown.exitCode == 0 && shown.output.contains(QStringLiteral("NAME")), qPrintable(shown.output.left(500)));
}

// One row a line of --help that names an option.
void TestInstall::manualPageNamesEveryOption_data()
{
    QTest::addColumn<QString>("option");
    const Run help = run(QStringLiteral(ZORBEL_PROGRAM), {QStringLiteral("--help")});
    QVERIFY2(help.exitCode == 0, qPrintable(help.output));
    const QRegularExpression optionLine(QStringLiteral("^  (\\S+)"));
    int options = 0;
    for (const QString &line : help.output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = optionLine.match(line);
        if (match.hasMatch() && ++options)
            QTest::newRow(qPrintable(match.captured(1))) << match.captured(1);
    }
    QVERIFY2(options >= 5, qPrintable(help.output));
}

void TestInstall::manualPageNamesEveryOption()
{
    QFETCH(QString, option);
    // "zorbel://<link>": the page sets the placeholder in italics.
    option = option.section(QLatin1Char('<'), 0, 0);
    QTemporaryDir folder;
    const QString page = unpackedPage(installed(QStringLiteral("share/man/man1/Zorbel.1.gz")), folder);
    QVERIFY(!page.isEmpty());
    const Run shown = run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tascii"),
                                                    QStringLiteral("-P-cbou"), page});
    QVERIFY2(shown.output.contains(option), qPrintable(QStringLiteral("the manual page does not name %1").arg(option)));
}

// The page's FILES say what the README's "Files and folders" says: one row
// a path of the home there.
void TestInstall::manualPageListsTheReadmesFiles_data()
{
    QTest::addColumn<QString>("path");
    QFile readme(QStringLiteral(ZORBEL_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const QString section = text.section(QStringLiteral("\n## Files and folders\n"), 1).section(QStringLiteral("\n## "), 0, 0);
    QVERIFY(!section.isEmpty());
    const QRegularExpression homePath(QStringLiteral("`(~/[^`]+)`"));
    int rows = 0;
    for (auto it = homePath.globalMatch(section); it.hasNext(); ++rows) {
        const QString path = it.next().captured(1);
        QTest::newRow(qPrintable(path)) << path;
    }
    QVERIFY(rows >= 6);
}

void TestInstall::manualPageListsTheReadmesFiles()
{
    QFETCH(QString, path);
    QTemporaryDir folder;
    const QString page = unpackedPage(installed(QStringLiteral("share/man/man1/Zorbel.1.gz")), folder);
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString files = QString::fromUtf8(file.readAll()).section(QStringLiteral("\n.SH FILES\n"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    QVERIFY2(files.contains(QStringLiteral("\n.I ") + path + QLatin1Char('\n')), qPrintable(files));
}

// What SEE ALSO names is there: the other command's page and the README.
void TestInstall::manualPageSeeAlsoNamesInstalledFiles()
{
    QTemporaryDir folder;
    const QString page = unpackedPage(installed(QStringLiteral("share/man/man1/Zorbel.1.gz")), folder);
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString seeAlso = QString::fromUtf8(file.readAll()).section(QStringLiteral("\n.SH SEE ALSO\n"), 1);
    QVERIFY2(seeAlso.contains(QStringLiteral("/usr/share/doc/zorbel/README.md")), qPrintable(seeAlso));
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/doc/zorbel/README.md"))));
    QVERIFY2(seeAlso.contains(QStringLiteral(".BR ZorbelAuxiliary (1)")), qPrintable(seeAlso));
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/man/man1/ZorbelAuxiliary.1.gz"))));
}

void TestInstall::manifestNamesOnlyTheInstall()
{
    QFile file(installed(QStringLiteral("share/zorbel/manifest.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject files = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("files")).toObject();
    QVERIFY(files.contains(QStringLiteral("bin/Zorbel")));
    QVERIFY(files.contains(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop")));
    QVERIFY(!files.contains(QStringLiteral("bin/another-program")));
    QVERIFY(!files.contains(QStringLiteral("bin/another-programs-pipe")));
    // Every file this install wrote, and nothing else.
    QSet<QString> listed;
    for (auto it = files.begin(); it != files.end(); ++it)
        listed.insert(QLatin1Char('/') + it.key());
    QSet<QString> wanted = filesBelow(m_prefix.path());
    wanted.remove(QStringLiteral("/bin/another-program"));
    wanted.remove(QStringLiteral("/bin/another-programs-pipe"));
    wanted.remove(QStringLiteral("/share/zorbel/manifest.json"));
    QCOMPARE(listed, wanted);
}

void TestInstall::packageHoldsTheInstall()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString problem;
    const QString deb = buildPackage(folder.filePath(QStringLiteral("package")), &problem);
    QVERIFY2(!deb.isEmpty(), qPrintable(problem));

    // The same install staged the way the package stages it, under /usr.
    const Run staged = install(QStringLiteral("/usr"), folder.filePath(QStringLiteral("staged")));
    QVERIFY2(staged.exitCode == 0, qPrintable(staged.output.right(3000)));
    // All but the release manifest: apt, not the program, updates a packaged copy.
    const QSet<QString> packaged = filesOfPackage(deb);
    QSet<QString> wanted = filesBelow(folder.filePath(QStringLiteral("staged")));
    QVERIFY(wanted.remove(QStringLiteral("/usr/share/zorbel/manifest.json")));
    QCOMPARE(QStringList((packaged - wanted).values()), QStringList());
    QCOMPARE(QStringList((wanted - packaged).values()), QStringList());

    // Its dependencies: the Debian packages of the libraries it links, found
    // from the build, and the plugins it loads by name.
    const Run fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
    for (const char *needed : {"libqt5widgets5", "libc6", "libxcb1", "libqt5sql5-sqlite", "gstreamer1.0-pulseaudio"})
        QVERIFY2(fields.output.contains(QLatin1String(needed)), qPrintable(fields.output));
    QVERIFY2(!fields.output.contains(QStringLiteral("-dev")), qPrintable(fields.output));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
