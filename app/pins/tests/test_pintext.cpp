// The text pin and its text item on the offscreen platform: colours taken
// from the HTML, wrapping, selection routing between the text and the pin,
// the Copy key, the menu part, ignoring the format, the translation target,
// and rich text over the layout budget on every road to the pin.
#include "pindatabase.h"
#include "pingraphicstextitem.h"
#include "pingraphicview.h"
#include "pintesthome.h"
#include "pinwindowmanager.h"
#include "pinwindowtext.h"
#include "zorcalltime.h"
#include "zorhostilerichtext.h"
#include "zorrichtextbudget.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// A move with the left button held, as the pointer makes it.
void dragTo(QWidget *widget, const QPoint &pos)
{
    const QPointF global = widget->mapToGlobal(pos);
    QMouseEvent move(QEvent::MouseMove, pos, pos, global, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
}

} // namespace

class TestPinText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void colorsFromHtml_data();
    void colorsFromHtml();
    void styleColor_data();
    void styleColor();
    void widthAndPadding();
    void preformattedWraps();
    void blankPressGoesToThePin();
    void copyKeyWithoutSelectionCopiesAll();
    void copySelectedFromMenu();
    void ignoreFormat();
    void htmlOnlyShowsItsText();
    void deepRichTextOnEveryRoad_data();
    void deepRichTextOnEveryRoad();
    void longWordOnEveryRoad_data();
    void longWordOnEveryRoad();
    void marksOnEveryRoad_data();
    void marksOnEveryRoad();
    void translationTargetFollowsTheSetting_data();
    void translationTargetFollowsTheSetting();
    void restoredTranslationModeWithoutResult();
    void dialogDefaultTargetBecomesTheSetting();

private:
    PinWindowText *pin(const QString &html, const QString &text);
    PinWindowText *pinOnRoad(const QString &road, const QString &html, const QString &text);
};

void TestPinText::initTestCase()
{
    initQVariantUtils();
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
}

void TestPinText::init()
{
    gSet.pinPosition = 2;
    gSet.pinSupportedType = 31;
    gSet.pinActionOnRepeatPin = 3;
    gSet.pinTextDisplayHtmlStyle = true;
    gSet.pinTextAdptiveDPI = false;
    gSet.pinTextMaxTextWidth = 800;
    gSet.pinTextHtmlMaxWidth = 800;
    gSet.pinTextMaxTextPadding = 6;
    gSet.pinDefalutTextSelectable = true;
    gSet.pinTextColor = QColor();
    gSet.pinTextBackgroudColor = QColor();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    gSet.pinTextFont = font;
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
}

void TestPinText::cleanup()
{
    PinWindowRoute::release();
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

PinWindowText *TestPinText::pin(const QString &html, const QString &text)
{
    QMimeData mime;
    if (!html.isEmpty())
        mime.setHtml(html);
    if (!text.isEmpty())
        mime.setText(text);
    return qobject_cast<PinWindowText *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
}

void TestPinText::colorsFromHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    const QColor lightText(Qt::black);
    const QColor lightBackground(Qt::white);
    QTest::newRow("div")
        << "<div style=\"color: #ffffff; background-color: rgb(30, 30, 30);\">code</div>" << QColor(Qt::white)
        << QColor(30, 30, 30);
    QTest::newRow("pre") << "<pre style=\"color:#333;\">x</pre>" << QColor(0x33, 0x33, 0x33) << lightBackground;
    QTest::newRow("span, eight digits")
        << "<span style=\"background-color: #11223380;\">x</span>" << lightText << QColor(0x11, 0x22, 0x33, 0x80);
    QTest::newRow("p: its style is not used, the whole html is searched")
        << "<p style=\"color: #ff0000;\">a<b style=\"font-size: 3px;color: #00ff00;\">b</b></p>" << QColor(0, 255, 0)
        << lightBackground;
    QTest::newRow("declaration without its semicolon") << "<div style=\"color: #ff0000\">x</div>" << lightText
                                                       << lightBackground;
    QTest::newRow("quote entity ends the declaration")
        << "<span style=\"font-family:&quot;Mono&quot;;color:#0000ff;\">x</span>" << QColor(0, 0, 255)
        << lightBackground;
    QTest::newRow("colour not taken from background-color")
        << "<div style=\"background-color: #123456;\">x</div>" << lightText << QColor(0x12, 0x34, 0x56);
}

