#pragma once

// Cell formats for the border and alignment chosen at export: thin grey
// borders on chosen sides and a horizontal alignment, added to the styles
// part of the package being written, and the record that tells the
// worksheet writer which format index each cell gets.

#include "zortablerecworkbook.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

// Sides of a cell that get a border.
enum ZorTableRecBorderSide { LeftSide = 1, RightSide = 2, TopSide = 4, BottomSide = 8, AllSides = 15 };

struct ZorTableRecBorderStyleIds
{
    // Side mask to the plain border format, for cells without a variant of their own.
    QHash<int, QString> borderXfByMask;
    // A cell's own format to its copies with borders, per side mask.
    QHash<QString, QHash<int, QString>> styleBorderXfs;
    // A cell's own format (the empty text: none) to its copy with the alignment.
    QHash<QString, QString> alignmentXfByStyle;
};

// The package being written, part path to bytes, in code-unit order of the paths.
using ZorTableRecPartsMap = QMap<QString, QByteArray>;

ZorTableRecBorderStyleIds prepareBorderStyleIds(ZorTableRecPartsMap *parts, ZorTableRecBorderStyle borderStyle,
                                                ZorTableRecContentAlignment alignment,
                                                const QSet<QString> &styleIds);
QByteArray createDefaultStyleSheet(ZorTableRecBorderStyleIds *ids, ZorTableRecContentAlignment alignment);
void appendBorderElement(QDomDocument &document, QDomElement &borders, int mask);
void appendBorderSide(QDomDocument &document, QDomElement &border, const QString &side, bool drawn);
void appendBorderXf(QDomDocument &document, QDomElement &cellXfs, int borderId,
                    ZorTableRecContentAlignment alignment);
QDomElement nthXfElement(const QDomElement &cellXfs, int n);
void applyHorizontalAlignment(QDomDocument &document, QDomElement &xf, ZorTableRecContentAlignment alignment);
