#include "presetlistpanel.h"

#include "zw2divider.h"
#include "zw2iconbutton.h"
#include "zw2pushbutton.h"
#include "zw2scrollbar.h"

#include <QDataStream>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

int px(double value, double r)
{
    return int(std::round(value * r));
}

double viewPixelRatio(const QWidget *view)
{
    const QVariant value = view ? view->property(PresetListDelegate::PIXEL_RATIO_PROPERTY) : QVariant();
    bool ok = false;
    const double r = value.toDouble(&ok);
    return ok && r > 0 ? r : 1.0;
}

QColor viewColor(const QWidget *view, const char *name, const QColor &fallback)
{
    const QVariant value = view ? view->property(name) : QVariant();
    if (value.canConvert<QColor>()) {
        const QColor color = value.value<QColor>();
        if (color.isValid())
            return color;
    }
    return fallback;
}

QColor halfAlpha(QColor color)
{
    color.setAlphaF(color.alphaF() / 2);
    return color;
}

} // namespace

int PresetListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_presets.size();
}

QVariant PresetListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_presets.size())
        return QVariant();
    const PresetShotRect &preset = m_presets.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return preset.displayName();
    case Qt::ToolTipRole:
        return PlainTextToolTip(preset.displayDescription());
    case SubtitleRole:
        return preset.displayDescription();
    default:
        return QVariant();
    }
}

Qt::ItemFlags PresetListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

Qt::DropActions PresetListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList PresetListModel::mimeTypes() const
{
    return {QString::fromLatin1(kRowMimeType)};
}

QByteArray PresetListModel::rowPayload(int row)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << qint32(row);
    return payload;
}

QMimeData *PresetListModel::mimeData(const QModelIndexList &indexes) const
{
    auto *data = new QMimeData;
    if (!indexes.isEmpty())
        data->setData(QString::fromLatin1(kRowMimeType), rowPayload(indexes.first().row()));
    return data;
}

bool PresetListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (action != Qt::MoveAction || !data || !data->hasFormat(QString::fromLatin1(kRowMimeType)))
        return false;
    const QByteArray payload = data->data(QString::fromLatin1(kRowMimeType));
    QDataStream stream(payload);
    stream.setByteOrder(QDataStream::BigEndian);
    qint32 source = -1;
    stream >> source;
    if (stream.status() != QDataStream::Ok)
        source = -1;
    const int count = m_presets.size();
    if (source < 0 || source >= count)
        return false;
    int target = row >= 0 ? row : (parent.isValid() ? parent.row() : count);
    target = qBound(0, target, count);
    if (target == source || target == source + 1)
        return false;
    if (!beginMoveRows(QModelIndex(), source, source, QModelIndex(), target))
        return false;
    const PresetShotRect preset = m_presets.takeAt(source);
    m_presets.insert(target > source ? target - 1 : target, preset);
    endMoveRows();
    return true;
}

void PresetListModel::setPresets(const QList<PresetShotRect> &presets)
{
    beginResetModel();
    m_presets = presets;
    endResetModel();
}

QSize PresetListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double r = viewPixelRatio(option.widget);
    if (!index.model())
        return QSize(0, px(56, r));
    const bool last = index.row() == index.model()->rowCount(index.parent()) - 1;
    return QSize(0, px(last ? 52 : 56, r));
}

void PresetListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    const double r = viewPixelRatio(view);
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    QColor title = selected ? viewColor(view, SELECTED_TITLE_COLOR_PROPERTY, option.palette.highlightedText().color())
                            : viewColor(view, TITLE_COLOR_PROPERTY, option.palette.text().color());
    QColor subtitle = viewColor(view, SUBTITLE_COLOR_PROPERTY, option.palette.placeholderText().color());
    QColor background = viewColor(view, SELECTED_BACKGROUND_PROPERTY, option.palette.highlight().color());
    if (!enabled) {
        title = halfAlpha(title);
        subtitle = halfAlpha(subtitle);
        background = halfAlpha(background);
    }
    const QRect rect = option.rect;
    const int band = std::min(rect.height(), px(52, r));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        painter->drawRoundedRect(QRectF(rect.x(), rect.y(), rect.width(), band), 6 * r, 6 * r);
    }
    const int left = rect.x() + px(12, r);
    const int top = rect.y() + px(7, r);
    const int width = std::max(0, rect.width() - px(24, r));
    QFont titleFont = option.font;
    titleFont.setPixelSize(std::max(1, px(13, r)));
    titleFont.setWeight(57);
    QFont subtitleFont = option.font;
    subtitleFont.setPixelSize(std::max(1, px(12, r)));
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const QString titleText = titleMetrics.elidedText(index.data(PresetListModel::TitleRole).toString(), Qt::ElideRight, width);
    const QString subtitleRaw = index.data(PresetListModel::SubtitleRole).toString().trimmed();
    painter->setFont(titleFont);
    painter->setPen(title);
    if (!subtitleRaw.isEmpty()) {
        painter->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, titleText);
        painter->setFont(subtitleFont);
        painter->setPen(subtitle);
        painter->drawText(QRect(left, top + titleMetrics.height() + px(2, r), width, subtitleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(subtitleRaw, Qt::ElideRight, width));
    } else {
        painter->drawText(QRect(left, rect.y(), width, band), Qt::AlignLeft | Qt::AlignVCenter, titleText);
    }
    painter->restore();
}

