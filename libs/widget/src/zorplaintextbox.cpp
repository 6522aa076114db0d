#include "zorplaintextbox.h"

#include <zorrichtextbudget.h>

#include <QMimeData>

ZorPlainTextBox::ZorPlainTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

bool ZorPlainTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void ZorPlainTextBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    textCursor().insertText(ZorRichTextBudget::withFewMarks(source->text()));
    ensureCursorVisible();
}
