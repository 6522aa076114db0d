#include "serialwidgets.h"

#include "markserialconfig.h"
#include "serialformat.h"
#include "zorscreenutils.h"
#include "zoriconbutton.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString trSerial(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

double ratioOrOne(double ratio) { return ratio > 0 ? ratio : 1.0; }

double cursorScreenRatio()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    return ratioOrOne(screen ? screen->devicePixelRatio() : 1.0);
}

} // namespace

void PaintSerialToWidget(int number, int style, QWidget *widget)
{
    const int width = widget->width();
    // The bare number and the filled badge get room for the outline.
    const double size = (style == 0 || style == 3 ? 1.1 : 1.0) * width / 4;
    const MarkSerialConfig &config = markSerialConfig();
    const QString text = NumberToSerialType(number, config.serialType);
    QFont font = config.embeddedTextFont;
    QRectF textRect;
    const QPainterPath path =
        GenSerialPath(size, text, QPointF(), QPointF(), textRect, font, 12, false, nullptr, style);
    QPainter painter(widget);
    const QPointF centre = path.boundingRect().center();
    painter.translate(QPointF(widget->width() / 2, widget->height() / 2) - centre
                      + QPointF(0.02 * width, 0.02 * width));
    const QColor color = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorFgIcon);
    if (style == 1) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.strokePath(path, QPen(color, 3 * 0.2 * size));
    }
    PaintSerial(size, &painter, path, color, style, text, textRect, font, gSet.markSerialOutlineColorMode,
                gSet.markSerialOutlineColor, QPainterPath());
}

SerialStyleButton::SerialStyleButton(double pixelRatio, int style, QWidget *parent)
    : QPushButton(parent)
    , mStyle(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int side = int(32 * ratioOrOne(pixelRatio));
    setFixedSize(side, side);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setProperty("SerialStyle", style);
    connect(this, &QPushButton::clicked, this, [this] { Q_EMIT sigStyleChanged(mStyle); });
}

void SerialStyleButton::setIndex(int index)
{
    mIndex = index;
    update();
}

void SerialStyleButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    PaintSerialToWidget(mIndex, mStyle, this);
}

SerialIndexAdjustWidget::SerialIndexAdjustWidget(int height, double pixelRatio, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("serialIndexAdjustWidget"));
    setAttribute(Qt::WA_StyledBackground);
    const double r = ratioOrOne(pixelRatio);
    const int l = qRound(height * r);
    const int u = qRound(0.7 * l);
    const int width = qMax(u, qRound(14 * r));
    const int upper = qMax(l / 2, qRound(12 * r));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mIncrease = new QPushButton(QStringLiteral("+"), this);
    mIncrease->setObjectName(QStringLiteral("serialIndexIncreaseButton"));
    mIncrease->setFixedSize(width, upper);
    mIncrease->setToolTip(trSerial("SerialActions", "Increase serial number") + QStringLiteral(" (Z)"));
    mIncrease->setFocusPolicy(Qt::NoFocus);
    mDecrease = new QPushButton(QStringLiteral("-"), this);
    mDecrease->setObjectName(QStringLiteral("serialIndexDecreaseButton"));
    mDecrease->setFixedSize(width, l - upper);
    mDecrease->setToolTip(trSerial("SerialActions", "Decrease serial number") + QStringLiteral(" (X)"));
    mDecrease->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mIncrease);
    layout->addWidget(mDecrease);
    setFixedSize(width, l);
}

