#include "edititemcolumn.h"

#include "zorbelicon.h"

#include <QApplication>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>
#include <QVBoxLayout>

const char *const kEditItemMimeType = "application/x-edititem";

namespace {

constexpr int kIconAnimationMs = 120;
constexpr int kPressGuardMs = 100;
constexpr int kMaxHeight = 16777215;

bool carriesEditItem(const QMimeData *mime)
{
    return mime && mime->hasFormat(QLatin1String(kEditItemMimeType));
}

} // namespace

QString editItemNameFromMime(const QMimeData *mime)
{
    if (!carriesEditItem(mime))
        return QString();
    QByteArray data = mime->data(QLatin1String(kEditItemMimeType));
    const int zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    return QString::fromUtf8(data);
}

void animateWidgetPosition(QMap<QWidget *, QPointer<QPropertyAnimation>> &animations, QWidget *widget,
                           const QPoint &target, int durationMs)
{
    if (!widget)
        return;
    if (QPropertyAnimation *running = animations.value(widget)) {
        if (running->endValue().toPoint() == target)
            return;
        running->stop();
        running->deleteLater();
    }
    animations.remove(widget);
    if (widget->pos() == target)
        return;
    auto *animation = new QPropertyAnimation(widget, "pos", widget);
    animation->setDuration(durationMs);
    animation->setStartValue(widget->pos());
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animations.insert(widget, animation);
    QObject::connect(animation, &QPropertyAnimation::finished, animation, [&animations, widget, animation] {
        if (animations.value(widget) == animation)
            animations.remove(widget);
        animation->deleteLater();
    });
    animation->start();
}

void stopWidgetAnimations(QMap<QWidget *, QPointer<QPropertyAnimation>> &animations)
{
    for (const QPointer<QPropertyAnimation> &animation : qAsConst(animations)) {
        if (animation) {
            animation->stop();
            animation->deleteLater();
        }
    }
    animations.clear();
}

// ---- EditItemIconLabel

QElapsedTimer EditItemIconLabel::sLastDragEndTime;

EditItemIconLabel::EditItemIconLabel(QWidget *parent)
    : ZorIconLabel(parent)
{
    setCursor(Qt::OpenHandCursor);
}

void EditItemIconLabel::recordDragEndTime()
{
    sLastDragEndTime.restart();
}

void EditItemIconLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (sLastDragEndTime.isValid() && sLastDragEndTime.elapsed() < kPressGuardMs) {
            event->ignore();
            return;
        }
        mPressPos = event->pos();
        mDragging = false;
        mPressed = true;
        setCursor(Qt::ClosedHandCursor);
        // Accepted, so that the moves that start the drag come here.
        event->accept();
        return;
    }
    ZorIconLabel::mousePressEvent(event);
}

void EditItemIconLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mPressed)
        return;
    if (!mDragging && (event->pos() - mPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        mDragging = true;
        startDrag();
        return;
    }
    ZorIconLabel::mouseMoveEvent(event);
}

void EditItemIconLabel::mouseReleaseEvent(QMouseEvent *event)
{
    setCursor(Qt::OpenHandCursor);
    mDragging = false;
    mPressed = false;
    ZorIconLabel::mouseReleaseEvent(event);
}

void EditItemIconLabel::startDrag()
{
    QPointer<EditItemIconLabel> self(this);
    Q_EMIT sigDragStarted(this);
    if (!self) {
        qWarning() << "[EditItemIconLabel::startDrag] Drag source was destroyed when drag started";
        return;
    }
    auto *mime = new QMimeData;
    mime->setText(mEditItemName);
    mime->setData(QLatin1String(kEditItemMimeType), mEditItemName.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QColor color = iconColor().isValid() ? iconColor() : palette().color(QPalette::WindowText);
    const QPixmap pixmap = ZorbelIcon::Pixmap(iconChar(), color, iconSize(), QMargins());
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    drag->exec(Qt::MoveAction);
    if (!self) {
        qWarning() << "[EditItemIconLabel::startDrag] Drag source was destroyed during drag";
        return;
    }
    recordDragEndTime();
    mPressed = false;
    mDragging = false;
    setCursor(Qt::OpenHandCursor);
    Q_EMIT sigDragFinished(this);
}

// ---- ColumnHandle

ColumnHandle::ColumnHandle(QWidget *parent)
    : ZorIconLabel(parent)
{
    setObjectName(QStringLiteral("ColumnHandle"));
    setCursor(Qt::SizeAllCursor);
}

void ColumnHandle::setIconRotation(double degrees)
{
    if (qFuzzyCompare(mIconRotation, degrees))
        return;
    mIconRotation = degrees;
    update();
}

void ColumnHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        mPressPos = event->pos();
        mDragging = false;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    ZorIconLabel::mousePressEvent(event);
}

void ColumnHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!mDragging && (event->pos() - mPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        mDragging = true;
        Q_EMIT sigDragStarted();
    }
    if (mDragging)
        Q_EMIT sigDragging(event->globalPos());
    ZorIconLabel::mouseMoveEvent(event);
}

void ColumnHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::SizeAllCursor);
        const bool wasDragging = mDragging;
        mDragging = false;
        if (wasDragging)
            Q_EMIT sigDragFinished();
    }
    ZorIconLabel::mouseReleaseEvent(event);
}

void ColumnHandle::paintEvent(QPaintEvent *)
{
    if (iconChar().isNull())
        return;
    QStyleOption option;
    option.initFrom(this);
    const QPainterPath outline = getZorbelIconFontPath(iconChar(), iconSize());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(mIconRotation);
    painter.translate(-iconSize() / 2.0, -iconSize() / 2.0);
    painter.fillPath(outline, option.palette.color(QPalette::WindowText));
}

// ---- EditItemColumn

EditItemColumn::EditItemColumn(QWidget *parent, double ratio)
    : QFrame(parent)
    , mRatio(ratio > 0 ? ratio : 1)
{
    mMainLayout = new QVBoxLayout(this);
    mMainLayout->setContentsMargins(0, 0, 0, 0);
    mMainLayout->setSpacing(0);
    mMainLayout->setAlignment(Qt::AlignTop);

    mHandleContainer = new QWidget(this);
    mHandleContainer->setObjectName(QStringLiteral("HandleContainer"));
    mHandleContainer->setAttribute(Qt::WA_StyledBackground);
    auto *handleLayout = new QVBoxLayout(mHandleContainer);
    handleLayout->setContentsMargins(0, metric(4), 0, metric(4));
    handleLayout->setSpacing(0);
    mHandle = new ColumnHandle(mHandleContainer);
    mHandle->setIconChar(QChar(0xE623));
    mHandle->setIconSize(metric(20));
    mHandle->setFixedSize(metric(20), metric(20));
    mHandle->setIconRotation(90);
    handleLayout->addWidget(mHandle, 0, Qt::AlignHCenter);
    mMainLayout->addWidget(mHandleContainer);

    mIconsContainer = new QWidget(this);
    mIconsContainer->setObjectName(QStringLiteral("IconsContainer"));
    mIconsContainer->setAttribute(Qt::WA_StyledBackground);
    mIconsLayout = new QVBoxLayout(mIconsContainer);
    mIconsLayout->setContentsMargins(0, metric(8), 0, metric(8));
    mIconsLayout->setSpacing(metric(16));
    mIconsLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    mMainLayout->addWidget(mIconsContainer, 1);

    connect(mHandle, &ColumnHandle::sigDragStarted, this, &EditItemColumn::onHandleDragStarted);
    connect(mHandle, &ColumnHandle::sigDragging, this, &EditItemColumn::onHandleDragging);
    connect(mHandle, &ColumnHandle::sigDragFinished, this, &EditItemColumn::onHandleDragFinished);
    setAcceptDrops(true);
}

EditItemColumn::~EditItemColumn()
{
    stopWidgetAnimations(mIconAnimations);
}

EditItemIconLabel *EditItemColumn::findEditItemIcon(const QString &name) const
{
    for (EditItemIconLabel *icon : mIcons) {
        if (icon->editItemName() == name)
            return icon;
    }
    return nullptr;
}

void EditItemColumn::connectLocalDrag(EditItemIconLabel *icon)
{
    disconnectLocalDrag(icon);
    connect(icon, &EditItemIconLabel::sigDragStarted, this, &EditItemColumn::onLocalIconDragStarted);
    connect(icon, &EditItemIconLabel::sigDragFinished, this, &EditItemColumn::onLocalIconDragFinished);
}

