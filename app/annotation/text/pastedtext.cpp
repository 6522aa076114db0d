#include "pastedtext.h"

#include "zorrichtextbudget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMenu>

namespace PastedText {

bool paste(QTextCursor cursor, QKeyEvent *event)
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!event->matches(QKeySequence::Paste) || !mime || (!mime->hasHtml() && !mime->hasText()))
        return false;
    cursor.insertText(ZorRichTextBudget::withFewMarks(mime->text()));
    event->accept();
    return true;
}

void takeMenuPaste(QGraphicsTextItem *item)
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *paste = menu ? menu->findChild<QAction *>(QStringLiteral("edit-paste")) : nullptr;
    if (!paste)
        return;
    // The item's text control, the one child that reads rich text, is what
    // the action pastes through; the menu's own handling of it stays.
    for (QObject *child : item->children()) {
        if (child->metaObject()->indexOfProperty("acceptRichText") >= 0)
            QObject::disconnect(paste, nullptr, child, nullptr);
    }
    QObject::connect(paste, &QAction::triggered, item, [item] {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        if (mime && (mime->hasHtml() || mime->hasText()))
            item->textCursor().insertText(ZorRichTextBudget::withFewMarks(mime->text()));
    });
}

AsPasted::AsPasted(QGraphicsSceneDragDropEvent *event)
    : m_event(event)
    , m_given(event->mimeData())
{
    if (!m_given || (!m_given->hasHtml() && !m_given->hasText()))
        return;
    m_plain.setText(ZorRichTextBudget::withFewMarks(m_given->text()));
    event->setMimeData(&m_plain);
}

AsPasted::~AsPasted()
{
    m_event->setMimeData(m_given);
}

} // namespace PastedText