void TestPinText::colorsFromHtml()
{
    QFETCH(QString, html);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    ZorStyleTheme::instance()->themeMode = ZorStyleTheme::Light;
    PinWindowText *textPin = pin(html, QStringLiteral("x"));
    QVERIFY(textPin);
    QCOMPARE(textPin->textItem()->defaultTextColor().rgba(), text.rgba());
    QCOMPARE(textPin->textItem()->backgroundColor().rgba(), background.rgba());
}

void TestPinText::styleColor_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("color");
    QTest::newRow("#333 is grey") << "#333" << QColor(0x33, 0x33, 0x33);
    QTest::newRow("#ff8000") << " #ff8000" << QColor(0xff, 0x80, 0x00);
    QTest::newRow("#rrggbbaa") << "#ff800080" << QColor(0xff, 0x80, 0x00, 0x80);
    QTest::newRow("rgb") << "rgb(1, 2, 3)" << QColor(1, 2, 3);
    QTest::newRow("name") << "White" << QColor(Qt::white);
    QTest::newRow("nonsense") << "inherit" << QColor();
}

void TestPinText::styleColor()
{
    QFETCH(QString, value);
    QFETCH(QColor, color);
    const QColor parsed = parseStyleColor(value);
    QCOMPARE(parsed.isValid(), color.isValid());
    if (color.isValid())
        QCOMPARE(parsed.rgba(), color.rgba());
}

void TestPinText::widthAndPadding()
{
    PinWindowText *narrow = pin(QString(), QStringLiteral("short"));
    QVERIFY(narrow);
    const double natural = narrow->textItem()->document()->size().width();
    QVERIFY(natural < 800);
    QCOMPARE(narrow->textItem()->pos(), QPointF(6, 6));
    QCOMPARE(narrow->getContentRect().width(), qRound(natural + 12));
    PinWindowText *wide = pin(QString(), QString(400, QLatin1Char('w')).replace(QLatin1String("ww"), QLatin1String("w ")));
    QVERIFY(wide);
    QCOMPARE(wide->textItem()->textWidth(), 800.0);
    QVERIFY(wide->textItem()->document()->size().height() > narrow->textItem()->document()->size().height());
}

void TestPinText::preformattedWraps()
{
    PinWindowText *textPin = pin(QStringLiteral("<pre>") + QString(300, QLatin1Char('a')) + QStringLiteral(" ")
                                     + QString(300, QLatin1Char('b')) + QStringLiteral("</pre>"),
                                 QStringLiteral("x"));
    QVERIFY(textPin);
    QCOMPARE(textPin->textItem()->textWidth(), 800.0);
    for (QTextBlock block = textPin->textItem()->document()->begin(); block.isValid(); block = block.next())
        QVERIFY(!block.blockFormat().nonBreakableLines());
}

void TestPinText::blankPressGoesToThePin()
{
    PinWindowText *textPin = pin(QStringLiteral("<p>first</p><p>&nbsp;</p><p>&nbsp;</p><p>third</p>"), QString());
    QVERIFY(textPin);
    textPin->show();
    QVERIFY(QTest::qWaitForWindowExposed(textPin));
    PinGraphicsTextItem *item = textPin->textItem();
    QVERIFY(textPin->isSelectMode());
    const QRectF firstLine = item->document()->documentLayout()->blockBoundingRect(item->document()->begin());
    const QPointF onText = firstLine.topLeft() + QPointF(8, firstLine.height() / 2);
    const QPointF onBlank = QPointF(item->boundingRect().width() - 4, firstLine.bottom() + firstLine.height() * 1.5);
    QVERIFY(!item->isHitSpace(onText));
    QVERIFY(item->isHitSpace(onBlank));
    QWidget *viewport = textPin->view()->viewport();
    auto toViewport = [&](const QPointF &itemPoint) {
        return textPin->view()->mapFromScene(item->mapToScene(itemPoint));
    };
    // A drag over the text selects it.
    QTest::mousePress(viewport, Qt::LeftButton, {}, toViewport(onText));
    QVERIFY(item->isPressed());
    dragTo(viewport, toViewport(onText + QPointF(30, 0)));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, toViewport(onText + QPointF(30, 0)));
    QVERIFY(item->textCursor().hasSelection());
    // A drag from a blank line moves the pin and clears the selection.
    const QPoint before = textPin->pos();
    QTest::mousePress(viewport, Qt::LeftButton, {}, toViewport(onBlank));
    QVERIFY(!item->textCursor().hasSelection());
    dragTo(viewport, toViewport(onBlank) + QPoint(40, 30));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, toViewport(onBlank) + QPoint(40, 30));
    QCOMPARE(textPin->pos(), before + QPoint(40, 30));
}

