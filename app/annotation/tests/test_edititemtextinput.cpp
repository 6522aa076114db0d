// Rich text that reaches a text annotation or the text beside a serial
// number from another program, pasted or dropped: the item takes its plain
// text, and the text document never reads the HTML, however deeply nested;
// text of characters carrying thousands of marks comes in with the first few
// marks of each, laid out at once.

#include "annotationcanvas.h"
#include "edititemtext.h"
#include "embeddedtext.h"
#include "marktextconfig.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include "zorcalltime.h"
#include "zorhostilerichtext.h"
#include "zorrichtextbudget.h"

#include <QClipboard>
#include <QMenu>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestEditItemTextInput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void richTextComesInAsText_data();
    void richTextComesInAsText();
    void marksComeInAsFew_data();
    void marksComeInAsFew();
    void menuPasteTakesFewMarks_data();
    void menuPasteTakesFewMarks();

private:
    QGraphicsTextItem *textItem(AnnotationCanvas &canvas, bool serial);
    void bringIn(AnnotationCanvas &canvas, QGraphicsTextItem *text, QMimeData *mime, bool dropped);

    QTemporaryDir mDir;
};

void TestEditItemTextInput::initTestCase()
{
    LocalStorage.init(mDir.filePath(QStringLiteral("local.ini")));
    TrigerGraphicEditManage::initConfig();
    gSet.markTextAutoLineWrap = 0;
    MarkTextConfigApp.setFamily(QStringLiteral("DejaVu Sans"));
}

void TestEditItemTextInput::richTextComesInAsText_data()
{
    QTest::addColumn<bool>("serial"); // else the text annotation
    QTest::addColumn<bool>("dropped"); // else pasted
    QTest::addColumn<int>("depth");
    for (const bool serial : {false, true}) {
        for (const bool dropped : {false, true}) {
            for (const int depth : {1, 30000}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3 deep")
                                             .arg(serial ? "serial number's text" : "text annotation",
                                                  dropped ? "dropped" : "pasted")
                                             .arg(depth)))
                    << serial << dropped << depth;
            }
        }
    }
}

void TestEditItemTextInput::richTextComesInAsText()
{
    QFETCH(bool, serial);
    QFETCH(bool, dropped);
    QFETCH(int, depth);
    AnnotationCanvas canvas;
    QGraphicsTextItem *text = textItem(canvas, serial);
    QVERIFY(text);
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<div>").repeated(depth) + QStringLiteral("<b>x</b>")
                  + QStringLiteral("</div>").repeated(depth));
    mime->setText(QStringLiteral("x"));
    ZorCallTime clock;
    bringIn(canvas, text, mime, dropped);
    QCOMPARE(text->toPlainText(), QStringLiteral("x"));
    QTextCursor inserted(text->document());
    inserted.setPosition(1);
    QVERIFY2(inserted.charFormat().fontWeight() == QFont::Normal, "the HTML was read");
    // Reading the HTML would take the processor for seconds; a busy machine
    // lengthens only the wait for it.
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.workMs < 5000, qPrintable(spent.text()));
}

QGraphicsTextItem *TestEditItemTextInput::textItem(AnnotationCanvas &canvas, bool serial)
{
    QGraphicsTextItem *text = nullptr;
    if (serial) {
        text = new EmbeddedText;
        canvas.scene->addItem(text);
        text->setPos(100, 100);
    } else {
        canvas.session->onEditBtnSelected(QStringLiteral("Text"));
        text = dynamic_cast<EditItemText *>(canvas.session->createNewEditItem(QPointF(100, 100)));
    }
    if (text)
        text->setFocus();
    return text;
}

