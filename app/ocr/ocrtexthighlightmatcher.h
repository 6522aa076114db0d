#pragma once

// Finds the recognised characters on the image behind a text selected in the
// text recognition window's text pane. The pane does not show the engine's
// characters one to one (lines are joined by the layout, spaces may be
// removed, symbols converted, the text edited), so the matcher rebuilds each
// block's text by the same joining rules while remembering where each of its
// characters came from, and searches the selection in it.

#include <zorocrtypes.h>

#include <QList>
#include <QString>

class OcrTextHighlightMatcher
{
public:
    // Tabs, spaces and the other horizontal white space (U+0085, U+00A0 and
    // every other white space at or above U+0080, U+2028 and U+2029 among
    // them) removed; line feeds and carriage returns kept.
    static bool isHorizontalSpace(QChar c);
    static QString removeHorizontalSpaces(const QString &text);

    void clear() { m_records.clear(); }
    // characterIndex: the character's entry in the image view's selection
    // data, -1 when it has none.
    void addCharacter(QChar character, int characterIndex, int lineIndex, int blockIndex);
    // The image characters of every occurrence of the selected text, in the
    // order first found; occurrences never span two blocks.
    QList<int> match(const QString &selected, ZorOcr::LayoutType layout, bool removeSpaces) const;

private:
    struct Record
    {
        QChar character;
        int characterIndex;
        int lineIndex;
        int blockIndex;
    };

    QList<Record> m_records;
};