void EditItemColumn::disconnectLocalDrag(EditItemIconLabel *icon)
{
    disconnect(icon, &EditItemIconLabel::sigDragStarted, this, &EditItemColumn::onLocalIconDragStarted);
    disconnect(icon, &EditItemIconLabel::sigDragFinished, this, &EditItemColumn::onLocalIconDragFinished);
}

bool EditItemColumn::placeIcon(EditItemIconLabel *icon, int index, const char *where)
{
    if (!icon)
        return false;
    EditItemIconLabel *same = findEditItemIcon(icon->editItemName());
    if (same && same != icon) {
        qWarning() << where << icon->editItemName();
        return false;
    }
    if (mIcons.contains(icon))
        return false;
    const int at = index < 0 || index > mIcons.size() ? mIcons.size() : index;
    mIcons.insert(at, icon);
    icon->setParent(mIconsContainer);
    icon->show();
    mIconsLayout->insertWidget(at, icon, 0, Qt::AlignHCenter);
    connectLocalDrag(icon);
    return true;
}

void EditItemColumn::addEditItemIcon(EditItemIconLabel *icon)
{
    placeIcon(icon, -1, "[EditItemColumn::addEditItemIcon] Icon already exists:");
}

void EditItemColumn::insertEditItemIcon(EditItemIconLabel *icon, int index)
{
    placeIcon(icon, index, "[EditItemColumn::insertEditItemIcon] Icon already exists:");
}

void EditItemColumn::removeEditItemIcon(EditItemIconLabel *icon)
{
    if (!icon || !mIcons.contains(icon))
        return;
    disconnectLocalDrag(icon);
    mIcons.removeOne(icon);
    mIconsLayout->removeWidget(icon);
    icon->setParent(nullptr);
}

void EditItemColumn::clearEditItemIcons()
{
    for (EditItemIconLabel *icon : qAsConst(mIcons))
        mIconsLayout->removeWidget(icon);
    mIcons.clear();
}

int EditItemColumn::calculateInsertIndex(const QPoint &pos) const
{
    const int y = mIconsContainer->mapFrom(this, pos).y() - mIconsLayout->contentsMargins().top();
    if (y < 0)
        return 0;
    const int slot = static_cast<int>(y / (32 * mRatio + 16 * mRatio));
    return qMin(slot, mIcons.size());
}

void EditItemColumn::showIconPlaceholder(int index, int height)
{
    if (mIconPlaceholder && mIconPlaceholderIndex == index)
        return;
    if (!mIconPlaceholder) {
        mIconPlaceholder = new QWidget(mIconsContainer);
        mIconPlaceholder->setFixedSize(metric(32), height);
        mIconPlaceholder->setStyleSheet(QStringLiteral("background-color: rgba(100, 149, 237, 80); border: 2px "
                                                       "dashed rgba(65, 105, 225, 150); border-radius: 4px;"));
    }
    mIconPlaceholderIndex = index;
    updateIconPositionsAnimated(index, height);
}

void EditItemColumn::hideIconPlaceholder()
{
    if (mIconPlaceholder) {
        mIconPlaceholder->hide();
        mIconPlaceholder->deleteLater();
        mIconPlaceholder = nullptr;
    }
    mIconPlaceholderIndex = -1;
    if (!mLocalDragIcon)
        mIconsContainer->setMinimumHeight(0);
    stopAllIconAnimations();
    Q_EMIT sigIconsContainerHeightChanged();
}