// Pastes `mime` with the paste key, or drops it on `text`; takes it.
void TestEditItemTextInput::bringIn(AnnotationCanvas &canvas, QGraphicsTextItem *text, QMimeData *mime, bool dropped)
{
    if (!dropped) {
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(&canvas.view, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    const QPointF at = text->mapToScene(text->boundingRect().center());
    for (QEvent::Type type : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDragMove, QEvent::GraphicsSceneDrop}) {
        QGraphicsSceneDragDropEvent event(type);
        event.setMimeData(mime);
        event.setScenePos(at);
        event.setPos(text->mapFromScene(at));
        event.setPossibleActions(Qt::CopyAction);
        event.setProposedAction(Qt::CopyAction);
        event.setDropAction(Qt::CopyAction);
        canvas.scene->sendEvent(text, &event);
    }
    delete mime;
}

void TestEditItemTextInput::marksComeInAsFew_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("text");
    for (const ZorHostileRichText &value : zorHostileRichTexts()) {
        if (value.kind != ZorHostileRichText::Plain || value.text.size() < 20000)
            continue;
        for (const bool serial : {false, true}) {
            for (const bool dropped : {false, true}) {
                for (const bool html : {false, true}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3%4")
                                                 .arg(serial ? "serial number's text" : "text annotation",
                                                      dropped ? "dropped" : "pasted", QLatin1String(value.name),
                                                      html ? QStringLiteral(", with HTML") : QString())))
                        << serial << dropped << html << value.text;
                }
            }
        }
    }
}

void TestEditItemTextInput::marksComeInAsFew()
{
    QFETCH(bool, serial);
    QFETCH(bool, dropped);
    QFETCH(bool, html);
    QFETCH(QString, text);
    AnnotationCanvas canvas;
    QGraphicsTextItem *item = textItem(canvas, serial);
    QVERIFY(item);
    auto *mime = new QMimeData;
    mime->setText(text);
    if (html)
        mime->setHtml(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
    ZorHostileTextShowing showing;
    bringIn(canvas, item, mime, dropped);
    item->boundingRect();
    canvas.view.grab();
    const QString fault = showing.fault(QStringLiteral("the text of %1 characters").arg(text.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(item->toPlainText(), ZorRichTextBudget::withFewMarks(text));
}

// The road the item's own text handling takes: its menu's Paste (the text
// annotation has no menu of its own: a right click ends its editing).
void TestEditItemTextInput::menuPasteTakesFewMarks_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QString>("text");
    for (const ZorHostileRichText &value : zorHostileRichTexts()) {
        if (value.kind != ZorHostileRichText::Plain)
            continue;
        for (const bool serial : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, menu Paste, %2")
                                         .arg(serial ? "serial number's text" : "text annotation",
                                              QLatin1String(value.name))))
                << serial << value.text;
        }
    }
}

void TestEditItemTextInput::menuPasteTakesFewMarks()
{
    QFETCH(bool, serial);
    QFETCH(QString, text);
    AnnotationCanvas canvas;
    QGraphicsTextItem *item = textItem(canvas, serial);
    QVERIFY(item);
    QApplication::clipboard()->setText(text);
    const QPoint at = canvas.view.mapFromScene(item->mapToScene(item->boundingRect().center()));
    bool offered = false;
    ZorHostileTextShowing showing;
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, canvas.view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(canvas.view.viewport(), &menuEvent);
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        if (paste && paste->isEnabled()) {
            offered = true;
            paste->trigger();
        }
        menu->close();
    }
    QVERIFY2(offered || !serial, "the serial number's text has no menu with a Paste");
    item->boundingRect();
    canvas.view.grab();
    const QString fault = showing.fault(QStringLiteral("menu Paste of %1 characters").arg(text.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Without a menu nothing is pasted; its Paste takes few marks.
    const QString taken = item->toPlainText();
    QVERIFY2(offered ? taken == ZorRichTextBudget::withFewMarks(text) : taken.isEmpty(),
             qPrintable(QStringLiteral("%1 characters taken of %2, %3 a menu's Paste")
                                .arg(taken.size())
                                .arg(text.size())
                                .arg(offered ? "with" : "without")));
}

QTEST_MAIN(TestEditItemTextInput)
#include "test_edititemtextinput.moc"
