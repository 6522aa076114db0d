#pragma once

// What outside rich text may load. Qt's text documents load what the text
// names (an image's src, a style sheet's href, a table's or a cell's
// background, a url() in a style, a Markdown image) through
// QTextDocument::loadResource, which opens a local path or a relative name
// as a file and reads it whole on the thread that lays the text out, and
// when that gives no picture reads the path again as an image itself: a
// FIFO holds the program for good, /dev/zero fills its memory, a large file
// stalls it. So every document that lays out outside text loads through
// here.
//
// Invariant: no outside value reaches a native consumer whose cost, depth or
// reach the guard did not bound in that consumer's own terms. The consumers:
// the document's resource loading (QTextDocument::resource and loadResource),
// and Qt's image handler, which reads the image's name as a file when the
// resource is no picture. Here no local path and no relative name is ever
// opened: a picture is decoded only from a data: address in the text
// itself, bounded by the text budget and by kMaxPixels, or from the
// program's own resources; every other picture shows as a placeholder (so
// the handler never reads the name itself); a style sheet or any other
// resource is never loaded.
//
// Callers: the text pin's document (PinGraphicsTextItem), the HTML image
// link's reading of a drop or a paste (DownloadImageWindow), the update
// window's release notes (UpdateWindow), the application's tips
// (ZorTooltip), the account windows' wrapped labels, and through
// ZorRichTextBudget::setLabelText every label that shows words from outside
// (guardLabel).

#include "zorutils_export.h"

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

class QLabel;

namespace ZorOutsideResources {

// The largest picture a data: address decodes to.
constexpr qint64 kMaxPixels = 2048 * 2048;

// What a document of outside text is given for `name`: a picture for an
// image (a placeholder unless the text itself holds it), an empty text for
// anything else; never a null value, which a document takes as none.
ZORUTILS_EXPORT QVariant resource(int type, const QUrl &name);

// Puts the document a rich-text label lays its text out with under the
// same loader; a label with no document yet (plain text) needs none.
ZORUTILS_EXPORT void guardLabel(QLabel *label);
// Puts `document`, which has no parent (a member of `owner`), under the same
// loader, a child of `owner`.
ZORUTILS_EXPORT void guardDocument(QTextDocument *document, QObject *owner);

} // namespace ZorOutsideResources

// A text document for outside text: it loads its resources as
// ZorOutsideResources::resource says, never from a file.
class ZORUTILS_EXPORT ZorOutsideTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
