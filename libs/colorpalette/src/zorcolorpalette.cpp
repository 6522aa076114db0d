#include "zorcolorpalette.h"

#include "zorcolorblock.h"
#include "zorcolorpalette_p.h"
#include "zorcolordesc.h"
#include "zordialogutils.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QWheelEvent>
#include <QtDebug>

#include <atomic>
#include <cmath>

using namespace ZorColorPaletteDetail;

const QColor *ZorColorPalette::mMainColor = nullptr;

namespace {
quint64 nextDragId()
{
    static std::atomic<quint64> next{1};
    return next++;
}
} // namespace

ZorColorPalette::ZorColorPalette(Params params, QWidget *parent)
    : QWidget(parent)
    , m_layout(params.layout)
    , m_size(params.size)
    , m_mode(params.mode)
    , m_params(params)
    , m_dragId(nextDragId())
{
    m_row = new QHBoxLayout;
    const int gap = int(m_size * 0.07);
    m_row->setContentsMargins(gap, 0, gap, 0);
    m_row->setSpacing(gap);
    if (m_mode == 0) {
        m_mainBlock = new ZorColorBlockMain(params.shape, QColor(0, 255, 0), m_size, this);
        m_row->addWidget(m_mainBlock);
        m_row->addWidget(new ZorColorGapLine(m_size, this));
    }
    m_list = new ZorColorBlockListWidget(params.shape, m_size, params.palette, m_layout, this);
    m_row->addWidget(m_list);
    if (m_mode == 1) {
        m_addButton = new QPushButton(this);
        m_addButton->setText(QString(QChar(0xEAF3)));
        m_addButton->setProperty("SmallIconFont", "1");
        m_addButton->setToolTip(tr("Add color"));
        m_addButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        connect(m_addButton, &QPushButton::clicked, this, &ZorColorPalette::onAddColorButtonClicked);
        m_row->addWidget(m_addButton);
        m_row->addWidget(new ZorColorDeleteButton(this));
        refreshAddButton();
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setLayout(m_row);
}

ZorColorPalette::~ZorColorPalette()
{
    if (m_mode == 0 && m_changed && m_callback)
        m_callback(m_list->getColorListString());
}

void ZorColorPalette::setMainColor(QColor color, bool notify)
{
    if (m_mode != 0 || !m_mainBlock)
        return;
    m_mainBlock->setColor(color.isValid() ? color : QColor(Qt::white));
    if (notify)
        emit sigMainColorChanged(color);
}

QColor ZorColorPalette::getMainColor() const
{
    return m_mode == 0 && m_mainBlock ? m_mainBlock->color() : QColor(Qt::black);
}

void ZorColorPalette::setPaletteString(const QString &palette)
{
    m_list->setColorListByString(palette);
    refreshAddButton();
}

void ZorColorPalette::setPaletteLayout(int layout)
{
    m_layout = layout;
    m_list->layoutColorBlock(layout);
}

void ZorColorPalette::setPaletteChangedCallback(std::function<void(const QString &)> callback)
{
    m_callback = std::move(callback);
}

void ZorColorPalette::setWaitingColor(int index, const QColor &color)
{
    ZorColorBlock *block = m_list->getColorBlock(index);
    if (!block || block->color() == color)
        return;
    block->setColor(color);
    onPaletteChanged();
}

void ZorColorPalette::exchangeColor(int from, int to)
{
    ZorColorBlock *a = m_list->getColorBlock(from);
    ZorColorBlock *b = m_list->getColorBlock(to);
    if (!a || !b)
        return;
    const QColor first = a->color();
    a->setColor(b->color());
    b->setColor(first);
    onPaletteChanged();
}

void ZorColorPalette::deleteColor(int index)
{
    const int count = m_list->getColorBlockCount();
    if (count == 0)
        return;
    m_list->deleteColor(index >= 0 && index < count ? index : count - 1);
    refreshAddButton();
    onPaletteChanged();
}

void ZorColorPalette::onAddColorButtonClicked()
{
    if (m_list->getColorBlockCount() >= MaxColors)
        return;
    bool cancelled = true;
    const QColor color = getColorByDialog(QColor("#3388ff"), this, tr("Choose Color"), {},
                                          QColorDialog::ShowAlphaChannel, &cancelled);
    if (cancelled)
        return;
    m_list->addColor(color);
    refreshAddButton();
    onPaletteChanged();
}

void ZorColorPalette::refreshAddButton()
{
    if (m_addButton)
        m_addButton->setEnabled(m_list->getColorBlockCount() < MaxColors);
}

void ZorColorPalette::onPaletteChanged()
{
    if (m_mode == 1) {
        if (m_callback)
            m_callback(m_list->getColorListString());
        return;
    }
    m_changed = true;
}

void ZorColorPalette::applyWheelEvent(QWheelEvent *event)
{
    if (wheelEventLimited(event, 50))
        return;
    if (m_mode != 0)
        return;
    QColor color = getMainColor();
    const int delta = event->angleDelta().y();
    if (delta > 0) {
        if (color.alpha() == 255)
            return;
        color.setAlpha(std::min(255, color.alpha() + 20));
    } else if (delta < 0) {
        if (color.alpha() < 51)
            return;
        color.setAlpha(color.alpha() - 20);
    }
    setMainColor(color, true);
}

void ZorColorPalette::setMainThemeColor(const QColor *color)
{
    mMainColor = color;
}

const QColor *ZorColorPalette::mainThemeColor()
{
    if (!mMainColor) {
        qWarning("mMainColor is nullptr");
        mMainColor = new QColor(Qt::black);
    }
    return mMainColor;
}

QBrush ZorColorPalette::getTranstiledBrush(int cellSize)
{
    static QBrush brush;
    static int brushCell = 0;
    if (cellSize != brushCell) {
        brush = genTransparentGridBrush(cellSize, Qt::white, QColor(Qt::lightGray));
        brushCell = cellSize;
    }
    return brush;
}

ZorColorBlockListWidget::ZorColorBlockListWidget(ZorColorPaletteShape shape, int size, const QString &palette,
                                                 int layout, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_layout(layout)
    , m_shape(shape)
{
    setFixedHeight(size);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setColorListByString(palette);
}

ZorColorBlockListWidget::~ZorColorBlockListWidget()
{
    for (ZorColorBlock *block : qAsConst(m_blocks))
        block->deleteLater();
}

QString ZorColorBlockListWidget::colorListToString(const QList<QColor> &colors)
{
    QString text;
    for (const QColor &color : colors) {
        text += color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
        text += QLatin1Char(',');
    }
    return text;
}

QList<QColor> ZorColorBlockListWidget::stringToColorList(const QString &palette)
{
    QList<QColor> colors;
    int examined = 0;
    for (const QString &entry : palette.split(QLatin1Char(','))) {
        if (entry.isEmpty())
            continue;
        if (examined++ >= ZorColorPalette::MaxColors)
            break;
        QColor color;
        color.setNamedColor(entry);
        if (color.isValid())
            colors.append(color);
    }
    return colors;
}

void ZorColorBlockListWidget::setColorListByString(const QString &palette)
{
    setColorList(stringToColorList(palette));
}

void ZorColorBlockListWidget::setColorList(const QList<QColor> &colors)
{
    while (m_blocks.size() > colors.size())
        m_blocks.takeLast()->deleteLater();
    for (int i = m_blocks.size(); i < colors.size(); ++i) {
        auto *block = new ZorColorBlock(i, colors.at(i), m_shape, this);
        block->show();
        m_blocks.append(block);
    }
    if (colors.isEmpty()) {
        setFixedWidth(1);
        return;
    }
    for (int i = 0; i < colors.size(); ++i)
        m_blocks.at(i)->setColor(colors.at(i));
    layoutColorBlock(m_layout);
}

void ZorColorBlockListWidget::layoutColorBlock(int layout)
{
    m_layout = layout;
    const int count = m_blocks.size();
    if (count == 0)
        return;
    const bool oneRow = layout == ZorColorPalette::LayoutSingleLine
                        || (layout == ZorColorPalette::LayoutAuto && count < 8);
    if (oneRow) {
        for (int i = 0; i < count; ++i) {
            m_blocks.at(i)->setBlockWidth(m_size);
            m_blocks.at(i)->move(i * m_size, 0);
        }
        setFixedWidth(count * m_size);
        return;
    }
    const int half = m_size / 2;
    for (int i = 0; i < count; ++i) {
        m_blocks.at(i)->setBlockWidth(half);
        m_blocks.at(i)->move((i / 2) * half, i % 2 == 0 ? 0 : half);
    }
    setFixedWidth((count + 1) / 2 * half);
}

QList<QColor> ZorColorBlockListWidget::getColorList() const
{
    QList<QColor> colors;
    for (ZorColorBlock *block : m_blocks)
        colors.append(block->color());
    return colors;
}

QString ZorColorBlockListWidget::getColorListString() const
{
    return colorListToString(getColorList());
}

ZorColorBlock *ZorColorBlockListWidget::getColorBlock(int index) const
{
    return m_blocks.value(index, nullptr);
}

void ZorColorBlockListWidget::addColor(const QColor &color)
{
    if (m_blocks.size() >= ZorColorPalette::MaxColors)
        return;
    setColorList(getColorList() << color);
}

void ZorColorBlockListWidget::deleteColor(int index)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    QList<QColor> colors = getColorList();
    colors.removeAt(index);
    setColorList(colors);
}

ZorColorDeleteButton::ZorColorDeleteButton(ZorColorPalette *palette)
    : QPushButton(palette)
    , m_palette(palette)
{
    setProperty("SmallIconFont", "1");
    setStyleSheet(QStringLiteral("QPushButton{color: red;}"));
    setText(QString(QChar(0xEAFB)));
    // A colour dropped on the button goes too.
    setToolTip(tr("Delete color"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setAcceptDrops(true);
    connect(this, &QPushButton::clicked, this, &ZorColorDeleteButton::onClicked);
}

void ZorColorDeleteButton::onClicked()
{
    m_palette->deleteColor(-1);
}

void ZorColorDeleteButton::dragEnterEvent(QDragEnterEvent *event)
{
    int index = -1;
    if (indexDragFrom(event->mimeData(), m_palette, &index) == IndexDrag::Valid)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZorColorDeleteButton::dropEvent(QDropEvent *event)
{
    int index = -1;
    if (indexDragFrom(event->mimeData(), m_palette, &index) != IndexDrag::Valid) {
        event->ignore();
        return;
    }
    m_palette->deleteColor(index);
    event->acceptProposedAction();
}

ZorColorGapLine::ZorColorGapLine(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedHeight(size);
    setFixedWidth(int(std::ceil(size * 0.25)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZorColorGapLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128, 80), std::ceil(m_size / 32.0), Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    const double x = width() / 2;
    painter.drawLine(QPointF(x, 0.2 * m_size), QPointF(x, 0.8 * m_size));
}
