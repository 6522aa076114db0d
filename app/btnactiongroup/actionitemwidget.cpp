#include "actionitemwidget.h"

#include "btnactioninfo.h"
#include "zorcombobox.h"
#include "zoriconlabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

ActionItemWidget::ActionItemWidget(BtnActionInfo *info, double ratio, QWidget *parent)
    : QFrame(parent)
    , mActionInfo(info)
    , mRatio(ratio)
{
    setObjectName(QStringLiteral("ActionItemWidget"));
    setCursor(Qt::ArrowCursor);
    setFrameShape(QFrame::NoFrame);
    auto metric = [ratio](double value) { return static_cast<int>(value * ratio); };

    mRowLayout = new QHBoxLayout(this);
    mRowLayout->setContentsMargins(metric(8), metric(4), metric(8), metric(4));
    mRowLayout->setSpacing(metric(8));

    mHandleIcon = new ZorIconLabel(this);
    mHandleIcon->setObjectName(QStringLiteral("HandleIcon"));
    mHandleIcon->setIconChar(QChar(0xE623));
    mHandleIcon->setIconSize(metric(16));
    mHandleIcon->setFixedSize(metric(20), metric(20));
    mHandleIcon->setCursor(Qt::SizeAllCursor);
    mRowLayout->addWidget(mHandleIcon);

    mActionIcon = new ZorIconLabel(this);
    mActionIcon->setObjectName(QStringLiteral("ActionIcon"));
    mActionIcon->setIconChar(info->iconChar);
    mActionIcon->setIconSize(metric(20));
    mActionIcon->setFixedSize(metric(24), metric(24));
    mRowLayout->addWidget(mActionIcon);

    mNameLabel = new QLabel(QCoreApplication::translate("QObject", info->text), this);
    mNameLabel->setObjectName(QStringLiteral("NameLabel"));
    mNameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mRowLayout->addWidget(mNameLabel, 1);

    mVisibilityCombo = new ZorStyledComboBox(this);
    mVisibilityCombo->setObjectName(QStringLiteral("VisibilityCombo"));
    mVisibilityCombo->addItem(tr("Always Show"), int(AlwaysShow));
    mVisibilityCombo->addItem(tr("In More Menu"), int(InMoreMenu));
    mVisibilityCombo->addItem(tr("Always Hide"), int(AlwaysHide));
    mVisibilityCombo->setFixedWidth(metric(140));
    mVisibilityCombo->setCursor(Qt::ArrowCursor);
    mVisibilityCombo->setFocusPolicy(Qt::StrongFocus);
    mVisibilityCombo->setMaxVisibleItems(3);
    mVisibilityCombo->view()->setObjectName(QStringLiteral("VisibilityComboView"));
    mVisibilityCombo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (QWidget *popup = mVisibilityCombo->view()->window()) {
        popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    mVisibilityCombo->setCurrentIndex(areaFlagToVisibilityMode(info->flags & BtnActionInfo::kAreaMask));
    mRowLayout->addWidget(mVisibilityCombo);
    connect(mVisibilityCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ActionItemWidget::onVisibilityModeChanged);
    setFixedHeight(metric(40));
}

ActionItemWidget::VisibilityMode ActionItemWidget::visibilityMode() const
{
    return VisibilityMode(mVisibilityCombo->currentIndex());
}

void ActionItemWidget::setVisibilityMode(VisibilityMode mode)
{
    mVisibilityCombo->setCurrentIndex(int(mode));
}

QWidget *ActionItemWidget::handle() const
{
    return mHandleIcon;
}

ActionItemWidget::VisibilityMode ActionItemWidget::areaFlagToVisibilityMode(int area)
{
    switch (area) {
    case BtnActionInfo::FirstArea:
        return AlwaysShow;
    case BtnActionInfo::SecondArea:
        return InMoreMenu;
    default:
        return AlwaysHide;
    }
}

int ActionItemWidget::visibilityModeToAreaFlag(VisibilityMode mode)
{
    switch (mode) {
    case AlwaysShow:
        return BtnActionInfo::FirstArea;
    case InMoreMenu:
        return BtnActionInfo::SecondArea;
    default:
        return BtnActionInfo::HideArea;
    }
}

void ActionItemWidget::onVisibilityModeChanged(int index)
{
    emit sigVisibilityModeChanged(this, VisibilityMode(index));
}

void ActionItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && mHandleIcon->geometry().contains(event->pos())) {
        mPressPos = event->pos();
        mPressed = true;
        mDragging = false;
        mHandleIcon->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ActionItemWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !mPressed) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    if (!mDragging && (event->pos() - mPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        mDragging = true;
        emit sigDragStarted(this);
    }
    if (mDragging)
        emit sigDragging(this, event->globalPos());
}

void ActionItemWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    mHandleIcon->setCursor(Qt::SizeAllCursor);
    mPressed = false;
    if (mDragging) {
        mDragging = false;
        emit sigDragFinished(this);
    }
}

void ActionItemWidget::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QFrame::paintEvent(event);
}
