#include "formulalist.h"

#include "formulamenustyle_p.h"
#include "zorformularender.h"
#include "zorformulatext.h"
#include "zortex.h"

#include <zorbelicon.h>
#include <zorstyletheme.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves upwards.
int roundUp(double value)
{
    return int(std::floor(value + 0.5));
}

void strokeOutline(QPainter &painter, const QRectF &rect, double width, double radius, const QColor &color)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
}

} // namespace

// ---- FormulaListItem ----

FormulaListItem::FormulaListItem(ZorFormulaRender *render, ItemType type, double pixelRatio, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_render(render)
    , m_pixelRatio(pixelRatio)
{
    construct(pixelRatio);
}

FormulaListItem::FormulaListItem(const QString &text, ItemType type, double pixelRatio, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_type(type)
    , m_pixelRatio(pixelRatio)
{
    construct(pixelRatio);
}

void FormulaListItem::construct(double pixelRatio)
{
    initStyleParams(pixelRatio);
    connectRender();
    refreshFixedHeight();
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setAttribute(Qt::WA_MouseTracking);
}

void FormulaListItem::connectRender()
{
    if (!m_render)
        return;
    connect(m_render, &ZorFormulaRender::sigLatexFormulaChanged, this, [this] {
        invalidatePreviewCache();
        update();
    });
}

void FormulaListItem::initStyleParams(double ratio)
{
    for (double *length : {&m_itemHeight, &m_allFormulaHeight, &m_radius, &m_previewRadius, &m_badgeRadius,
                           &m_badgeSize, &m_cardMarginX, &m_cardMarginY, &m_contentPadding, &m_allIconInset,
                           &m_allTextGap, &m_badgeTop, &m_titleGap, &m_titleTop, &m_titleHeight, &m_titleRightReserve,
                           &m_previewGap, &m_previewReserve, &m_previewPadding, &m_borderWidth,
                           &m_selectedBorderWidth})
        *length *= ratio;
    m_mainFontSize = ZorStyleTheme::ptToPx(13, ratio);
    m_smallFontSize = ZorStyleTheme::ptToPx(11, ratio);
    refreshFonts();
    m_selectedBackgroundColor = m_backgroundColor;
    m_hoverBackgroundColor.setAlphaF(0.14);
}

void FormulaListItem::refreshFonts()
{
    m_mainFont = ZorStyleTheme::instance()->mainFont();
    m_mainFont.setPixelSize(qRound(m_mainFontSize));
    m_smallFont = ZorStyleTheme::instance()->mainFont();
    m_smallFont.setPixelSize(qRound(m_smallFontSize));
}

int FormulaListItem::styleHeight() const
{
    return qRound(m_type == AllFormulas ? m_allFormulaHeight : m_itemHeight);
}

void FormulaListItem::refreshFixedHeight()
{
    invalidatePreviewCache();
    setFixedHeight(styleHeight());
    updateGeometry();
    update();
}

void FormulaListItem::invalidatePreviewCache()
{
    m_previewCache = QPixmap();
}

void FormulaListItem::setMetricValue(double &member, double value, double minimum)
{
    value = std::max(value, minimum);
    if (qFuzzyCompare(1 + member, 1 + value))
        return;
    member = value;
    refreshFixedHeight();
}

void FormulaListItem::setMainFontSize(int value)
{
    setMetricValue(m_mainFontSize, value, 1);
    refreshFonts();
}

void FormulaListItem::setSmallFontSize(int value)
{
    setMetricValue(m_smallFontSize, value, 1);
    refreshFonts();
}

void FormulaListItem::setColorValue(QColor &member, const QColor &value)
{
    if (!value.isValid() || value == member)
        return;
    member = value;
    invalidatePreviewCache();
    update();
}

void FormulaListItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void FormulaListItem::setText(const QString &text)
{
    m_text = text;
    update();
}

void FormulaListItem::setDisplayIndex(int index)
{
    index = std::max(index, 1);
    if (index == m_displayIndex)
        return;
    m_displayIndex = index;
    update();
}

void FormulaListItem::setFormulaRender(ZorFormulaRender *render)
{
    if (m_render)
        disconnect(m_render, nullptr, this, nullptr);
    m_render = render;
    m_type = SingleFormula;
    connectRender();
    invalidatePreviewCache();
    update();
}

QRect FormulaListItem::cardRect() const
{
    const int mx = roundUp(m_cardMarginX), my = roundUp(m_cardMarginY);
    return QRect(mx, my, std::max(0, width() - 2 * mx), std::max(0, height() - 2 * my));
}

QPixmap FormulaListItem::formulaPreviewPixmap(const QRect &rect)
{
    tex::TeXRender *layout = m_render ? m_render->getTeXRender() : nullptr;
    if (rect.width() <= 0 || rect.height() <= 0 || !layout || layout->getWidth() <= 0 || layout->getHeight() <= 0)
        return QPixmap();
    const QString latex = m_render->latexFormula();
    if (!m_previewCache.isNull() && m_cacheSize == rect.size() && m_cacheText == latex
        && m_cacheWidth == layout->getWidth() && m_cacheHeight == layout->getHeight()
        && m_cacheColor == m_foregroundColor)
        return m_previewCache;
    const int p = roundUp(m_previewPadding);
    const double scale = std::min({double(rect.width() - 2 * p) / layout->getWidth(),
                                   double(rect.height() - 2 * p) / layout->getHeight(), 1.0});
    if (scale <= 0)
        return QPixmap();
    QPixmap pixmap(rect.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const int sw = roundUp(scale * layout->getWidth()), sh = roundUp(scale * layout->getHeight());
    painter.translate((rect.width() - sw) / 2, (rect.height() - sh) / 2);
    painter.scale(scale, scale);
    layout->setForeground(m_foregroundColor.rgba());
    tex::Graphics2D_qt graphics(&painter);
    layout->draw(graphics, 0, 0);
    painter.end();
    m_previewCache = pixmap;
    m_cacheSize = rect.size();
    m_cacheText = latex;
    m_cacheWidth = layout->getWidth();
    m_cacheHeight = layout->getHeight();
    m_cacheColor = m_foregroundColor;
    return pixmap;
}

void FormulaListItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect();
    const int mx = card.x(), my = card.y(), w = card.width(), h = card.height();
    const int bottom = my + h - 1;
    const double r = std::min(m_radius, std::min(w, h) / 2.0);
    const QColor textColor = m_selected ? m_selectedForegroundColor : m_foregroundColor;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_selected ? m_selectedBackgroundColor : m_backgroundColor);
    painter.drawRoundedRect(card, r, r);
    if (m_hovered) {
        painter.save();
        painter.setBrush(m_hoverBackgroundColor);
        painter.drawRoundedRect(card, r, r);
        painter.restore();
    }
    const double bw = m_selected ? m_selectedBorderWidth : m_borderWidth;
    if (bw > 0)
        strokeOutline(painter, card, bw, r, m_selected ? m_selectedBorderColor : m_borderColor);

    if (m_type == AllFormulas) {
        painter.setFont(m_mainFont);
        painter.setPen(textColor);
        const int s = roundUp(m_badgeSize);
        const int x0 = mx + roundUp(m_contentPadding + m_allIconInset);
        painter.drawPixmap(QRect(x0, (my + bottom) / 2 - s / 2, s, s), ZorbelIcon::Pixmap(QChar(0xE683), textColor, s));
        const QRect label(QPoint(x0 + s - 1 + roundUp(m_allTextGap), my),
                          QPoint(mx + w - 2 + roundUp(m_allTextGap) - roundUp(2 * m_contentPadding), bottom));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(m_mainFont).elidedText(m_text, Qt::ElideRight, label.width()));
        return;
    }
    if (!m_render)
        return;
    const int p = roundUp(m_contentPadding), b = roundUp(m_badgeSize);
    const QRect badge(mx + p, my + roundUp(m_badgeTop), b, b);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_badgeBackgroundColor);
    const double badgeRadius = std::min(m_badgeRadius, b / 2.0);
    painter.drawRoundedRect(badge, badgeRadius, badgeRadius);
    painter.setFont(m_smallFont);
    painter.setPen(m_selected ? m_selectedForegroundColor : m_mutedColor);
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_displayIndex));

    const QRect title(QPoint(badge.right() + roundUp(m_titleGap), my + roundUp(m_titleTop)),
                      QPoint(mx + p + w + roundUp(m_titleGap) - roundUp(m_titleRightReserve) - 2,
                             my + roundUp(m_titleTop) + roundUp(m_titleHeight) - 1));
    painter.setPen(textColor);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(m_smallFont)
                         .elidedText(FormulaStripLatexDelimiters(m_render->latexFormula()), Qt::ElideRight,
                                     title.width()));

    const int previewTop = title.bottom() + roundUp(m_previewGap);
    const QRect preview(mx + p, previewTop, w - 2 * p, bottom - title.bottom() - roundUp(m_previewReserve));
    const double pr = std::min(m_previewRadius, std::min(preview.width(), preview.height()) / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_previewBackgroundColor);
    painter.drawRoundedRect(preview, pr, pr);
    if (m_borderWidth > 0)
        strokeOutline(painter, preview, m_borderWidth, pr, m_borderColor);
    const QPixmap image = formulaPreviewPixmap(preview);
    if (!image.isNull())
        painter.drawPixmap(preview.topLeft(), image);
}