void TestPinText::copyKeyWithoutSelectionCopiesAll()
{
    PinWindowText *plain = pin(QString(), QStringLiteral("all of it"));
    QVERIFY(plain);
    plain->textItem()->copyForCopyKey();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("all of it"));
    QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
    // With a selection, only the selection; HTML pins copy HTML too.
    PinWindowText *html = pin(QStringLiteral("<b>bold</b> rest"), QStringLiteral("bold rest"));
    QTextCursor cursor = html->textItem()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    html->textItem()->setTextCursor(cursor);
    html->textItem()->copyForCopyKey();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("bold"));
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(QLatin1String("bold")));
}

void TestPinText::copySelectedFromMenu()
{
    PinWindowText *textPin = pin(QString(), QStringLiteral("one two"));
    QMenu menu;
    menu.addAction(QStringLiteral("common"));
    textPin->addTypeSpMenu(nullptr, &menu);
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->text();
    // No selection and no HTML: neither "Copy Selected Text" nor "Ignore Format".
    QCOMPARE(texts, (QStringList{QStringLiteral("Text Selectable"), QStringLiteral("Translate"),
                                 QStringLiteral("common"), QString()}));
    QVERIFY(textPin->selectAllText());
    QMenu second;
    second.addAction(QStringLiteral("common"));
    textPin->addTypeSpMenu(nullptr, &second);
    QCOMPARE(second.actions().first()->text(), QStringLiteral("Copy Selected Text"));
    second.actions().first()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one two"));
}

void TestPinText::ignoreFormat()
{
    PinWindowText *plain = pin(QString(), QStringLiteral("plain"));
    plain->setIgnoreFormat(true);
    QVERIFY(!plain->isIgnoreFormat());
    QVERIFY(!plain->windowData().contains(QString::fromLatin1(PinWindowText::kIgnoreFormat)));
    PinWindowText *html = pin(QStringLiteral("<b>bold</b>"), QStringLiteral("bold"));
    QVERIFY(html->textItem()->isHtmlMode());
    html->setIgnoreFormat(true);
    QVERIFY(!html->textItem()->isHtmlMode());
    QCOMPARE(html->textItem()->toPlainText(), QStringLiteral("bold"));
    gSet.pinTextDisplayHtmlStyle = false;
    PinWindowText *noChoice = pin(QStringLiteral("<i>x</i>"), QStringLiteral("x"));
    QVERIFY(noChoice->actionIgnoreFormat()->isChecked());
}

void TestPinText::htmlOnlyShowsItsText()
{
    PinWindowText *textPin = pin(QStringLiteral("<h1>Title</h1>"), QString());
    QVERIFY(textPin);
    QVERIFY(!textPin->windowData().contains(QStringLiteral("MimeText")));
    textPin->setIgnoreFormat(true);
    QCOMPARE(textPin->textItem()->toPlainText(), QStringLiteral("Title"));
}

namespace {

QString nestedHtml(int depth)
{
    return QStringLiteral("<div>").repeated(depth) + QLatin1Char('x') + QStringLiteral("</div>").repeated(depth);
}

const QStringList &roads()
{
    static const QStringList roads{QStringLiteral("pinned, HTML only"), QStringLiteral("pinned with its text"),
                                   QStringLiteral("format shown again"), QStringLiteral("restored at start"),
                                   QStringLiteral("translation shown")};
    return roads;
}

// The longest run of the shown text with no place to wrap.
int longestUnbrokenRun(const QTextDocument *document)
{
    int longest = 0;
    int run = 0;
    for (const QChar c : document->toRawText()) {
        const bool breaks = c.isSpace() || c == QLatin1Char('-') || c.unicode() == 0x200B || c.unicode() >= 0x2E80;
        run = breaks ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

// A text pin reached by one of the roads rich text takes to a pin.
PinWindowText *TestPinText::pinOnRoad(const QString &road, const QString &html, const QString &text)
{
    if (road == QLatin1String("pinned, HTML only"))
        return pin(html, QString());
    if (road == QLatin1String("pinned with its text"))
        return pin(html, text);
    if (road == QLatin1String("format shown again")) {
        PinWindowText *textPin = pin(html, text);
        textPin->setIgnoreFormat(true);
        textPin->setIgnoreFormat(false);
        return textPin;
    }
    if (road == QLatin1String("translation shown")) {
        PinWindowText *textPin = pin(QString(), QStringLiteral("y"));
        textPin->windowData().setString(QString::fromLatin1(PinWindowText::kTranslatedHtml), html);
        textPin->windowData().setString(QString::fromLatin1(PinWindowText::kTranslatedText), QString());
        textPin->setTextDisplayMode(PinWindowText::Translated);
        return textPin;
    }
    // As a store written before the budget keeps it: the HTML alone.
    PinWindowText *stored = pin(QStringLiteral("<b>y</b>"), QString());
    stored->windowData().setString(QStringLiteral("MimeHtml"), html);
    PinWindowRoute::release();
    PinDataQuery::release();
    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    manager->initPinWindow();
    if (manager->pinWindows().size() != 1)
        return nullptr;
    return qobject_cast<PinWindowText *>(manager->pinWindows().first());
}

void TestPinText::deepRichTextOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("laidOut");
    for (const QString &road : roads()) {
        const QByteArray name = road.toUtf8();
        QTest::newRow((name + ", at the budget").constData()) << road << ZorRichTextBudget::kMaxDepth << true;
        QTest::newRow((name + ", one over").constData()) << road << ZorRichTextBudget::kMaxDepth + 1 << false;
        QTest::newRow((name + ", 30,000 deep").constData()) << road << 30000 << false;
    }
}

// Rich text over the budget shows as its text, however it reaches the pin,
// without the document ever reading it; within the budget it shows as HTML.
void TestPinText::deepRichTextOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(int, depth);
    QFETCH(bool, laidOut);
    ZorCallTime clock;
    PinWindowText *textPin = pinOnRoad(road, nestedHtml(depth), QStringLiteral("x"));
    QVERIFY(textPin);
    QCOMPARE(textPin->textItem()->isHtmlMode(), laidOut);
    QCOMPARE(textPin->textItem()->toPlainText(), QStringLiteral("x"));
    // Reading the HTML would take the processor for seconds; a busy machine
    // lengthens only the wait for it.
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.workMs < 5000, qPrintable(spent.text()));
}

