#pragma once

// What outside rich text may be laid out. Qt's HTML reader works on the GUI
// thread in time that grows with the text's length times its nesting depth
// (30,000 nested elements hold it for many seconds, 100,000 for good), and
// its Markdown reader the same with nested emphasis and with the HTML a
// Markdown text holds (which it hands to the HTML reader). So rich text that
// came from outside the program (the clipboard, a drop, a stored pin, a
// translation service, the update service, the account service) is measured
// here first, by one linear pass that builds no document, and text over the
// budget is shown as its plain text, taken by a linear pass too.
//
// Invariant: no outside value reaches a native consumer whose cost, depth or
// reach the guard did not bound in that consumer's own terms. The consumers
// and what each does with the text:
// - Qt's HTML reader (QTextDocument::setHtml, QTextDocumentFragment::fromHtml,
//   a rich-text or automatic-format label or tip) builds a tree: it makes up
//   a table and a row for a cell outside one and a table for a row outside
//   one, skips up to the parent that may hold an element, lets a paragraph
//   or list item close the one before. The depth is counted on that tree, as
//   the reader builds it (depthOf, tableDepthOf), never on the tags as
//   written.
// - Qt's document layout lays out a table nested in a table's cell again
//   for every pass over the outer table: its time doubles with each level of
//   tables, so tables within tables, made up ones included, have a small
//   limit of their own (kMaxTableDepth).
// - Qt's Markdown reader (setMarkdown) hands every piece of HTML and every
//   character reference to the HTML reader as an insertion into the
//   paragraph, in time that grows with the square of their number: their
//   count has a limit of its own (kMaxMarkdownHtmlPieces), beside the
//   nesting of quotes, lists, emphasis and links.
// - Qt's line breaking takes time that grows with the square of a run
//   without a place to wrap: the run is counted (kMaxUnbrokenRun), and plain
//   text gets places to wrap.
// - Qt's text layout shapes a character and every mark put on it (combining
//   accents, vowel signs, enclosing marks, variation selectors, joiners: all
//   that Qt's grapheme rules join to it into one cluster, and a run of marks
//   with no character under them, which those rules make one cluster too)
//   as one piece: HarfBuzz orders and places each mark of the cluster
//   against the others, and the layout measures, breaks and paints the
//   cluster whole, in time that grows faster than the cluster's length
//   (200,000 marks on one letter hold a document's layout over a second,
//   and its painting as long again). In rich text marks in a row have a
//   limit (kMaxMarksPerCharacter, the bound of Unicode's Stream-Safe Text
//   Format); the plain text shown keeps the first kMaxMarksPerCharacter
//   marks of each cluster and leaves the rest out (withFewMarks).
// - The documents' resource loading (images, style sheets, backgrounds) is
//   guarded apart: see zoroutsideresources.h.
// Text over any of these is flattened to plain text (with a word to the user
// where the text is his) before layout. The measuring and the flattening take
// time linear in the text. The places to wrap put into plain text and the
// marks left out of it are for display only: what the user copies, saves or
// has recognised is the text exactly as it came (the text pin keeps it and
// its copies give back the part selected, the marks left out with the
// character they were on; a selectable label given its text through
// setLabelText and a text box given it through setShownText copy the same
// way; the stores, the translation and the
// recognition roads are given the text itself, never what was shown).
//
// Callers: the text pin (PinWindowText::fromQMimeData for what it pins and
// the word to the user; PinGraphicsTextItem::applyContent for every showing:
// new, restored, translated, with or without the format, its plain text
// through withFewMarks and withLineBreakChances, and its copies through
// copiedText), the HTML image link of a drop or a paste
// (DownloadImageWindow), the update window's release notes
// (UpdateWindow::refreshContent, Markdown from the update service, with a
// word to the user), and through setLabelText every label that shows words
// from outside: the message boxes (ZorMsgBox::setMessage and setRichMessage:
// the account and speech services' errors), the toasts (ZorToastsMessage),
// the corner notices (ZorNotificationWindow: the account service's errors),
// the account windows' error line (ZorAuth::setErrorText) and the
// translation dialog's failure lines (the service's own words); and the
// application's tips (ZorTooltip: any widget's tool tip, such as a path, a
// program's name or an imported action's list); through setShownText the
// translation dialog's text boxes (the service's translated words, and the
// source text: a pin's or a recognition's, which the user may edit), whose
// requests, copy buttons, speech and counts read givenText; through
// withFewMarks the image translation's blocks (the service's words drawn
// over the picture: ImageTranslateResultWidget::blockDisplayText for the
// drawing and the font sizes tried, appendBlockTextSelection for what the
// view selects), whose selection stands for the words as they came through
// originalIndexes, the marks left out copied with their character; through
// withFewMarks the formula window's LaTeX editor (ZorFormulaRecDialog::
// refreshLatexEditorText: the recognition service's LaTeX), whose copies
// (the copy formats, the copy key and its menu's Copy on a selection) and
// whose render read the LaTeX as it came until the user edits it
// (ZorFormulaRecDialog::editorText), the marks left out copied with their
// character.
// The text annotation (EditItemText) and the text beside a serial number
// (EmbeddedText) take only the plain text of what is pasted (by the paste
// key, and on the serial number's text by its menu's Paste: PastedText) or
// dropped on them, through withFewMarks: their text is drawn into the
// picture, never given back. The recognised text's editor
// (OcrConfirmedDialog) and the translation dialog's text boxes are
// ZorPlainTextBox, which takes every paste and drop (the paste key, its
// menu's Paste, a middle click, a drop) through withFewMarks: what the user
// pastes there is what he sees, edits, copies and has spoken; the
// watermark's text box (WatermarkInputDialog), an action's script box
// (EditActionDialog) and the formula window's LaTeX editor
// (ZorFormulaRecDialog) are its QPlainTextEdit variant, ZorPlainTextLinesBox,
// by the same insertion. The other
// editors that take pastes take plain text only (setAcceptRichText(false)),
// and show it whole: the QR code contents (a few thousand characters at
// most) are edited, copied and spoken as they show.

