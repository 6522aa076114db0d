#include "pastedtext.h"

#include "zorrichtextbudget.h"

#include <QClipboard>
#include <QGraphicsSceneDragDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>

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
