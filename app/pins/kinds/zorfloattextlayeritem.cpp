#include "zorfloattextlayeritem.h"

#include "ocrtextlayeritem.h"
#include "pinwindowpixmap.h"
#include "zorbubblemenu.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zortranslatelayeritem.h"

#include <QCursor>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>

ZorFloatTextLayerItem::ZorFloatTextLayerItem(const ZorOcr::TextBlockList &list, PinWindowPixmap *pin,
                                             QGraphicsItem *parent)
    : m_pin(pin)
{
    m_recognition = new OcrTextLayerItem(parent);
    m_recognition->mouseEventFilter = [pin](QGraphicsSceneMouseEvent *event) {
        return pin->isMouseEventWithoutFloatLayer(event);
    };
    m_recognition->copyCallback = [pin] { pin->copyFloatSelectedText(); };
    m_recognition->bubbleMenuEnabledCallback = [] { return gSet.pinImageShowTextPopupMenu; };
    m_recognition->doubleClickSelectsLineCallback = [] { return gSet.pinTextDoubleClickSelection == 1; };
    m_recognition->setTextBlockList(list);
    m_recognition->highlightColorList = gSet.pinImageTextHighlightColors;
    m_recognition->dragTextCallback = [this] { onDragText(); };
}

ZorFloatTextLayerItem::ZorFloatTextLayerItem(const TranslateBlockList &list, PinWindowPixmap *pin,
                                             QGraphicsItem *parent)
    : m_pin(pin)
{
    m_translation = new TranslateLayerItem(parent);
    m_translation->mouseEventFilter = [pin](QGraphicsSceneMouseEvent *event) {
        return pin->isMouseEventWithoutFloatLayer(event);
    };
    m_translation->setTranslateBlockList(list);
    m_translation->dragTextHandler = [this] { onDragText(); };
}

ZorFloatTextLayerItem::~ZorFloatTextLayerItem()
{
    delete m_recognition;
    delete m_translation;
}

QGraphicsItem *ZorFloatTextLayerItem::GraphicItem() const
{
    if (m_recognition)
        return m_recognition;
    return m_translation;
}

bool ZorFloatTextLayerItem::hasTextAt(const QPointF &scenePos) const
{
    const QGraphicsItem *item = GraphicItem();
    if (!item || !item->isVisible())
        return false;
    if (m_recognition)
        return m_recognition->hasLineAt(scenePos);
    for (const TranslateBlockItem *block : m_translation->blocks()) {
        if (block->containsScenePoint(scenePos))
            return true;
    }
    return false;
}

void ZorFloatTextLayerItem::clearSelectedArea()
{
    if (m_recognition)
        m_recognition->clearSelectedArea();
    else if (m_translation)
        m_translation->clearSelectedArea();
}

void ZorFloatTextLayerItem::selectedAllText()
{
    if (m_recognition)
        m_recognition->selectedAllText();
    else if (m_translation)
        m_translation->selectedAllText();
}

QString ZorFloatTextLayerItem::getSelectedText(ZorOcr::LayoutType layout) const
{
    if (m_recognition)
        return m_recognition->getSelectedText(layout);
    return m_translation ? m_translation->getSelectedText() : QString();
}

QString ZorFloatTextLayerItem::getAllText(ZorOcr::LayoutType layout) const
{
    if (m_recognition)
        return m_recognition->getAllText(layout);
    return m_translation ? m_translation->getAllText() : QString();
}

bool ZorFloatTextLayerItem::hasSelectedText() const
{
    if (m_recognition)
        return m_recognition->hasSelectedText();
    return m_translation && m_translation->hasSelectedText();
}

QString ZorFloatTextLayerItem::languageCode() const
{
    if (m_recognition)
        return m_recognition->languageCode();
    return m_translation ? m_translation->languageCode() : QString();
}

QJsonObject ZorFloatTextLayerItem::exportHighlightData() const
{
    return m_recognition ? m_recognition->exportHighlightData() : QJsonObject();
}

void ZorFloatTextLayerItem::loadHighlightData(const QJsonObject &data)
{
    if (m_recognition)
        m_recognition->loadHighlightData(data);
}

void ZorFloatTextLayerItem::setHighlightDataChangedCallback(const std::function<void()> &callback)
{
    if (m_recognition)
        m_recognition->highlightDataChangedCallback = callback;
}

void ZorFloatTextLayerItem::setBubbleMenuCloseButtonClickedCallback(const std::function<void()> &callback)
{
    if (m_recognition)
        m_recognition->bubbleMenuCloseButtonClickedCallback = callback;
}

void ZorFloatTextLayerItem::setHideSelectionMask(bool hide)
{
    if (m_recognition)
        m_recognition->setHideSelectionMask(hide);
}

void ZorFloatTextLayerItem::closeBubbleMenu()
{
    if (m_recognition)
        m_recognition->closeBubbleMenu();
}

QPixmap ZorFloatTextLayerItem::dragPicture(const QString &text, double ratio, const QString &fontFamily)
{
    QFont font(fontFamily);
    font.setPixelSize(int(16 * ratio));
    const QFontMetrics metrics(font);
    const int padding = int(10 * ratio);
    const int maxWidth = int(500 * ratio);
    const int maxHeight = int(300 * ratio);
    const int lineWidth = maxWidth - 2 * padding;
    const int maxLines = (maxHeight - 2 * padding) / metrics.height();

    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept;
    for (const QString &line : lines) {
        if (maxLines > 0 && kept.size() == maxLines)
            break;
        kept.append(metrics.elidedText(line, Qt::ElideRight, lineWidth));
    }
    if (maxLines > 0 && lines.size() > maxLines && !kept.last().endsWith(QLatin1String("..."))) {
        kept.last() = metrics.elidedText(kept.last() + QStringLiteral("..."), Qt::ElideRight, lineWidth);
    }
    const QString shown = kept.join(QLatin1Char('\n'));
    const QSize textSize = metrics.size(0, shown);
    QPixmap picture(std::min(textSize.width() + 2 * padding, maxWidth),
                    std::min(textSize.height() + 2 * padding, maxHeight));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 180));
    painter.drawRoundedRect(picture.rect(), 8 * ratio, 8 * ratio, Qt::AbsoluteSize);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 180));
    painter.drawText(QRectF(picture.rect().adjusted(padding, padding, -padding, -padding)), shown, QTextOption());
    return picture;
}

void ZorFloatTextLayerItem::onDragText()
{
    QString text;
    if (m_recognition)
        text = m_recognition->getSelectedText(ZorOcr::LayoutType(gSet.systemOcrLayout));
    else if (m_translation)
        text = m_translation->getSelectedText();
    if (text.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setText(text);
    const QPixmap picture = dragPicture(text, getPixelRatio(QCursor::pos()), gSet.appearanceThemeFont);
    auto *drag = new QDrag(m_pin);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    drag->deleteLater();
}
