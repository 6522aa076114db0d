#pragma once

// The roads by which a user puts another program's text into one of the
// program's text boxes: the paste key, the box's own menu's Paste, a middle
// click pasting the selection, and a drop. Each is driven as Qt delivers
// it, into the box's own handling; the rows put the shared mark rows
// through every road, measuring the GUI thread's time.

#include "zorhostilerichtext.h"

#include <zorrichtextbudget.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopedPointer>
#include <QStringList>
#include <QTextEdit>
#include <QtTest>

inline QStringList zorPasteRoads()
{
    return {QStringLiteral("paste key"), QStringLiteral("menu Paste"), QStringLiteral("middle click"),
            QStringLiteral("drop")};
}

// Puts `text` on the clipboard and the selection, then into `edit` (a
// QTextEdit or a QPlainTextEdit) by `road`; false (with the reason in `why`)
// when the road is not there.
template <typename Edit>
bool zorPasteInto(Edit *edit, const QString &road, const QString &text, QString *why)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection())
        clipboard->setText(text, QClipboard::Selection);
    edit->setFocus();
    if (road == QLatin1String("paste key")) {
        QTest::keySequence(edit, QKeySequence::Paste);
    } else if (road == QLatin1String("menu Paste")) {
        QScopedPointer<QMenu> menu(edit->createStandardContextMenu());
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        if (!paste || !paste->isEnabled()) {
            *why = QStringLiteral("the menu has no Paste that can be chosen");
            return false;
        }
        paste->trigger();
    } else if (road == QLatin1String("middle click")) {
        if (!clipboard->supportsSelection()) {
            *why = QStringLiteral("no selection clipboard");
            return false;
        }
        QTest::mouseClick(edit->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    } else {
        QMimeData dropped;
        dropped.setText(text);
        const QPoint at = edit->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &drop);
    }
    return true;
}

// Columns text and road: every plain text of zorHostileRichTexts (marks on a
// letter, on nothing, Zalgo) by every road.
inline void zorAddPastedMarkRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("road");
    for (const ZorHostileRichText &row : zorHostileRichTexts()) {
        if (row.kind != ZorHostileRichText::Plain)
            continue;
        for (const QString &road : zorPasteRoads())
            QTest::addRow("%s, %s", row.name, qPrintable(road)) << row.text << road;
    }
}

struct ZorPastedMarks
{
    QString missing; // the road is not there: why
    QString fault;   // empty when the box took the text within the layout's time, few marks on each character
};

// Pastes `text` into the empty `edit`, named `box` in the figures, by `road`,
// and measures the GUI thread until the box has painted it.
template <typename Edit>
ZorPastedMarks zorPasteMarks(Edit *edit, const QString &road, const QString &text, const QString &box)
{
    ZorPastedMarks result;
    edit->clear();
    ZorHostileTextShowing showing;
    if (!zorPasteInto(edit, road, text, &result.missing))
        return result;
    edit->viewport()->repaint();
    result.fault = showing.fault(QStringLiteral("%1 of %2 characters into %3").arg(road).arg(text.size()).arg(box));
    const QString shown = edit->toPlainText();
    if (result.fault.isEmpty() && shown != ZorRichTextBudget::withFewMarks(text))
        result.fault = QStringLiteral("%1 characters shown of %2").arg(shown.size()).arg(text.size());
    return result;
}
