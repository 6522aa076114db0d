#pragma once

// Shared by the files of the table recognition window: the keys of its
// remembered choices, the writer's forms of the style settings and the
// menus' style and place.

#include "zortablerecworkbook.h"

#include <QPoint>
#include <QString>

class QMenu;

namespace ZorTableRecDialogPrivate {

const QString kWindowTopmostKey = QStringLiteral("TableRec.WindowTopmost");
const QString kShowOriginalKey = QStringLiteral("TableRec.ShowOriginalImage");
const QString kBorderStyleKey = QStringLiteral("TableRec.BorderStyle");
const QString kContentAlignmentKey = QStringLiteral("TableRec.ContentAlignment");
const QString kClosePinKey = QStringLiteral("TableRec.CloseSourcePinAfterRecognition");
const QString kSaveDirKey = QStringLiteral("TableRec.SaveDir");

ZorTableRecBorderStyle writerBorderStyle(int value);
ZorTableRecContentAlignment writerAlignment(int value);
void applyMenuStyleSheets(QMenu *menu, double ratio);
QPoint placeMenu(QMenu *menu, QPoint pos);

} // namespace ZorTableRecDialogPrivate
