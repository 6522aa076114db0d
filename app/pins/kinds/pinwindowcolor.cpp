#include "pinwindowcolor.h"

#include "clipboardoutput.h"
#include "csscolorparser.h"
#include "pingraphicview.h"
#include "trigergraphicscene.h"
#include "zorcolordesc.h"
#include "zorpixelratio.h"
#include "zorshellutils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const ColorDescType kDescribedTypes[] = {ColorDescRGB, ColorDescHSV, ColorDescHSL, ColorDescHEX};
const ColorDescType kCopiedTypes[] = {ColorDescRGB,  ColorDescRGBF, ColorDescHSV,         ColorDescHSL,
                                      ColorDescCMYK, ColorDescHEX,  ColorDescHEXWithHash};

QGraphicsSimpleTextItem *textItem(const QString &text, int pixelSize, double ratio, QGraphicsItem *parent)
{
    auto *item = new QGraphicsSimpleTextItem(text, parent);
    QFont font = FontRobotoMonoRegular();
    font.setPixelSize(pixelSize);
    item->setFont(font);
    item->setScale(ratio);
    return item;
}

} // namespace

QColor stringToColor(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return QColor();
    int values[4] = {0, 0, 0, 255};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok, 10);
        if (!ok || values[i] < 0 || values[i] > 255)
            return QColor();
    }
    return QColor(values[0], values[1], values[2], values[3]);
}

QColor parsePinColorText(const QString &text)
{
    const CSSColorParser::Color css = CSSColorParser::parse(text);
    if (css.a >= 0 && std::lround(css.a * 255) < 256)
        return QColor(css.r, css.g, css.b, int(std::lround(css.a * 255)));
    return stringToColor(text);
}

ColorBar::ColorBar(const QColor &color, double width, double height)
    : m_color(color)
    , m_rect(0, 0, width, height)
{
}

void ColorBar::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_color.alpha() != 255)
        painter->fillRect(m_rect, getTranstiledBrush());
    painter->fillRect(m_rect, m_color);
}

QGraphicsColorItem::QGraphicsColorItem(const QString &text, const QColor &color, double ratio)
    : m_color(color)
{
    auto *name = textItem(text, 14, ratio, this);
    auto *notations = textItem(describe(color), 13, ratio, this);
    const QSizeF nameSize = name->boundingRect().size() * ratio;
    const QSizeF notationSize = notations->boundingRect().size() * ratio;
    const double width = std::max(nameSize.width(), notationSize.width()) + 12 * ratio;
    const double bar = 20 * ratio;
    auto *colorBar = new ColorBar(color, width, bar);
    colorBar->setParentItem(this);
    name->setPos((width - nameSize.width()) / 2, bar);
    notations->setPos((width - notationSize.width()) / 2, bar + nameSize.height());
    m_rect = QRectF(0, 0, width, bar + nameSize.height() + notationSize.height());
}

QString QGraphicsColorItem::describe(const QColor &color)
{
    QStringList lines;
    for (ColorDescType type : kDescribedTypes)
        lines << getColorDesc(color, type, 4, true);
    return lines.join(QLatin1Char('\n'));
}

QList<QAction *> QGraphicsColorItem::getMenuList()
{
    if (!m_actions.isEmpty())
        return m_actions;
    for (ColorDescType type : kCopiedTypes) {
        auto *action = new QAction(QCoreApplication::translate("QObject", "Copy %1").arg(getColorDesc(m_color, type, 0, true)),
                                   scene());
        const QString value = getColorDesc(m_color, type, 0, false);
        QObject::connect(action, &QAction::triggered, action, [value] { ClipSetText(value); });
        m_actions << action;
    }
    return m_actions;
}

PinWindowColor::PinWindowColor(const QString &html, const QString &text, const QColor &color)
{
    setMimeHtml(html);
    setMimeText(text);
    windowData().setColor(QString::fromLatin1(kColor), color);
    windowData().setDouble(QString::fromLatin1(kColorItemPixelRatio), getPixelRatio());
    init();
}

PinWindowColor::PinWindowColor(PinDataItem &row)
{
    initWithPinDataItem(row);
    if (!loadError().isEmpty())
        return;
    if (!windowData().getColor(QString::fromLatin1(kColor)).isValid()) {
        setLoadError(QStringLiteral("the colour pin's colour is missing"));
        return;
    }
    init();
    afterInitWithPinDataItem();
}

PinWindowRouteEntry PinWindowColor::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("Color");
    entry.kindFlag = 8;
    entry.priority = 1.0;
    entry.fromQMimeData = [](const QMimeData *mime, bool *) -> PinWindow * { return fromQMimeData(mime); };
    entry.fromDataItem = [](PinDataItem &row) -> PinWindow * { return fromDataItem(row); };
    return entry;
}

PinWindowColor *PinWindowColor::fromQMimeData(const QMimeData *mime)
{
    if (!mime || !mime->hasText())
        return nullptr;
    const QColor color = parsePinColorText(mime->text());
    if (!color.isValid())
        return nullptr;
    return new PinWindowColor(mime->hasHtml() ? mime->html() : QString(), mime->text(), color);
}

PinWindowColor *PinWindowColor::fromDataItem(PinDataItem &row)
{
    return static_cast<PinWindowColor *>(restoredOrNull(new PinWindowColor(row), row));
}

QColor PinWindowColor::color() const
{
    return windowData().getColor(QString::fromLatin1(kColor));
}

void PinWindowColor::init()
{
    const double ratio = windowData().getDouble(QString::fromLatin1(kColorItemPixelRatio), 1.0);
    m_item = new QGraphicsColorItem(mimeText(), color(), ratio > 0 ? ratio : 1.0);
    if (!windowData().contains(QString::fromLatin1(kSrcGeometry)))
        initWithSizeAndCapPos(m_item->boundingRect().toRect().size(), nullptr);
    view()->graphicScene()->addItem(m_item);
    view()->graphicScene()->setBackgroundBrush(Qt::white);
}

void PinWindowColor::addTypeSpMenu(QContextMenuEvent *, QMenu *menu)
{
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    menu->insertSeparator(first);
    menu->addActions(m_item->getMenuList());
    menu->addSeparator();
}

QMimeData *PinWindowColor::getSpecificMimeData(QMouseEvent *, QPixmap *)
{
    return new QMimeData;
}
