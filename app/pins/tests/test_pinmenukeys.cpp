// The keys a pin's context menu shows beside its entries, for every pin
// kind: each shown key, pressed on that pin, runs the built-in shortcut of
// that entry (the pin class's rows before the common ones), or the entry
// shows no key.
#include "builtinshortcutmanage.h"
#include "pinhooks.h"
#include "pintesthome.h"
#include "pinwindowmenu.h"
#include "pinwindowpixmap.h"
#include "zorsettings.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace {

// Entries whose text is not the name of the shortcut they run.
const QMap<QString, QString> kShortcutOfEntry = {
    {QStringLiteral("Copy All Text"), QStringLiteral("Detect Text And Copy")},
    {QStringLiteral("Formula Recognition"), QStringLiteral("LaTeX Recognition")},
    {QStringLiteral("Destory Pin"), QStringLiteral("Destory")},
    {QStringLiteral("Destroy"), QStringLiteral("Destory")},
    {QStringLiteral("Mark"), QStringLiteral("Show Mark Bar")},
    {QStringLiteral("Form recognition"), QStringLiteral("Forms Recognition")},
    {QStringLiteral("Copy Image"), QStringLiteral("Copy")},
    {QStringLiteral("Save Image"), QStringLiteral("Save To File")},
    {QStringLiteral("Window Shade"), QStringLiteral("Window Shodow")},
    {QStringLiteral("Window on top"), QStringLiteral("Stays On Top")},
    {QStringLiteral("Thumbnail Mode"), QStringLiteral("Thumbnail")},
    {QStringLiteral("Move to new group"), QStringLiteral("Move to New Group")},
};

// Whether the entry's text names that shortcut: the same words, or the
// words the shortcut's name ends with inside a sub-menu ("Increased by
// 10%" in "Opacity" for "Opacity Increased by 10%").
bool entryRuns(const QString &entry, const QString &shortcutName)
{
    const QString text = QString(entry).remove(QLatin1Char('&'));
    if (kShortcutOfEntry.value(text) == shortcutName)
        return true;
    return text.compare(shortcutName, Qt::CaseInsensitive) == 0
           || shortcutName.endsWith(QLatin1Char(' ') + text, Qt::CaseInsensitive);
}

void collectShownKeys(QMenu *menu, QList<QAction *> &shown)
{
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collectShownKeys(action->menu(), shown);
        else if (!action->shortcut().isEmpty())
            shown << action;
    }
}

} // namespace

class TestPinMenuKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_home = makePinTestHome();
    QTemporaryDir m_files;

private Q_SLOTS:
    void init();
    void cleanup();
    void everyShownKeyRunsItsEntry_data();
    void everyShownKeyRunsItsEntry();
};

void TestPinMenuKeys::init()
{
    gSet.pinPosition = 2;
    gSet.pinSupportedType = 31;
    gSet.pinMaxHistoryCount = 100;
    gSet.pinShowMenuShortcut = true;
    // The program's own hook.
    pinHooks().builtInKeySequence = [](int id, const QString &className, QObject *pin) {
        return BuiltInShortcutManage::instance()->keyInPinContext(id, className, pin);
    };
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinMenuKeys::cleanup()
{
    PinWindowMenu::setMenuRunnerForTests({});
    pinHooks().builtInKeySequence = nullptr;
    clearPinTestStore();
}

void TestPinMenuKeys::everyShownKeyRunsItsEntry_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("image") << "Image";
    QTest::newRow("animated image") << "DynamicImage";
    QTest::newRow("colour") << "Color";
    QTest::newRow("text") << "Text";
    QTest::newRow("formula") << "Latex";
    QTest::newRow("files") << "File";
}

void TestPinMenuKeys::everyShownKeyRunsItsEntry()
{
    QFETCH(QString, kind);
    QMimeData mime;
    if (kind == QLatin1String("Image")) {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        mime.setImageData(image);
    } else if (kind == QLatin1String("DynamicImage")) {
        mime.setUrls({QUrl::fromLocalFile(QStringLiteral(ZOR_PIN_TEST_DATA "/three-frames.gif"))});
    } else if (kind == QLatin1String("Color")) {
        mime.setText(QStringLiteral("#3388ff"));
    } else if (kind == QLatin1String("Text")) {
        mime.setText(QStringLiteral("plain words"));
    } else if (kind == QLatin1String("Latex")) {
        mime.setText(QStringLiteral("\\frac{a}{b}"));
    } else {
        QList<QUrl> urls;
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
            QFile file(m_files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
            urls << QUrl::fromLocalFile(file.fileName());
        }
        mime.setUrls(urls);
    }
    auto *pin = qobject_cast<PinWindowMenu *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(pin);
    QCOMPARE(pin->pinType(), kind);
    pin->show();
    if (auto *picture = qobject_cast<PinWindowPixmap *>(pin)) {
        // A recognised line, so that the text entries are in the menu too.
        ZorOcr::TextLine line;
        line.text = QStringLiteral("word");
        line.box = ZorOcr::TextBox({QPointF(10, 10), QPointF(90, 10), QPointF(90, 40), QPointF(10, 40)});
        ZorOcr::TextBlock block;
        block.textLines = {line};
        block.box = line.box;
        ZorOcr::TextBlockList result;
        result.lang = QStringLiteral("en-us");
        result.blocks = {block};
        picture->setOcrResult(result);
    }

    // The entries live as long as the menu: they are read while it runs.
    int opened = 0;
    QStringList problems;
    QMap<QString, QString> keys;
    PinWindowMenu::setMenuRunnerForTests([&](QMenu *menu, const QPoint &) -> QAction * {
        ++opened;
        QList<QAction *> keyed;
        collectShownKeys(menu, keyed);
        BuiltInShortcutManage *table = BuiltInShortcutManage::instance();
        for (QAction *action : qAsConst(keyed)) {
            const QKeySequence key = action->shortcut();
            keys.insert(action->text(), key.toString());
            BuiltInShortcutItem *runs = table->findPinShortcutItem(pin, key, true);
            if (!runs)
                runs = table->findPinShortcutItem(pin, key, false);
            if (!runs)
                problems << QStringLiteral("\"%1\" shows %2, which runs nothing").arg(action->text(), key.toString());
            else if (!entryRuns(action->text(), runs->name))
                problems << QStringLiteral("\"%1\" shows %2, which runs \"%3\"")
                                .arg(action->text(), key.toString(), runs->name);
        }
        return nullptr;
    });
    const QPoint at = pin->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, pin->mapToGlobal(at));
    QCoreApplication::sendEvent(pin, &event);
    QCOMPARE(opened, 1);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(!keys.isEmpty());
    if (kind == QLatin1String("Image")) {
        QCOMPARE(keys.value(QStringLiteral("Rotate to the Right")), QStringLiteral("1"));
        QCOMPARE(keys.value(QStringLiteral("Reset All Processing")), QStringLiteral("0"));
        QCOMPARE(keys.value(QStringLiteral("QR Code Recognition")), QStringLiteral("Shift+D"));
        QCOMPARE(keys.value(QStringLiteral("Text Selectable")), QStringLiteral("E"));
    }
}

QTEST_MAIN(TestPinMenuKeys)
#include "test_pinmenukeys.moc"