void FormulaListItem::mousePressEvent(QMouseEvent *event)
{
    QPainterPath card;
    card.addRoundedRect(cardRect(), m_radius, m_radius);
    if (!card.contains(event->localPos().toPoint()))
        return;
    emit itemClicked();
    QWidget::mousePressEvent(event);
}

void FormulaListItem::enterEvent(QEvent *)
{
    m_hovered = true;
    update();
}

void FormulaListItem::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void FormulaListItem::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_type != SingleFormula)
        return;
    // A result or a ratio change may rebuild the list while the menu runs.
    const QPointer<FormulaListItem> self(this);
    QMenu menu;
    styleFormulaContextMenu(&menu, m_pixelRatio);
    QAction *remove = menu.addAction(tr("Delete Formula"));
    QAction *chosen = menu.exec(event->globalPos());
    if (self && chosen == remove)
        emit deleteFormulaRequested();
}

// ---- ZorFormulaListWidget ----

ZorFormulaListWidget::ZorFormulaListWidget(QWidget *parent)
    : QListWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setViewportMargins(0, 0, 0, 0);
}

void ZorFormulaListWidget::NewFormulaList(const QList<ZorFormulaRender *> &renders)
{
    m_renders = renders;
    refreshList();
}

void ZorFormulaListWidget::appendRow(FormulaListItem *widget)
{
    auto *entry = new QListWidgetItem;
    const int height = widget->styleHeight();
    entry->setSizeHint(height < 0 ? QSize() : QSize(0, height));
    addItem(entry);
    setItemWidget(entry, widget);
}