#include "zorutils_export.h"

#include <QString>
#include <QVector>

class QLabel;
class QTextEdit;

namespace ZorRichTextBudget {

// Longer rich text is not laid out, however flat.
constexpr int kMaxCharacters = 256 * 1024;
// Elements open inside one another; void elements, the end tags HTML lets
// a writer leave out (a paragraph or list item that the next one closes),
// comments and the contents of scripts and styles do not count. In
// Markdown block quotes and list items count too, and emphasis and link
// brackets inside one another.
constexpr int kMaxDepth = 256;
// Tables inside one another's cells, those the reader makes up counted: the
// layout's time doubles with each level (a table of a few hundred thousand
// characters four deep lays out in a few hundred milliseconds, twenty deep
// of a few characters in seconds).
constexpr int kMaxTableDepth = 4;
// Pieces of HTML (tags) and character references in Markdown, each of which
// its reader inserts on its own.
constexpr int kMaxMarkdownHtmlPieces = 2048;
// Marks on one character (in rich text: marks in a row). Unicode's
// Stream-Safe Text Format allows 30 in a row; no writing system needs more.
constexpr int kMaxMarksPerCharacter = 30;
// Qt wraps a run of text with no place to wrap (no space, no hyphen) in
// time that grows with the square of its length: a longer one in rich text
// flattens it, and in plain text shown here gets a place to wrap (a zero
// width space) every few hundred characters.
constexpr int kMaxUnbrokenRun = 1024;

// The nesting depth of `html`, counted up to `stopAbove` + 1 at most.
ZORUTILS_EXPORT int depthOf(const QString &html, int stopAbove = kMaxDepth);
// The deepest nesting of tables in `html` as the reader builds it (with the
// tables it makes up for cells and rows outside one), up to `stopAbove` + 1
// elements deep.
ZORUTILS_EXPORT int tableDepthOf(const QString &html, int stopAbove = kMaxDepth);
// Within the size, the nesting, the table, the unbroken-run and the marks'
// budgets.
ZORUTILS_EXPORT bool fitsLayout(const QString &html);
// The text of `html` without its markup: character references decoded,
// runs of white space one space (kept inside <pre>), a line break where a
// block ends, scripts, styles and the title left out.
ZORUTILS_EXPORT QString plainText(const QString &html);

// The nesting depth of `markdown`: the deepest of its block quotes and
// list items on one line (indentation counting a level per two columns),
// of its emphasis and links within one paragraph, and of the HTML it holds;
// an upper bound of what Qt's reader builds, counted up to `stopAbove` + 1.
ZORUTILS_EXPORT int markdownDepthOf(const QString &markdown, int stopAbove = kMaxDepth);
// The pieces of HTML and character references in `markdown`, counted up to
// `stopAbove` + 1.
ZORUTILS_EXPORT int markdownHtmlPiecesOf(const QString &markdown, int stopAbove = kMaxMarkdownHtmlPieces);
// Within the size, the nesting, the table, the HTML pieces', the
// unbroken-run and the marks' budgets.
ZORUTILS_EXPORT bool fitsMarkdownLayout(const QString &markdown);

// A label or a tip takes far longer than a document to lay out the same
// text (it sizes itself to it): it is given this much at most.
constexpr int kMaxLabelCharacters = 4 * 1024;

// Plain `text` as it is when it has no run longer than kMaxUnbrokenRun,
// else with a zero width space put in as a place to wrap every 256
// characters of a run.
ZORUTILS_EXPORT QString withLineBreakChances(const QString &text);
// The wrap places are for layout only: what the user copies or saves from
// text that withLineBreakChances changed is `shown` with the places it put
// in taken out again, exactly, zero width spaces of the text itself kept.
// `shown` may be a part: `shownBefore` is what comes before it.
ZORUTILS_EXPORT QString withoutLineBreakChances(const QString &shown, const QString &shownBefore = QString());

// Plain `text` with each of Qt's grapheme clusters cut to its first code
// point and kMaxMarksPerCharacter more: the marks beyond them are left out.
// `text` itself when no cluster is longer.
ZORUTILS_EXPORT QString withFewMarks(const QString &text);
// The index in `text` of the code unit at `shownIndex` of withFewMarks(text)
// (text.size() past its end): the marks left out after a shown character
// lie between its index and the next one's.
ZORUTILS_EXPORT int originalIndex(const QString &text, int shownIndex);
// originalIndex of every index of withFewMarks(text) and of its end, by
// one pass: size() is withFewMarks(text).size() + 1.
ZORUTILS_EXPORT QVector<int> originalIndexes(const QString &text);
// The part of `text` that [from, to) of withFewMarks(text) shows, the
// marks left out with the character they were on.
ZORUTILS_EXPORT QString originalPart(const QString &text, int from, int to);
// What is copied of [from, to) of `shown`, which withLineBreakChances(
// withFewMarks(copiedFrom)) made: the characters of `copiedFrom` it shows.
ZORUTILS_EXPORT QString copiedText(const QString &copiedFrom, const QString &shown, int from, int to);

// `text` cut to `maxCharacters`, an ellipsis where it was cut.
ZORUTILS_EXPORT QString shortened(const QString &text, int maxCharacters = kMaxCharacters);

// What a widget that would lay out `text` given in `format` shows: the
// text as it is when it is plain or within the budget (and at most
// `maxCharacters` long) and has no run too long to wrap, else its plain
// text (a Markdown text's source as written); the plain text at most
// `maxCharacters` long, with few marks on each character and with places
// to wrap.
struct ZORUTILS_EXPORT Shown {
    QString text;
    Qt::TextFormat format = Qt::PlainText;
    bool flattened = false;
    // The plain text was given places to wrap: what is copied of it goes
    // through withoutLineBreakChances.
    bool wrapPlaces = false;
    // Marks were left out of the plain text.
    bool marksLeftOut = false;
    // When the plain text was given places to wrap or had marks left out:
    // the text it was made from, which is what copiedText gives parts of.
    QString copiedFrom;
};
ZORUTILS_EXPORT Shown forLayout(const QString &text, Qt::TextFormat format, int maxCharacters = kMaxCharacters);
// Gives `label` what forLayout says for a label, with the format to match;
// a selectable label given places to wrap or with marks left out copies
// the characters of its text that its selection shows (by the copy key and
// by its menu).
ZORUTILS_EXPORT void setLabelText(QLabel *label, const QString &text, Qt::TextFormat format = Qt::AutoText);

// Gives the text box `edit` outside plain `text` to show, with few marks on
// each character and places to wrap (withFewMarks, withLineBreakChances);
// until the user edits it, what it copies (the copy key, its menu's Copy) is
// the characters of `text` its selection shows, every mark.
ZORUTILS_EXPORT void setShownText(QTextEdit *edit, const QString &text);
// The text setShownText gave `edit`, as it came, while `edit` shows it
// unedited; else its plain text (what the user made of it).
ZORUTILS_EXPORT QString givenText(const QTextEdit *edit);

} // namespace ZorRichTextBudget
