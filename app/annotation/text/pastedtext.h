#pragma once

// What another program's text becomes when it is pasted or dropped on a text
// drawn into the picture (the text annotation, the text beside a serial
// number): its plain text, the HTML never read, and each character with at
// most the rich-text budget's marks (ZorRichTextBudget::withFewMarks), so
// layout takes it at once. The text is drawn, never given back.

#include <QMimeData>
#include <QTextCursor>

class QGraphicsSceneDragDropEvent;
class QGraphicsTextItem;
class QKeyEvent;

namespace PastedText {

// Takes the clipboard's text in at `cursor` when `event` is the paste key
// and the clipboard holds text; true when it did (the event is accepted).
bool paste(QTextCursor cursor, QKeyEvent *event);
// The menu `item`'s own text handling has just popped up (the application's
// active popup) pastes as the paste key does: its Paste, which would insert
// the clipboard's text whole, inserts it at the item's cursor instead.
void takeMenuPaste(QGraphicsTextItem *item);
// While it lives, a drop of text gives the item its text as a paste takes
// it in place of what was dropped.
class AsPasted
{
public:
    explicit AsPasted(QGraphicsSceneDragDropEvent *event);
    ~AsPasted();
    AsPasted(const AsPasted &) = delete;
    AsPasted &operator=(const AsPasted &) = delete;

private:
    QGraphicsSceneDragDropEvent *m_event;
    const QMimeData *m_given;
    QMimeData m_plain;
};

} // namespace PastedText