int ZorFormulaListWidget::formulaIndexOf(QWidget *widget) const
{
    QListWidgetItem *entry = indexFromItemWidget(widget);
    return entry ? row(entry) - 1 : -1;
}

void ZorFormulaListWidget::refreshList()
{
    clear();
    auto *all = new FormulaListItem(tr("All Formula"), FormulaListItem::AllFormulas, pixelRatio, this);
    all->setFixedHeight(all->styleHeight());
    appendRow(all);
    connect(all, &FormulaListItem::itemClicked, this, [this] {
        emit formulaItemClicked(-1);
        setSelectedIndex(-1);
    });
    for (int i = 0; i < m_renders.size(); ++i) {
        if (!m_renders.at(i))
            continue;
        auto *row = new FormulaListItem(m_renders.at(i), FormulaListItem::SingleFormula, pixelRatio, this);
        row->setDisplayIndex(i + 1);
        appendRow(row);
        connect(row, &FormulaListItem::itemClicked, this, [this, row] {
            const int index = formulaIndexOf(row);
            emit formulaItemClicked(index);
            setSelectedIndex(index);
        });
        connect(row, &FormulaListItem::deleteFormulaRequested, this,
                [this, row] { emit deleteFormulaRequested(formulaIndexOf(row)); });
    }
    const int selectedRow = count() == 2 ? 1 : 0;
    if (FormulaListItem *widget = rowWidget(selectedRow))
        widget->setSelected(true);
    emit formulaItemClicked(selectedRow - 1);
}

FormulaListItem *ZorFormulaListWidget::rowWidget(int row) const
{
    return qobject_cast<FormulaListItem *>(itemWidget(item(row)));
}

QListWidgetItem *ZorFormulaListWidget::indexFromItemWidget(QWidget *widget) const
{
    for (int r = 0; r < count(); ++r) {
        if (itemWidget(item(r)) == widget)
            return item(r);
    }
    return nullptr;
}

void ZorFormulaListWidget::removeFormulaAtIndex(int index)
{
    if (index < 0 || index >= m_renders.size())
        return;
    QWidget *widget = itemWidget(item(index + 1));
    if (QListWidgetItem *entry = takeItem(index + 1)) {
        delete widget;
        delete entry;
    }
    m_renders.removeAt(index);
    for (int r = 1; r < count(); ++r) {
        if (FormulaListItem *widget = rowWidget(r))
            widget->setDisplayIndex(r);
    }
}

void ZorFormulaListWidget::setSelectedIndex(int index)
{
    for (int r = 0; r < count(); ++r) {
        if (FormulaListItem *widget = rowWidget(r))
            widget->setSelected(r == index + 1);
    }
    emit currentIndexChanged(index);
}

void ZorFormulaListWidget::updateFormulaItem(ZorFormulaRender *render)
{
    if (!render)
        return;
    for (int r = 1; r < count(); ++r) {
        FormulaListItem *widget = rowWidget(r);
        if (widget && widget->getFormulaRender() == render) {
            widget->update();
            return;
        }
    }
}

void ZorFormulaListWidget::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    for (int r = 0; r < count(); ++r) {
        FormulaListItem *widget = rowWidget(r);
        if (!widget)
            continue;
        const QSize hint(viewport()->width(), widget->styleHeight());
        if (item(r)->sizeHint() != hint)
            item(r)->setSizeHint(hint);
        widget->updateGeometry();
    }
}