PresetListPanel::PresetListPanel(QWidget *parent)
    : PresetColumn(parent)
    , m_model(new PresetListModel(this))
    , m_listArea(new QWidget(this))
    , m_view(new QListView(m_listArea))
    , m_scrollBar(new ZorWidget2::ScrollBar(Qt::Vertical, m_listArea))
    , m_footer(new QWidget(this))
    , m_titleLabel(new QLabel(m_footer))
    , m_countLabel(new QLabel(m_footer))
    , m_restoreButton(new ZorWidget2::IconButton(QChar(0xE6CC), m_footer))
    , m_newButton(new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Recommended, m_footer))
    , m_divider(new ZorWidget2::Divider(Qt::Horizontal, this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new PresetListDelegate(m_view));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setDragDropMode(QAbstractItemView::InternalMove);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDragDropOverwriteMode(false);
    m_view->setDropIndicatorShown(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setSpacing(0);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->installEventFilter(this);
    m_scrollBar->setObjectName(QStringLiteral("presetListScrollBar"));
    m_divider->setLineOpacity(0.38);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setTextFormat(Qt::PlainText);

    auto *areaLayout = new QVBoxLayout(m_listArea);
    areaLayout->addWidget(m_view);
    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->addWidget(m_titleLabel);
    footerLayout->addWidget(m_countLabel);
    footerLayout->addStretch();
    footerLayout->addWidget(m_restoreButton);
    footerLayout->addWidget(m_newButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_listArea, 1);
    layout->addWidget(m_footer);

    QScrollBar *builtIn = m_view->verticalScrollBar();
    connect(builtIn, &QScrollBar::rangeChanged, this, [this] { refreshScrollBar(); });
    connect(builtIn, &QScrollBar::valueChanged, m_scrollBar, &ZorWidget2::ScrollBar::setValue);
    connect(m_scrollBar, &ZorWidget2::ScrollBar::sigValueChanged, builtIn, &QScrollBar::setValue);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (!m_silent)
            Q_EMIT sigCurrentIndexChanged(current.isValid() ? current.row() : -1);
    });
    connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] {
        updateCount();
        Q_EMIT sigPresetsReordered(m_model->presets());
    });
    connect(m_newButton, &ZorWidget2::PushButton::sigClicked, this, &PresetListPanel::sigNewRequested);
    connect(m_restoreButton, &ZorWidget2::IconButton::sigClicked, this, &PresetListPanel::sigRestoreDefaultsRequested);

    retranslateUi();
    updateMetrics();
    updatePalette();
}

void PresetListPanel::setPresets(const QList<PresetShotRect> &presets)
{
    const QList<PresetShotRect> old = m_model->presets();
    const int oldRow = currentIndex();
    const bool hadSelection = oldRow >= 0 && oldRow < old.size();
    const PresetShotRect remembered = hadSelection ? old.at(oldRow) : PresetShotRect();

    m_silent = true;
    m_model->setPresets(presets);
    int row = -1;
    if (hadSelection) {
        if (oldRow < presets.size() && ScreenshotPresetsEqual(presets.at(oldRow), remembered)) {
            row = oldRow;
        } else {
            for (int i = 0; i < presets.size() && row < 0; ++i) {
                if (ScreenshotPresetsEqual(presets.at(i), remembered))
                    row = i;
            }
            if (row < 0 && !presets.isEmpty())
                row = std::min(oldRow, presets.size() - 1);
        }
    }
    setCurrentIndex(row);
    m_silent = false;
    updateCount();

    if (hadSelection) {
        if (row < 0 || row != oldRow || !ScreenshotPresetsEqual(presets.at(row), remembered))
            Q_EMIT sigCurrentIndexChanged(row);
    } else if (oldRow >= old.size()) {
        Q_EMIT sigCurrentIndexChanged(-1);
    }
}

QList<PresetShotRect> PresetListPanel::presets() const
{
    return m_model->presets();
}

