// Rich text that reaches a text annotation or the text beside a serial
// number from another program, pasted or dropped: the item takes its plain
// text, and the text document never reads the HTML, however deeply nested.

#include "annotationcanvas.h"
#include "edititemtext.h"
#include "embeddedtext.h"
#include "marktextconfig.h"
#include "zorlocalstorage.h"
#include "zorsettings.h"

#include "zorcalltime.h"

#include <QClipboard>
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

private:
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
    QGraphicsTextItem *text = nullptr;
    if (serial) {
        text = new EmbeddedText;
        canvas.scene->addItem(text);
        text->setPos(100, 100);
    } else {
        canvas.session->onEditBtnSelected(QStringLiteral("Text"));
        text = dynamic_cast<EditItemText *>(canvas.session->createNewEditItem(QPointF(100, 100)));
    }
    QVERIFY(text);
    text->setFocus();
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<div>").repeated(depth) + QStringLiteral("<b>x</b>")
                  + QStringLiteral("</div>").repeated(depth));
    mime->setText(QStringLiteral("x"));
    ZorCallTime clock;
    if (dropped) {
        const QPointF at = text->mapToScene(text->boundingRect().center());
        for (QEvent::Type type : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDragMove,
                                  QEvent::GraphicsSceneDrop}) {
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
    } else {
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(&canvas.view, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(text->toPlainText(), QStringLiteral("x"));
    QTextCursor inserted(text->document());
    inserted.setPosition(1);
    QVERIFY2(inserted.charFormat().fontWeight() == QFont::Normal, "the HTML was read");
    // Reading the HTML would take the processor for seconds; a busy machine
    // lengthens only the wait for it.
    const ZorCallTime::Spent spent = clock.spent();
    QVERIFY2(spent.workMs < 5000, qPrintable(spent.text()));
}

QTEST_MAIN(TestEditItemTextInput)
#include "test_edititemtextinput.moc"
