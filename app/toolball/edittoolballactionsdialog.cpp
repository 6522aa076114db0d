#include "edittoolballactionsdialog.h"

#include "deskbarstyle.h"
#include "zormonitors.h"

#include "zorbelicon.h"
#include "zorcombobox.h"
#include "zordragsnapshot.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>

using namespace DeskBarRules;

namespace {
constexpr ushort kHandleGlyph = 0xE623;

int scaled(double n, double ratio) { return int(n * ratio); }
} // namespace

// ---- Row ------------------------------------------------------------------

ToolBallActionItemWidget::ToolBallActionItemWidget(const ZorDesktopBar::ActionInfo &action, double ratio,
                                                   QWidget *parent)
    : QFrame(parent), m_action(action), m_ratio(ratio)
{
    qRegisterMetaType<ToolBallActionItemWidget *>();
    setObjectName(QStringLiteral("ToolBallActionItemWidget"));
    setCursor(Qt::ArrowCursor);
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(scaled(8, ratio), 0, scaled(8, ratio), 0);
    layout->setSpacing(scaled(8, ratio));
    const double device = std::max(1.0, getDevicePixelRatio(QGuiApplication::screenAt(QCursor::pos())));

    m_handle = new QLabel(this);
    m_handle->setObjectName(QStringLiteral("HandleIcon"));
    m_handle->setPixmap(ZorbelIcon::PixmapForScreen(QChar(kHandleGlyph), QColor(0xb4, 0xb4, 0xb4),
                                                    scaled(16, ratio), device));
    m_handle->setFixedSize(scaled(20, ratio), scaled(20, ratio));
    m_handle->setAlignment(Qt::AlignCenter);
    m_handle->setCursor(Qt::SizeAllCursor);
    layout->addWidget(m_handle, 0, Qt::AlignVCenter);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ActionIcon"));
    if (!action.icon.isEmpty()) {
        icon->setPixmap(ZorbelIcon::PixmapForScreen(
            action.icon.at(0), ZorStyleTheme::instance()->color(QStringLiteral("ColorFgIcon")), scaled(20, ratio), device));
    }
    icon->setFixedSize(scaled(24, ratio), scaled(24, ratio));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto *name = new QLabel(action.title, this);
    name->setObjectName(QStringLiteral("NameLabel"));
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(name, 1, Qt::AlignVCenter);

    m_combo = new ZorStyledComboBox(this);
    m_combo->setObjectName(QStringLiteral("VisibilityCombo"));
    m_combo->addItem(tr("Always Show"), 0);
    m_combo->addItem(tr("More Tools"), 1);
    m_combo->addItem(tr("Always Hide"), 2);
    m_combo->setFixedWidth(scaled(140, ratio));
    m_combo->setCursor(Qt::ArrowCursor);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    m_combo->setMaxVisibleItems(3);
    m_combo->view()->setObjectName(QStringLiteral("VisibilityComboView"));
    m_combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_combo->setCurrentIndex(0);
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ToolBallActionItemWidget::onVisibilityModeChanged);
    layout->addWidget(m_combo, 0, Qt::AlignVCenter);
    setFixedHeight(scaled(40, ratio));
}

ToolBallActionItemWidget::VisibilityMode ToolBallActionItemWidget::visibilityMode() const
{
    return VisibilityMode(m_combo->currentIndex());
}

void ToolBallActionItemWidget::setVisibilityMode(VisibilityMode mode) { m_combo->setCurrentIndex(int(mode)); }

void ToolBallActionItemWidget::onVisibilityModeChanged(int index)
{
    emit sigVisibilityModeChanged(this, VisibilityMode(index));
}

void ToolBallActionItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_handle->geometry().contains(event->pos())) {
        m_pressPos = event->pos();
        m_dragging = false;
        m_handle->setCursor(Qt::ClosedHandCursor);
    }
    QFrame::mousePressEvent(event);
}

void ToolBallActionItemWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_pressPos.isNull()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    if (!m_dragging && (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        emit sigDragStarted(this);
    }
    if (m_dragging)
        emit sigDragging(this, event->globalPos());
    QFrame::mouseMoveEvent(event);
}

void ToolBallActionItemWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_handle->setCursor(Qt::SizeAllCursor);
        m_pressPos = QPoint();
        if (m_dragging) {
            m_dragging = false;
            emit sigDragFinished(this);
        }
    }
    QFrame::mouseReleaseEvent(event);
}

void ToolBallActionItemWidget::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QFrame::paintEvent(event);
}

// ---- Dialog ---------------------------------------------------------------

EditToolBallActionsDialog::EditToolBallActionsDialog(QList<ZorDesktopBar::ActionInfo> *actions, QString *alwaysShow,
                                                     QString *more, QString *alwaysHide, QWidget *parent)
    : QDialog(parent), m_actions(actions), m_alwaysShow(alwaysShow), m_more(more), m_alwaysHide(alwaysHide)
{
    if (actions)
        m_openingActions = *actions;
    if (alwaysShow)
        m_openingShow = *alwaysShow;
    if (more)
        m_openingMore = *more;
    if (alwaysHide)
        m_openingHide = *alwaysHide;
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    m_ratio = getPixelRatio(QCursor::pos());
    setupUi();
    ApplyDeskBarStyle(this, m_ratio);
    loadActionItems();
}

