#pragma once

// The text layer an image pin lays over its picture: either the recognised
// text or the translated text. Owns exactly one of the two graphics items,
// a child of the pin's picture item, and ties it to the pin and the settings.
// Highlights, the bubble menu and the selection mask exist only on recognised
// text; on translated text those calls do nothing.

#include <zorocrtypes.h>

#include <QJsonObject>
#include <QPixmap>
#include <QString>

#include <functional>

class OcrTextLayerItem;
class PinWindowPixmap;
class QGraphicsItem;
class TranslateLayerItem;
struct TranslateBlockList;

class ZorFloatTextLayerItem
{
public:
    ZorFloatTextLayerItem(const ZorOcr::TextBlockList &list, PinWindowPixmap *pin, QGraphicsItem *parent);
    ZorFloatTextLayerItem(const TranslateBlockList &list, PinWindowPixmap *pin, QGraphicsItem *parent);
    ~ZorFloatTextLayerItem();
    ZorFloatTextLayerItem(const ZorFloatTextLayerItem &) = delete;
    ZorFloatTextLayerItem &operator=(const ZorFloatTextLayerItem &) = delete;

    QGraphicsItem *GraphicItem() const;
    bool isRecognitionLayer() const { return m_recognition != nullptr; }
    OcrTextLayerItem *recognitionItem() const { return m_recognition; }

    void clearSelectedArea();
    void selectedAllText();
    QString getSelectedText(ZorOcr::LayoutType layout) const;
    QString getAllText(ZorOcr::LayoutType layout) const;
    bool hasSelectedText() const;
    QString languageCode() const;
    // Whether the shown layer has text under the scene point: a press there
    // selects text instead of moving the pin.
    bool hasTextAt(const QPointF &scenePos) const;

    QJsonObject exportHighlightData() const;
    void loadHighlightData(const QJsonObject &data);
    void setHighlightDataChangedCallback(const std::function<void()> &callback);
    void setBubbleMenuCloseButtonClickedCallback(const std::function<void()> &callback);
    void setHideSelectionMask(bool hide);
    void closeBubbleMenu();

    // The picture under the pointer while selected text is dragged out: at
    // most 500 x 300 logical pixels of elided lines on a translucent card.
    static QPixmap dragPicture(const QString &text, double ratio, const QString &fontFamily);

private:
    void onDragText();

    TranslateLayerItem *m_translation = nullptr;
    OcrTextLayerItem *m_recognition = nullptr;
    PinWindowPixmap *m_pin = nullptr;
};