void EditItemColumn::updateIconPositionsAnimated(int placeholderIndex, int slotHeight)
{
    const QMargins margins = mIconsLayout->contentsMargins();
    const int containerWidth = mIconsContainer->width() > 0 ? mIconsContainer->width() : width();
    const int contentWidth = containerWidth - margins.right() - margins.left();
    const int x = static_cast<int>((contentWidth - 32 * mRatio) * 0.5 + margins.left());
    if (mIcons.isEmpty()) {
        if (mIconPlaceholder) {
            mIconPlaceholder->move(x, margins.top());
            mIconPlaceholder->show();
        }
        mIconsContainer->setMinimumHeight(slotHeight + 2 * margins.top());
        return;
    }
    const int slotCount = mIcons.size() + (placeholderIndex >= 0 ? 1 : 0);
    int y = margins.top();
    int slot = 0;
    auto advance = [&](double step) {
        y = static_cast<int>(step + y);
        ++slot;
        if (slot < slotCount)
            y = static_cast<int>(16 * mRatio + y);
    };
    for (int i = 0; i <= mIcons.size(); ++i) {
        if (i == placeholderIndex && mIconPlaceholder) {
            mIconPlaceholder->move(x, y);
            mIconPlaceholder->show();
            mIconPlaceholder->raise();
            advance(slotHeight);
        }
        if (i == mIcons.size())
            break;
        EditItemIconLabel *icon = mIcons.at(i);
        if (mIconsLayout->indexOf(icon) >= 0) {
            const QPoint current = icon->pos();
            mIconsLayout->removeWidget(icon);
            icon->move(current);
            icon->show();
        }
        animateIconToPosition(icon, QPoint(x, y));
        advance(32 * mRatio);
    }
    mIconsContainer->setMinimumHeight(y + margins.bottom());
    Q_EMIT sigIconsContainerHeightChanged();
}

void EditItemColumn::animateIconToPosition(QWidget *widget, const QPoint &target)
{
    animateWidgetPosition(mIconAnimations, widget, target, kIconAnimationMs);
}

void EditItemColumn::stopAllIconAnimations()
{
    stopWidgetAnimations(mIconAnimations);
    for (EditItemIconLabel *icon : qAsConst(mIcons)) {
        if (mIconsLayout->indexOf(icon) < 0) {
            icon->setParent(mIconsContainer);
            mIconsLayout->removeWidget(icon);
        }
    }
    // Re-append in list order so the layout order is the list order.
    for (EditItemIconLabel *icon : qAsConst(mIcons))
        mIconsLayout->removeWidget(icon);
    for (EditItemIconLabel *icon : qAsConst(mIcons)) {
        mIconsLayout->addWidget(icon, 0, Qt::AlignHCenter);
        icon->show();
    }
    mIconsContainer->setMinimumHeight(0);
    mIconsContainer->setMaximumHeight(kMaxHeight);
    mIconsContainer->updateGeometry();
    updateGeometry();
}

void EditItemColumn::onHandleDragStarted()
{
    Q_EMIT sigColumnDragStarted(this);
}

void EditItemColumn::onHandleDragging(const QPoint &globalPos)
{
    Q_EMIT sigColumnDragging(this, globalPos);
}

void EditItemColumn::onHandleDragFinished()
{
    Q_EMIT sigColumnDragFinished(this);
}

void EditItemColumn::onLocalIconDragStarted(EditItemIconLabel *icon)
{
    if (!icon || !mIcons.contains(icon))
        return;
    mLocalDragIcon = icon;
    setMinimumHeight(height());
    mIcons.removeOne(icon);
    mIconsLayout->removeWidget(icon);
    icon->setParent(nullptr);
    icon->hide();
    // Still listening for this icon's drag end.
    disconnect(icon, &EditItemIconLabel::sigDragStarted, this, &EditItemColumn::onLocalIconDragStarted);
}

void EditItemColumn::onLocalIconDragFinished(EditItemIconLabel *icon)
{
    if (!icon || icon != mLocalDragIcon)
        return;
    setMinimumHeight(0);
    mLocalDragIcon = nullptr;
    if (!mIcons.contains(icon))
        disconnect(icon, &EditItemIconLabel::sigDragFinished, this, &EditItemColumn::onLocalIconDragFinished);
}

void EditItemColumn::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesEditItem(event->mimeData()))
        event->acceptProposedAction();
}

void EditItemColumn::dragMoveEvent(QDragMoveEvent *event)
{
    if (!carriesEditItem(event->mimeData()))
        return;
    event->acceptProposedAction();
    showIconPlaceholder(calculateInsertIndex(event->pos()), metric(32));
}

void EditItemColumn::dragLeaveEvent(QDragLeaveEvent *event)
{
    hideIconPlaceholder();
    QFrame::dragLeaveEvent(event);
}

void EditItemColumn::dropEvent(QDropEvent *event)
{
    if (!carriesEditItem(event->mimeData()))
        return;
    const QString name = editItemNameFromMime(event->mimeData());
    const int index = mIconPlaceholder ? mIconPlaceholderIndex : -1;
    hideIconPlaceholder();
    Q_EMIT sigEditItemDropped(this, name, index);
    event->acceptProposedAction();
}
