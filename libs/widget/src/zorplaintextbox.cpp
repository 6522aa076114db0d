#include "zorplaintextbox.h"

#include <zorrichtextbudget.h>

#include <QMimeData>

namespace {

bool takesText(const QMimeData *source)
{
    return source && source->hasText();
}

// The one insertion of both boxes.
void insertFewMarks(QTextCursor cursor, const QMimeData *source)
{
    if (takesText(source))
        cursor.insertText(ZorRichTextBudget::withFewMarks(source->text()));
}

} // namespace

ZorPlainTextBox::ZorPlainTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

bool ZorPlainTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return takesText(source);
}

void ZorPlainTextBox::insertFromMimeData(const QMimeData *source)
{
    insertFewMarks(textCursor(), source);
    ensureCursorVisible();
}

ZorPlainTextLinesBox::ZorPlainTextLinesBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

bool ZorPlainTextLinesBox::canInsertFromMimeData(const QMimeData *source) const
{
    return takesText(source);
}

void ZorPlainTextLinesBox::insertFromMimeData(const QMimeData *source)
{
    insertFewMarks(textCursor(), source);
    ensureCursorVisible();
}
