#pragma once

// Worksheet parts in the exact shape this program's writer gives them, read
// without a general XML tokenizer: undo snapshots of large tables reload
// such a part whole, and tokenizing it dominated the reload. Anything the
// writer would not have written is left to the general reader.

#include <QByteArray>

struct ZorTableRecSheetContent;

enum class ZorTableRecOwnSheetResult {
    Read,
    NotOwnShape, // the content is unspecified; read the part with the general reader
    TooLarge,
};

ZorTableRecOwnSheetResult zorTableRecReadOwnWorksheet(const QByteArray &bytes, ZorTableRecSheetContent *sheet);
