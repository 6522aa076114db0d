#pragma once

// The result of an image translation: translated text regions with their
// four corners, the language and whether the corners are already logical
// pixels of the source image; with the JSON form engines give and pins keep.

#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <QVector>

#include <array>

struct TranslateBlock
{
    std::array<QPoint, 4> points{}; // in the service's order, no winding imposed
    QString text;
    QString srcText;

    QJsonObject toJson() const;
    // A block without four "x,y" corners reads as an empty block.
    static TranslateBlock fromJson(const QJsonObject &object);
};

struct TranslateBlockList
{
    QVector<TranslateBlock> blocks;
    QString lang;
    bool isLogical = false;

    // An object with "lang", "coordinateSpace" and "blocks", or a bare array of blocks.
    static TranslateBlockList fromJson(const QJsonDocument &document);
    QJsonDocument toJson() const;
    // Corners in pixels of the sent image to logical ones, once.
    void scaleCoordinates(double factor);
};