void EditToolBallActionsDialog::setupUi()
{
    const double r = m_ratio;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *rowsSection = new QWidget(this);
    auto *rowsLayout = new QVBoxLayout(rowsSection);
    rowsLayout->setContentsMargins(scaled(16, r), scaled(16, r), scaled(16, r), 0);
    rowsLayout->setSpacing(0);
    m_container = new QWidget(rowsSection);
    m_container->setObjectName(QStringLiteral("ToolBallActionItemsContainer"));
    m_container->setAttribute(Qt::WA_StyledBackground);
    m_containerLayout = new QVBoxLayout(m_container);
    m_containerLayout->setContentsMargins(scaled(8, r), scaled(8, r), scaled(8, r), scaled(8, r));
    m_containerLayout->setSpacing(scaled(4, r));
    m_containerLayout->setAlignment(Qt::AlignTop);
    rowsLayout->addWidget(m_container);
    layout->addWidget(rowsSection);

    auto *tipSection = new QWidget(this);
    auto *tipLayout = new QVBoxLayout(tipSection);
    tipLayout->setContentsMargins(scaled(16, r), scaled(12, r), scaled(16, r), 0);
    auto *tip = new QLabel(tr("* Drag items to adjust order. Use the dropdown to change where each action appears."),
                           tipSection);
    tip->setObjectName(QStringLiteral("DragTipsLabel"));
    tip->setWordWrap(true);
    tipLayout->addWidget(tip);
    layout->addWidget(tipSection);

    auto *buttonsSection = new QWidget(this);
    buttonsSection->setObjectName(QStringLiteral("ToolBallButtonsContainer"));
    buttonsSection->setAttribute(Qt::WA_StyledBackground);
    auto *buttonsLayout = new QVBoxLayout(buttonsSection);
    buttonsLayout->setContentsMargins(scaled(16, r), scaled(16, r), scaled(16, r), scaled(16, r));
    auto *row = new QHBoxLayout;
    row->setSpacing(scaled(8, r));
    auto *restore = new QPushButton(tr("Restore Defaults"), buttonsSection);
    restore->setObjectName(QStringLiteral("BtnRestore"));
    auto *confirm = new QPushButton(tr("Confirm"), buttonsSection);
    confirm->setObjectName(QStringLiteral("BtnConfirm"));
    auto *cancel = new QPushButton(tr("Cancel"), buttonsSection);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addWidget(restore);
    row->addStretch();
    row->addWidget(confirm);
    row->addWidget(cancel);
    buttonsLayout->addLayout(row);
    layout->addWidget(buttonsSection);
    connect(restore, &QPushButton::clicked, this, &EditToolBallActionsDialog::onRestoreDefaults);
    connect(confirm, &QPushButton::clicked, this, &EditToolBallActionsDialog::onApplyChanges);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void EditToolBallActionsDialog::loadActionItems()
{
    for (ToolBallActionItemWidget *row : qAsConst(m_rows)) {
        m_containerLayout->removeWidget(row);
        delete row;
    }
    m_rows.clear();
    if (!m_actions)
        return;
    QStringList keys;
    for (const ZorDesktopBar::ActionInfo &action : qAsConst(*m_actions))
        keys.append(action.key);
    const QList<Row> order = customiseRows(keys, m_alwaysShow ? *m_alwaysShow : QString(), m_more ? *m_more : QString(),
                                           m_alwaysHide ? *m_alwaysHide : QString());
    for (const Row &entry : order) {
        const ZorDesktopBar::ActionInfo &action = m_actions->at(keys.lastIndexOf(entry.key));
        auto *row = new ToolBallActionItemWidget(action, m_ratio, m_container);
        row->setVisibilityMode(ToolBallActionItemWidget::VisibilityMode(entry.mode));
        connect(row, &ToolBallActionItemWidget::sigDragStarted, this, &EditToolBallActionsDialog::onItemDragStarted);
        connect(row, &ToolBallActionItemWidget::sigDragging, this, &EditToolBallActionsDialog::onItemDragging);
        connect(row, &ToolBallActionItemWidget::sigDragFinished, this, &EditToolBallActionsDialog::onItemDragFinished);
        connect(row, &ToolBallActionItemWidget::sigVisibilityModeChanged, this,
                &EditToolBallActionsDialog::onVisibilityModeChanged);
        m_rows.append(row);
        m_containerLayout->addWidget(row);
    }
}

int EditToolBallActionsDialog::exec()
{
    m_ratio = getPixelRatio(QCursor::pos());
    m_container->adjustSize();
    QCoreApplication::processEvents();
    const QSize hint = m_container->sizeHint();
    const auto round = [this](double n) { return int(std::lround(n * m_ratio)); };
    const int width = round(m_dialogWidth);
    const int height = round(20) + round(32) + hint.height() + 2 * (round(16) + round(12));
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(width, height);
    ZorMonitors::centreOnPointerMonitor(this);
    return QDialog::exec();
}

QList<VisibilityMode> EditToolBallActionsDialog::modes() const
{
    QList<VisibilityMode> list;
    for (const ToolBallActionItemWidget *row : m_rows)
        list.append(VisibilityMode(row->visibilityMode()));
    return list;
}

void EditToolBallActionsDialog::rebuildLayout()
{
    while (m_containerLayout->count() > 0)
        delete m_containerLayout->takeAt(0);
    for (ToolBallActionItemWidget *row : qAsConst(m_rows)) {
        row->show();
        m_containerLayout->addWidget(row);
    }
}

void EditToolBallActionsDialog::layOutWithPlaceholder()
{
    while (m_containerLayout->count() > 0)
        delete m_containerLayout->takeAt(0);
    int seen = 0;
    bool placed = false;
    for (ToolBallActionItemWidget *row : qAsConst(m_rows)) {
        if (row == m_dragged)
            continue;
        if (seen == m_placeholderIndex) {
            m_containerLayout->addWidget(m_placeholder);
            placed = true;
        }
        row->show();
        m_containerLayout->addWidget(row);
        ++seen;
    }
    if (!placed)
        m_containerLayout->addWidget(m_placeholder);
}

void EditToolBallActionsDialog::onItemDragStarted(ToolBallActionItemWidget *widget)
{
    m_dragged = widget;
    m_dragStart = m_rows.indexOf(widget);
    m_dragOffset = widget->mapFromGlobal(QCursor::pos());
    m_snapshot = ZorWidget::NewDragSnapshot(widget->grab(), 0.9);
    m_snapshot->move(QCursor::pos() - m_dragOffset);
    m_snapshot->show();
    widget->hide();
    m_placeholder = new QWidget(m_container);
    m_placeholder->setObjectName(QStringLiteral("DragPlaceholder"));
    m_placeholder->setFixedHeight(widget->height());
    m_placeholder->setStyleSheet(QStringLiteral("background-color: rgba(0, 120, 215, 0.3); border-radius: 4px;"));
    m_placeholderIndex = m_dragStart;
    layOutWithPlaceholder();
}

void EditToolBallActionsDialog::onItemDragging(ToolBallActionItemWidget *widget, const QPoint &globalPos)
{
    Q_UNUSED(widget)
    if (m_snapshot)
        m_snapshot->move(globalPos - m_dragOffset);
    if (!m_placeholder || !m_dragged)
        return;
    const int index = calculateInsertIndex(globalPos);
    if (index < 0 || index == m_placeholderIndex)
        return;
    m_placeholderIndex = index;
    layOutWithPlaceholder();
}

int EditToolBallActionsDialog::calculateInsertIndex(const QPoint &globalPos) const
{
    const QPoint local = m_container->mapFromGlobal(globalPos);
    int count = 0;
    int result = 0;
    for (int i = 0; i < m_containerLayout->count(); ++i) {
        QWidget *widget = m_containerLayout->itemAt(i)->widget();
        if (!widget || widget == m_placeholder)
            continue;
        ++count;
        if (widget->geometry().top() + widget->height() / 2 < local.y())
            result = count;
    }
    return std::max(0, result);
}

void EditToolBallActionsDialog::onItemDragFinished(ToolBallActionItemWidget *widget)
{
    if (widget != m_dragged)
        return;
    const RowDrop drop = dropRow(modes(), m_dragStart, m_placeholderIndex);
    if (m_snapshot) {
        m_snapshot->hide();
        m_snapshot->deleteLater();
    }
    if (m_placeholder) {
        m_containerLayout->removeWidget(m_placeholder);
        delete m_placeholder;
        m_placeholder = nullptr;
    }
    m_placeholderIndex = -1;
    if (drop.index != m_dragStart && m_dragStart >= 0)
        m_rows.move(m_dragStart, drop.index);
    if (int(widget->visibilityMode()) != int(drop.mode)) {
        m_updating = true;
        widget->setVisibilityMode(ToolBallActionItemWidget::VisibilityMode(drop.mode));
        m_updating = false;
    }
    widget->show();
    rebuildLayout();
    m_dragged = nullptr;
    m_dragStart = -1;
}

void EditToolBallActionsDialog::onVisibilityModeChanged(ToolBallActionItemWidget *widget,
                                                        ToolBallActionItemWidget::VisibilityMode)
{
    if (m_updating)
        return;
    const int row = m_rows.indexOf(widget);
    if (row < 0)
        return;
    const int target = rowIndexAfterModeChange(modes(), row);
    if (target != row)
        m_rows.move(row, target);
    rebuildLayout();
}

void EditToolBallActionsDialog::onApplyChanges()
{
    if (m_actions) {
        QList<ZorDesktopBar::ActionInfo> ordered;
        QStringList lists[3];
        for (const ToolBallActionItemWidget *row : qAsConst(m_rows)) {
            ordered.append(row->action());
            lists[row->visibilityMode()].append(row->action().key);
        }
        *m_actions = ordered;
        QString *targets[3] = {m_alwaysShow, m_more, m_alwaysHide};
        for (int i = 0; i < 3; ++i) {
            if (targets[i])
                *targets[i] = lists[i].join(QLatin1Char(','));
        }
    }
    accept();
}

void EditToolBallActionsDialog::onRestoreDefaults()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&EditToolBallActionsDialog::sigRestoreDefaultsRequested))) {
        emit sigRestoreDefaultsRequested();
    } else {
        if (m_actions)
            *m_actions = m_openingActions;
        if (m_alwaysShow)
            *m_alwaysShow = m_openingShow;
        if (m_more)
            *m_more = m_openingMore;
        if (m_alwaysHide)
            *m_alwaysHide = m_openingHide;
    }
    loadActionItems();
}
