#pragma once

// What outside rich text may be laid out. Qt's HTML reader works on the GUI
// thread in time that grows with the text's length times its nesting depth
// (30,000 nested elements hold it for many seconds, 100,000 for good), so
// HTML that came from outside the program (the clipboard, a drop, a stored
// pin, a translation service) is measured here first, by one linear pass
// that builds no document, and text over the budget is shown as its plain
// text, taken by a linear pass too.
//
// Invariant: HTML from outside reaches QTextDocument::setHtml,
// QTextDocumentFragment::fromHtml or a rich-text label only when
// fitsLayout() said yes; the measuring and flattening take time linear in
// the text.
//
// Callers: the text pin (PinWindowText::fromQMimeData for what it pins and
// the word to the user; PinGraphicsTextItem::applyContent for every showing:
// new, restored, translated, with or without the format), the HTML image
// link of a drop or a paste (DownloadImageWindow). The text annotation
// (EditItemText) keeps the invariant without it: it takes only the plain
// text of what is pasted or dropped on it. The other editors that take
// pastes take plain text only (setAcceptRichText(false)).

#include <QString>

namespace ZorRichTextBudget {

// Longer HTML is not laid out, however flat.
constexpr int kMaxCharacters = 256 * 1024;
// Elements open inside one another; void elements, the end tags HTML lets
// a writer leave out (a paragraph or list item that the next one closes),
// comments and the contents of scripts and styles do not count.
constexpr int kMaxDepth = 256;

// The nesting depth of `html`, counted up to `stopAbove` + 1 at most.
int depthOf(const QString &html, int stopAbove = kMaxDepth);
// Within both budgets.
bool fitsLayout(const QString &html);
// The text of `html` without its markup: character references decoded,
// runs of white space one space (kept inside <pre>), a line break where a
// block ends, scripts, styles and the title left out.
QString plainText(const QString &html);

} // namespace ZorRichTextBudget
