// The README's key tables are the program's default keys: each table the
// README marks with "<!-- keys: NAME -->" lists, in order, the name and the
// default key of every entry of that context, as the settings and the tray
// menu show them. On a difference the test prints the table as it should be.

#include "builtinshortcutmanage.h"
#include "confstorage.h"
#include "zw2shortcutinput.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"

#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

using Row = QPair<QString, QString>; // key as shown, name

QString shown(const QKeySequence &key)
{
    return key.isEmpty() ? QStringLiteral("—") : ZorWidget2::ShortcutInput::QKeySeqToStr(key);
}

QVector<Row> rowsOf(const QVector<BuiltInShortcutItem *> &items)
{
    QVector<Row> rows;
    for (const BuiltInShortcutItem *item : items)
        rows.append({shown(item->getShortcut()), item->name.trimmed()});
    return rows;
}

// A key as a table cell: in code quotes, doubled around a key that is a
// backquote itself; "—" (no key) plain.
QString cell(const QString &key)
{
    if (key == QStringLiteral("—"))
        return key;
    return key.contains(QLatin1Char('`')) ? QStringLiteral("`` %1 ``").arg(key) : QStringLiteral("`%1`").arg(key);
}

QString keyOfCell(const QString &text)
{
    if (text.size() > 6 && text.startsWith(QLatin1String("`` ")) && text.endsWith(QLatin1String(" ``")))
        return text.mid(3, text.size() - 6);
    if (text.size() > 2 && text.startsWith(QLatin1Char('`')) && text.endsWith(QLatin1Char('`')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString markdown(const QVector<Row> &rows)
{
    QString table = QStringLiteral("| Key | In Settings |\n|---|---|\n");
    for (const Row &row : rows)
        table += QStringLiteral("| %1 | %2 |\n").arg(cell(row.first), row.second);
    return table;
}

// The tables of the README by the name in their marker.
QMap<QString, QVector<Row>> readmeTables()
{
    QFile file(QStringLiteral(ZORBEL_README));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QVector<Row>> tables;
    const QRegularExpression marker(QStringLiteral("^<!-- keys: (\\S+) -->$"));
    const QRegularExpression row(QStringLiteral("^\\| (.+?) \\| (.+) \\|$"));
    QString current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch named = marker.match(line);
        if (named.hasMatch()) {
            current = named.captured(1);
            tables[current];
            continue;
        }
        if (current.isEmpty())
            continue;
        const QRegularExpressionMatch entry = row.match(line);
        if (entry.hasMatch() && entry.captured(1) != QLatin1String("Key") && !line.startsWith(QLatin1String("|---")))
            tables[current].append({keyOfCell(entry.captured(1)), entry.captured(2).trimmed()});
        else if (!line.startsWith(QLatin1Char('|')) && !tables[current].isEmpty())
            current.clear();
    }
    return tables;
}

} // namespace

class TestReadmeKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tableHoldsTheDefaults_data();
    void tableHoldsTheDefaults();

private:
    QTemporaryDir m_dir;
    QMenu m_menu;
};

void TestReadmeKeys::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    fileUtilsInit();
    LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    LocalStorage.set(QStringLiteral("globalShortcutEnable"), false);
    ConfStorage::instance()->mLocalSaveFile = m_dir.filePath(QStringLiteral("ZorbelConfig.json"));
    QFile::remove(getActionConfigFilePath());
    BuiltInShortcutManage::instance();
    ZorbelActionManage::instance();
    ConfStorage::instance()->loadLocalConfFile();
    ZorbelActionManage::init(&m_menu);
}

void TestReadmeKeys::tableHoldsTheDefaults_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVector<Row>>("wanted");
    QVector<Row> hotKeys;
    for (const ZorbelAction *action : ZorbelActionManage::instance()->actions())
        hotKeys.append({shown(action->keySequence()), action->displayTitle()});
    BuiltInShortcutManage *keys = BuiltInShortcutManage::instance();
    QTest::newRow("hot keys") << QStringLiteral("hot-keys") << hotKeys;
    QTest::newRow("capture") << QStringLiteral("capture") << rowsOf(keys->shortcutShotList());
    QTest::newRow("capture and pin") << QStringLiteral("capture-and-pin") << rowsOf(keys->shortcutShotAndPinList());
    QTest::newRow("pin") << QStringLiteral("pin") << rowsOf(keys->shortcutPinList());
    QTest::newRow("picture pin") << QStringLiteral("picture-pin") << rowsOf(keys->shortcutClsPinList(QStringLiteral("Image")));
    QTest::newRow("text pin") << QStringLiteral("text-pin") << rowsOf(keys->shortcutClsPinList(QStringLiteral("Text")));
    QTest::newRow("animated pin") << QStringLiteral("animated-pin")
                                  << rowsOf(keys->shortcutClsPinList(QStringLiteral("DynamicImage")));
    QTest::newRow("window pin") << QStringLiteral("window-pin") << rowsOf(keys->shortcutClsPinList(QStringLiteral("WinRoi")));
    QTest::newRow("long screenshot") << QStringLiteral("long-screenshot") << rowsOf(keys->shortcutLongShotList());
}

void TestReadmeKeys::tableHoldsTheDefaults()
{
    QFETCH(QString, table);
    QFETCH(QVector<Row>, wanted);
    QVERIFY(!wanted.isEmpty());
    const QMap<QString, QVector<Row>> tables = readmeTables();
    const bool same = tables.value(table) == wanted;
    // The whole table as it should be: longer than a failure message holds.
    if (!same)
        std::fprintf(stderr, "<!-- keys: %s -->\n%s\n", qPrintable(table), qPrintable(markdown(wanted)));
    QVERIFY2(tables.contains(table), qPrintable(QStringLiteral("README.md has no \"<!-- keys: %1 -->\" table").arg(table)));
    QVERIFY2(same, qPrintable(QStringLiteral("README.md's \"%1\" table differs from the defaults (printed above)").arg(table)));
}

QTEST_MAIN(TestReadmeKeys)
#include "test_readmekeys.moc"