int PresetListPanel::currentIndex() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PresetListPanel::setCurrentIndex(int row)
{
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(row);
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_view->scrollTo(index);
    } else {
        m_view->selectionModel()->clearSelection();
        m_view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
}

void PresetListPanel::setRestoreDefaultsEnabled(bool enabled)
{
    m_restoreButton->setEnabled(enabled);
}

QSize PresetListPanel::sizeHint() const
{
    const double r = PixelRatio();
    return QSize(px(220, r), px(420, r));
}

void PresetListPanel::refreshScrollBar()
{
    const QScrollBar *builtIn = m_view->verticalScrollBar();
    m_scrollBar->setRange(builtIn->minimum(), builtIn->maximum());
    m_scrollBar->setPageStep(builtIn->pageStep());
    m_scrollBar->setSingleStep(builtIn->singleStep());
    m_scrollBar->setValue(builtIn->value());
    m_scrollBar->setVisible(builtIn->maximum() > builtIn->minimum());
    const QRect view = m_view->geometry();
    m_scrollBar->setGeometry(view.right() + 1, view.top(), m_scrollBar->sizeHint().width(), view.height());
    m_scrollBar->raise();
}

void PresetListPanel::updateCount()
{
    const int count = m_model->rowCount();
    m_countLabel->setText(tr("%n items", nullptr, count));
}

void PresetListPanel::placeDivider()
{
    m_divider->setGeometry(0, m_footer->y(), width(), m_divider->sizeHint().height());
    m_divider->raise();
}

void PresetListPanel::updateMetrics()
{
    const double r = PixelRatio();
    setFixedWidth(px(220, r));
    m_listArea->layout()->setContentsMargins(px(8, r), px(8, r), px(8, r) + m_scrollBar->sizeHint().width(),
                                             px(8, r));
    m_view->setProperty(PresetListDelegate::PIXEL_RATIO_PROPERTY, r);
    m_view->doItemsLayout();
    m_footer->setFixedHeight(px(40, r));
    m_footer->layout()->setContentsMargins(px(12, r), px(8, r), px(12, r), px(8, r));
    m_footer->layout()->setSpacing(px(4, r));
    m_newButton->setFixedWidth(px(72, r));
    QFont title = font();
    title.setPixelSize(std::max(1, px(12, r)));
    title.setWeight(57);
    m_titleLabel->setFont(title);
    title.setWeight(QFont::Normal);
    m_countLabel->setFont(title);
    placeDivider();
}

void PresetListPanel::updatePalette()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QPalette palette = m_view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Text, group == QPalette::Disabled ? theme.muted : theme.foreground);
        palette.setColor(group, QPalette::Highlight, theme.accentSoft);
        palette.setColor(group, QPalette::HighlightedText, theme.accentSoftForeground);
    }
    m_view->setPalette(palette);
    m_view->setProperty(PresetListDelegate::TITLE_COLOR_PROPERTY, theme.foreground);
    m_view->setProperty(PresetListDelegate::SUBTITLE_COLOR_PROPERTY, theme.muted);
    m_view->setProperty(PresetListDelegate::SELECTED_TITLE_COLOR_PROPERTY, theme.accentSoftForeground);
    m_view->setProperty(PresetListDelegate::SELECTED_BACKGROUND_PROPERTY, theme.accentSoft);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::Active, QPalette::WindowText, theme.foreground);
    titlePalette.setColor(QPalette::Inactive, QPalette::WindowText, theme.foreground);
    titlePalette.setColor(QPalette::Disabled, QPalette::WindowText, theme.muted);
    m_titleLabel->setPalette(titlePalette);
    QPalette countPalette = m_countLabel->palette();
    countPalette.setColor(QPalette::WindowText, theme.muted);
    m_countLabel->setPalette(countPalette);
    m_view->viewport()->update();
}

void PresetListPanel::retranslateUi()
{
    m_view->setAccessibleName(tr("Preset list"));
    m_scrollBar->setAccessibleName(tr("Preset list scroll bar"));
    m_restoreButton->setToolTip(tr("Restore default presets"));
    m_restoreButton->setAccessibleName(tr("Restore default presets"));
    m_titleLabel->setText(tr("Presets"));
    m_newButton->setText(tr("+ New"));
    m_newButton->setAccessibleName(tr("Create preset"));
    updateCount();
}

bool PresetListPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
        refreshScrollBar();
    return BaseWidget::eventFilter(watched, event);
}

void PresetListPanel::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    placeDivider();
}

void PresetListPanel::restyle()
{
    updateMetrics();
    updatePalette();
}

void PresetListPanel::onPixelRatioChanged()
{
    updateMetrics();
}

void PresetListPanel::onThemeChanged()
{
    updatePalette();
}
