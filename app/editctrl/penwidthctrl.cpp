#include "penwidthctrl.h"

#include "zorfontfamilies.h"
#include "zorkeymouseutils.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zorslider.h"
#include "zw2tooltip.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWheelGapMs = 50;
constexpr int kWheelTipMs = 3000;
} // namespace

PenWidthCtrl::PenWidthCtrl(double penWidth, QWidget *parent)
    : ButtonWithFloatPanel(parent)
    , mPenWidth(penWidth)
    , mMaxWidth(gSet.markMaxPencilWidth)
    , mText(QString::number(qRound(penWidth)))
    , mFont(GetDefaultFontFamily())
{
    setCheckable(false);
    setPanel(new FloatPanelPenWidthCtrl(this));
}

void PenWidthCtrl::setPenWidth(double width)
{
    mText = QString::number(qRound(width));
    mPenWidth = width;
    update();
    updateGeometry();
}

void PenWidthCtrl::applyWheelEvent(QWheelEvent *event)
{
    if ((isCheckable() && !isChecked()) || WheelEventLimit(event, kWheelGapMs, false))
        return;
    const int delta = event->angleDelta().y();
    double next = mPenWidth + (delta > 0 ? 1 : delta < 0 ? -1 : 0);
    next = std::clamp(next, mMinWidth, mMaxWidth);
    if (next == mPenWidth)
        return;
    setPenWidth(next);
    emit sigPenWidthChanged(next);
}

QSize PenWidthCtrl::sizeHint() const
{
    const int height = QPushButton::sizeHint().height();
    QFont font = mFont;
    font.setPixelSize(std::max(1, qRound(height * 0.5)));
    const int advance = QFontMetrics(font).horizontalAdvance(QString(mText.size(), QLatin1Char('X')));
    return QSize(static_cast<int>(advance + 1.4 * height), height);
}

void PenWidthCtrl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    if (isCheckable()) {
        QStyleOptionButton option;
        initStyleOption(&option);
        painter.drawControl(QStyle::CE_PushButton, option);
    }
    const double height = this->height();
    const QColor color = isChecked() ? QColor(Qt::white) : palette().color(QPalette::ButtonText);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(color);
    const double radius = std::min(0.7 * height, double(width())) / 2;
    painter.drawEllipse(QPointF(height / 2, height / 2), radius, radius);

    QFont font = mFont;
    font.setPixelSize(std::max(1, qRound(height * 0.5)));
    painter.setFont(font);
    const QRect textRect(qRound(height / 2 + radius + 8), 0, qRound(0.8 * height), this->height());
    painter.drawText(textRect, Qt::AlignCenter, mText);
}

void PenWidthCtrl::mousePressEvent(QMouseEvent *event)
{
    if (mWheelTips && isChecked()) {
        event->accept();
        return;
    }
    ButtonWithFloatPanel::mousePressEvent(event);
}

void PenWidthCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    if (mWheelTips && isChecked()) {
        const QPoint at = mapToGlobal(QPoint(width() / 2, height() + 4));
        ZorWidget2::ZorTooltip::showText(
            at, QCoreApplication::translate("PenWidthCtrl", "Roll the mouse wheel to adjust the pen width"), this,
            QRect(), kWheelTipMs);
        event->accept();
        return;
    }
    ButtonWithFloatPanel::mouseReleaseEvent(event);
}

void PenWidthCtrl::resizeEvent(QResizeEvent *event)
{
    ButtonWithFloatPanel::resizeEvent(event);
    setPenWidth(mPenWidth);
}

FloatPanelPenWidthCtrl::FloatPanelPenWidthCtrl(PenWidthCtrl *penWidthCtrl)
    : FloatPanel(penWidthCtrl, FloatPanel::Normal)
    , mPenWidthCtrl(penWidthCtrl)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FloatPanelPenWidthCtrl"));
    resize(262, 47);
    setWindowTitle(tr("Pen width"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto *layout = new QVBoxLayout(central);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    mSlider = new ZorSlider(central);
    mSlider->setObjectName(QStringLiteral("slidSize"));
    mSlider->setRange(1, 50);
    layout->addWidget(mSlider);
    mLabel = new QLabel(central);
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mLabel->setProperty("class", QStringLiteral("TipsLabel"));
    mLabel->setText(QCoreApplication::translate("FloatPanelPenWidthCtrl", "Can also be adjusted with wheel"));
    layout->addWidget(mLabel);
    setCentralWidget(central);

    mSlider->setMaximum(gSet.markMaxPencilWidth);
    mSlider->setMinimumWidth(static_cast<int>(getPixelRatio(window()) * 240));
    connect(mPenWidthCtrl, &PenWidthCtrl::sigPenWidthChanged, this, &FloatPanelPenWidthCtrl::setSize);
    connect(mSlider, &ZorSlider::valueChanged, this, [this](double value) {
        const int width = static_cast<int>(value);
        mPenWidthCtrl->setPenWidth(width);
        emit mPenWidthCtrl->sigPenWidthChanged(width);
    });
}

void FloatPanelPenWidthCtrl::setSize(double width)
{
    if (qRound(mSlider->value()) == qRound(width))
        return;
    const QSignalBlocker blocker(mSlider);
    mSlider->setValue(qRound(width));
}

void FloatPanelPenWidthCtrl::updateQSS()
{
    FloatPanel::updateQSS();
    mSlider->setMinimumWidth(static_cast<int>(stylePixelRatio() * 256));
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->setSpacing(2);
}

void FloatPanelPenWidthCtrl::prepareRefreshVisible()
{
    setSize(mPenWidthCtrl->penWidth());
    FloatPanel::prepareRefreshVisible();
}