void TestPinText::longWordOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("laidOut");
    for (const QString &road : roads()) {
        const QByteArray name = road.toUtf8();
        QTest::newRow((name + ", a word at the run budget").constData())
            << road << ZorRichTextBudget::kMaxUnbrokenRun << true;
        QTest::newRow((name + ", one over").constData()) << road << ZorRichTextBudget::kMaxUnbrokenRun + 1 << false;
        QTest::newRow((name + ", a word of 100,000 characters").constData()) << road << 100000 << false;
        QTest::newRow((name + ", a word of 256K characters").constData())
            << road << ZorRichTextBudget::kMaxCharacters << false;
    }
}

// A word too long to wrap in time is kept from rich-text layout on every
// road, and the plain text laid out instead has places to wrap; what the
// user copies is the word itself, whole or in part.
void TestPinText::longWordOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(int, length);
    QFETCH(bool, laidOut);
    QString word;
    for (int i = 0; i < length; ++i)
        word += QLatin1Char('a' + i % 26);
    // The user pins it when asked about its length.
    PinWindowText::setLongTextConfirmForTests([](int, bool *) { return true; });
    const auto unhook = qScopeGuard([] { PinWindowText::setLongTextConfirmForTests({}); });
    PinWindowText *textPin = pinOnRoad(road, QStringLiteral("<b>%1</b>").arg(word), word);
    QVERIFY(textPin);
    PinGraphicsTextItem *item = textPin->textItem();
    QCOMPARE(item->isHtmlMode(), laidOut);
    const int run = longestUnbrokenRun(item->document());
    QVERIFY2(run <= ZorRichTextBudget::kMaxUnbrokenRun, qPrintable(QStringLiteral("a run of %1 laid out").arg(run)));

    item->copyForCopyKey();
    QCOMPARE(QApplication::clipboard()->text(), word);
    // From past the first place to wrap to the end.
    QTextCursor cursor = item->textCursor();
    cursor.setPosition(300);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    item->setTextCursor(cursor);
    item->copySelection(false);
    const int skipped = laidOut ? 300 : 299;
    QCOMPARE(QApplication::clipboard()->text(), word.mid(skipped));
}

void TestPinText::marksOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("text");
    for (const ZorHostileRichText &value : zorHostileRichTexts()) {
        if (value.kind != ZorHostileRichText::Plain)
            continue;
        for (const QString &road : roads())
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(value.name), road))) << road << value.text;
    }
}

