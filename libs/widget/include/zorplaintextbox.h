#pragma once

// A text box of plain text that takes what is pasted or dropped on it (the
// paste key, its menu's Paste, a middle click's selection, a drop) as plain
// text with at most the rich-text budget's marks on each character
// (ZorRichTextBudget::withFewMarks): Qt's layout shapes a character and its
// marks as one piece, in time that grows faster than their number, so
// another program's 200,000 marks on a letter would hold the GUI thread for
// seconds. What the user pastes is then what he sees, edits and copies.
//
// ZorPlainTextLinesBox is the same for a QPlainTextEdit, by the same
// insertion.
//
// Callers: the recognised text's editor (OcrConfirmedDialog) and the
// translation dialog's text boxes (ZorPlainTextBox); the watermark's text
// box (WatermarkInputDialog), an action's script box (EditActionDialog) and
// the formula window's LaTeX editor (ZorFormulaRecDialog)
// (ZorPlainTextLinesBox).

#include "zorwidget_export.h"

#include <QPlainTextEdit>
#include <QTextEdit>

class ZORWIDGET_EXPORT ZorPlainTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit ZorPlainTextBox(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

class ZORWIDGET_EXPORT ZorPlainTextLinesBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ZorPlainTextLinesBox(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