SerialIndexDialog::SerialIndexDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    const double r = cursorScreenRatio();
    setObjectName(QStringLiteral("serialSizeDialog"));
    setWindowTitle(trSerial("SerialIndexDialog", "Serial Number"));
    setAttribute(Qt::WA_StyledBackground);
    setModal(true);
    const int margin = qRound(24 * r);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new QWidget(this);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(margin, margin, margin, margin);
    frameLayout->setSpacing(0);
    outer->addWidget(frame);
    auto *container = new QWidget(frame);
    container->setObjectName(QStringLiteral("serialSizeDialogContainer"));
    container->setAttribute(Qt::WA_StyledBackground);
    frameLayout->addWidget(container);
    const int gap = qRound(16 * r);
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(gap, gap, gap, gap);
    column->setSpacing(gap);

    auto *header = new QHBoxLayout;
    header->setSpacing(qRound(8 * r));
    auto *title = new QLabel(trSerial("SerialIndexDialog", "Serial Number"), container);
    title->setObjectName(QStringLiteral("serialSizeTitleLabel"));
    header->addWidget(title);
    header->addStretch();
    // The program's own glyph, drawn from its outline: no text font has it.
    auto *close = new ZorIconButton(container);
    close->setIconChar(QChar(0xE62E));
    close->setIconSize(qRound(14 * r));
    close->setPadding(qRound(4 * r));
    close->setCursor(Qt::PointingHandCursor);
    close->setObjectName(QStringLiteral("serialSizeCloseButton"));
    close->setToolTip(trSerial("SerialIndexDialog", "Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    mInput = new QLineEdit(container);
    mInput->setObjectName(QStringLiteral("serialSizeInput"));
    mInput->setAlignment(Qt::AlignCenter);
    mInput->setPlaceholderText(trSerial("SerialIndexDialog", "Input number"));
    column->addWidget(mInput, 0, Qt::AlignHCenter);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(gap);
    mLeft = new QPushButton(trSerial("SerialIndexDialog", "Cancel"), container);
    mLeft->setObjectName(QStringLiteral("serialSizeCancelButton"));
    mLeft->setCheckable(true);
    mLeft->setAutoExclusive(true);
    mConfirm = new QPushButton(trSerial("SerialIndexDialog", "Confirm"), container);
    mConfirm->setObjectName(QStringLiteral("serialSizeConfirmButton"));
    mConfirm->setCheckable(true);
    mConfirm->setAutoExclusive(true);
    mConfirm->setChecked(true);
    mConfirm->setDefault(true);
    actions->addWidget(mLeft);
    actions->addWidget(mConfirm);
    column->addLayout(actions);
    setFixedSize(qRound(360 * r) + 2 * margin, qRound(168 * r) + 2 * margin);

    connect(mInput, &QLineEdit::textChanged, this, &SerialIndexDialog::refreshConfirm);
    connect(mInput, &QLineEdit::returnPressed, this, &SerialIndexDialog::confirm);
    connect(mConfirm, &QPushButton::clicked, this, &SerialIndexDialog::confirm);
    connect(mLeft, &QPushButton::clicked, this, [this] {
        if (!mResetMode) {
            reject();
            return;
        }
        mResetRequested = true;
        accept();
    });
    setMinimumValue(1);
    adjustDialogToCursorCenter(this);
}

void SerialIndexDialog::setMinimumValue(int minimum)
{
    mMinimum = qMax(0, minimum);
    mInput->setValidator(new QIntValidator(mMinimum, kMaximum, mInput));
    setCurrentValue(currentValue());
}

void SerialIndexDialog::setCurrentValue(int value)
{
    mInput->setText(QString::number(qMax(value, mMinimum)));
    mInput->setFocus();
    mInput->selectAll();
    refreshConfirm();
}

int SerialIndexDialog::currentValue() const
{
    bool ok = false;
    const int value = mInput->text().trimmed().toInt(&ok, 10);
    return ok && value >= mMinimum ? value : mMinimum;
}

void SerialIndexDialog::setResetMode(bool reset)
{
    mResetMode = reset;
    mLeft->setText(reset ? trSerial("SerialIndexDialog", "Reset") : trSerial("SerialIndexDialog", "Cancel"));
}

// Any number from the minimum on confirms, 0 too when the numbering starts there.
void SerialIndexDialog::refreshConfirm()
{
    bool ok = false;
    const int value = mInput->text().trimmed().toInt(&ok, 10);
    mConfirm->setEnabled(ok && value >= mMinimum && value <= kMaximum);
}

void SerialIndexDialog::confirm()
{
    refreshConfirm();
    if (mConfirm->isEnabled())
        accept();
}

void SerialIndexDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !qobject_cast<QPushButton *>(childAt(event->pos()))
        && !qobject_cast<QLineEdit *>(childAt(event->pos()))) {
        mDragging = true;
        mDragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void SerialIndexDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (mDragging)
        move(event->globalPos() - mDragOffset);
    QDialog::mouseMoveEvent(event);
}

void SerialIndexDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mDragging = false;
    QDialog::mouseReleaseEvent(event);
}