// Text of characters carrying thousands of marks, or of marks on nothing,
// shows at once however it reaches the pin, each character with at most the
// budget's marks; what the user copies is the text as it came, every mark
// in it, whole or from its second character on.
void TestPinText::marksOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(QString, text);
    PinWindowText::setLongTextConfirmForTests([](int, bool *) { return true; });
    const auto unhook = qScopeGuard([] { PinWindowText::setLongTextConfirmForTests({}); });
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    ZorHostileTextShowing showing;
    PinWindowText *textPin = pinOnRoad(road, QStringLiteral("<p>%1</p>").arg(html), text);
    QVERIFY(textPin);
    textPin->grab();
    const QString fault = showing.fault(QStringLiteral("the pin of %1 characters").arg(text.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    PinGraphicsTextItem *item = textPin->textItem();
    const QString shown = item->document()->toPlainText();
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, shown);
    for (int start = 0, end = clusters.toNextBoundary(); end > start; start = end, end = clusters.toNextBoundary()) {
        if (shown.midRef(start, end - start).toUcs4().size() > 1 + ZorRichTextBudget::kMaxMarksPerCharacter)
            QFAIL(qPrintable(QStringLiteral("a character with %1 code points shown at %2").arg(end - start).arg(start)));
    }
    // What the pin holds as its text: the text itself, or the HTML's (whose
    // last line break ends no line).
    const QString kept = item->plainTextSource().isEmpty() ? text : item->plainTextSource();
    QVERIFY2(kept == text || kept + QLatin1Char('\n') == text, qPrintable(QString::number(kept.size())));
    item->copyForCopyKey();
    QCOMPARE(QApplication::clipboard()->text(), kept);
    QTextCursor cursor = item->textCursor();
    cursor.setPosition(1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    item->setTextCursor(cursor);
    item->copySelection(false);
    QCOMPARE(QApplication::clipboard()->text(), kept.mid(1));
}

void TestPinText::translationTargetFollowsTheSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("target");
    QTest::newRow("follow the program") << "follow_software" << "en-us";
    QTest::newRow("chosen") << "ja-jp" << "ja-jp";
}

void TestPinText::translationTargetFollowsTheSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, target);
    gSet.systemTranslateLanguage = setting;
    QCOMPARE(PinWindowText::translationTarget(), target);
}

void TestPinText::restoredTranslationModeWithoutResult()
{
    PinWindowText *textPin = pin(QString(), QStringLiteral("words"));
    textPin->windowData().setInt(QString::fromLatin1(PinWindowText::kTextDisplayMode), 1);
    textPin->windowData().setString(QString::fromLatin1(PinWindowText::kTranslatedText), QStringLiteral("Wörter"));
    textPin->refreshStyle();
    QCOMPARE(textPin->textItem()->toPlainText(), QStringLiteral("Wörter"));
    auto *second = pin(QString(), QStringLiteral("other"));
    second->windowData().setInt(QString::fromLatin1(PinWindowText::kTextDisplayMode), 1);
    PinWindowRoute::release();
    PinDataQuery::release();

    auto *manager = new PinWindowManager;
    PinWindowRoute::registerInstance(manager);
    manager->initPinWindow();
    QCOMPARE(manager->pinWindows().size(), 2);
    for (PinWindow *restored : manager->pinWindows()) {
        auto *text = qobject_cast<PinWindowText *>(restored);
        QVERIFY(text);
        if (text->mimeText() == QLatin1String("words")) {
            QCOMPARE(text->textItem()->toPlainText(), QStringLiteral("Wörter"));
        } else {
            QVERIFY(!text->isTranslateState());
            QCOMPARE(text->textItem()->toPlainText(), QStringLiteral("other"));
        }
    }
}

// The translation window a text pin opens hands a default target language
// picked in its settings menu to the program's setting.
void TestPinText::dialogDefaultTargetBecomesTheSetting()
{
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    gSet.systemTranslationMode = 1;
    gSet.systemTranslateLanguage = QStringLiteral("de-de");
    PinWindowText *textPin = pin(QString(), QStringLiteral("words"));
    QVERIFY(textPin);
    textPin->translate(true);
    ZorTranslateDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<ZorTranslateDialog *>(top))
            dialog = window;
    }
    QVERIFY(dialog);
    QCOMPARE(dialog->targetLanguage(), QStringLiteral("de-de"));
    QMenu *defaults = nullptr;
    for (QMenu *menu : dialog->findChildren<QMenu *>()) {
        if (menu->title() == QLatin1String("Default target language"))
            defaults = menu;
    }
    QVERIFY(defaults);
    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    QVERIFY(target);
    const int japanese = target->findData(QStringLiteral("ja-jp"));
    QAction *pick = nullptr;
    for (QAction *action : defaults->actions()) {
        if (action->data().toInt() == japanese)
            pick = action;
    }
    QVERIFY(pick);
    pick->trigger();
    QCOMPARE(gSet.systemTranslateLanguage, QStringLiteral("ja-jp"));
    delete dialog;
}

PIN_TEST_MAIN(TestPinText)
#include "test_pintext.moc"
