#include "zw2datafilterinput.h"

#include "zw2buttoninteraction.h"
#include "zw2iconbutton.h"
#include "zw2inputsupport_p.h"
#include "zw2singlerowinput.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace ZorWidget2 {

DataFilterInput::DataFilterInput(QWidget *parent)
    : BaseWidget(parent),
      m_input(new SingleRowInput(this)),
      m_lineEdit(m_input->lineEdit()),
      m_clearButton(new IconButton(QChar(0xE6D7), this)),
      m_debounceTimer(new QTimer(this)),
      m_focusAnimation(new QPropertyAnimation(this, "focusProgress", this)),
      m_hoverAnimation(new QPropertyAnimation(this, "hoverProgress", this))
{
    setAccessibleName(tr("Folder filter"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_input);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_input->setEmbedded(true);
    m_input->setInputAccessibleName(tr("Filter folders"));
    m_input->setPlaceholderText(tr("Filter folders"));
    m_clearButton->setAccessibleName(tr("Clear folder filter"));
    m_clearButton->hide();

    m_debounceTimer->setSingleShot(true);
    m_debounceTimer->setInterval(150);
    m_focusAnimation->setDuration(120);
    m_hoverAnimation->setDuration(200);
    m_focusAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    m_hoverAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    m_input->installEventFilter(this);
    m_lineEdit->installEventFilter(this);
    m_clearButton->installEventFilter(this);

    connect(m_input, &SingleRowInput::sigTextChanged, this, [this](const QString &text) {
        m_clearButton->setVisible(!text.isEmpty());
        updateChildGeometry();
        if (m_input->isComposing())
            m_debounceTimer->stop();
        else
            m_debounceTimer->start();
    });
    connect(m_debounceTimer, &QTimer::timeout, this, &DataFilterInput::emitCurrentText);
    connect(m_clearButton, &IconButton::sigClicked, this, [this] {
        clear();
        m_input->setFocus(Qt::MouseFocusReason);
    });

    setFixedHeight(sizeHint().height());
    resize(sizeHint());
    updateChildGeometry();
}

QString DataFilterInput::text() const
{
    return m_input->text();
}

void DataFilterInput::setText(const QString &text)
{
    m_input->setText(text);
}

QString DataFilterInput::placeholderText() const
{
    return m_input->placeholderText();
}

void DataFilterInput::setPlaceholderText(const QString &text)
{
    m_input->setPlaceholderText(text);
}

void DataFilterInput::clear()
{
    m_input->clear();
    m_debounceTimer->stop();
    emitCurrentText();
}

void DataFilterInput::setFocusProgress(double progress)
{
    m_focusProgress = progress;
    update();
}

void DataFilterInput::setHoverProgress(double progress)
{
    m_hoverProgress = progress;
    update();
}

QSize DataFilterInput::sizeHint() const
{
    const double r = PixelRatio();
    return QSize(qRound(244 * r), qRound(28 * r));
}

void DataFilterInput::emitCurrentText()
{
    if (m_input->isComposing() || m_input->text() == m_lastEmittedText)
        return;
    m_lastEmittedText = m_input->text();
    Q_EMIT sigTextChanged(m_lastEmittedText);
}

void DataFilterInput::updateChildGeometry()
{
    const double r = PixelRatio();
    const int c = qRound(24 * r);
    const int e = qRound(4 * r);
    m_clearButton->setGeometry(width() - c - e, (height() - c) / 2, c, c);
    const int x = qRound(26 * r);
    const int right = m_input->text().isEmpty() ? width() - qRound(4 * r) : m_clearButton->x();
    const int inputHeight = m_input->sizeHint().height();
    m_input->setGeometry(x, (height() - inputHeight) / 2, qMax(0, right - x), inputHeight);
}

void DataFilterInput::updateInteractionState(bool animated)
{
    const bool focused = m_lineEdit->hasFocus() || m_clearButton->hasFocus();
    transitionProgress(m_focusAnimation, m_focusProgress, isEnabled() && focused ? 1.0 : 0.0, animated);
    transitionProgress(m_hoverAnimation, m_hoverProgress, isEnabled() && m_hovered ? 1.0 : 0.0, animated);
}

void DataFilterInput::transitionProgress(QPropertyAnimation *animation, double current, double target, bool animated)
{
    if (animated && animation->state() == QAbstractAnimation::Running
        && qFuzzyCompare(1 + animation->endValue().toDouble(), 1 + target))
        return;
    animation->stop();
    if (animated && AnimationEnable() && isVisible() && !qFuzzyCompare(1 + current, 1 + target)) {
        animation->setStartValue(current);
        animation->setEndValue(target);
        animation->start();
        return;
    }
    setProperty(animation->propertyName().constData(), target);
}

void DataFilterInput::onPixelRatioChanged()
{
    setFixedHeight(sizeHint().height());
    updateChildGeometry();
}

bool DataFilterInput::eventFilter(QObject *watched, QEvent *event)
{
    const bool part = watched == m_input || watched == m_lineEdit || watched == m_clearButton;
    if (!part)
        return BaseWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        m_hovered = true;
        updateInteractionState(true);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched != m_input)
            QTimer::singleShot(0, this, [this] { updateInteractionState(true); });
        break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && (watched == m_clearButton || (watched == m_lineEdit && !m_input->isComposing()))) {
            clear();
            m_input->setFocus(Qt::ShortcutFocusReason);
            event->accept();
            return true;
        }
        break;
    case QEvent::InputMethod:
        if (watched == m_lineEdit) {
            m_debounceTimer->stop();
            QTimer::singleShot(0, this, [this] {
                if (!m_input->isComposing() && m_input->text() != m_lastEmittedText)
                    m_debounceTimer->start();
            });
        }
        break;
    default:
        break;
    }
    return BaseWidget::eventFilter(watched, event);
}

void DataFilterInput::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_input->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    BaseWidget::mousePressEvent(event);
}

void DataFilterInput::enterEvent(QEvent *event)
{
    m_hovered = true;
    updateInteractionState(true);
    BaseWidget::enterEvent(event);
}

void DataFilterInput::leaveEvent(QEvent *event)
{
    m_hovered = false;
    updateInteractionState(true);
    BaseWidget::leaveEvent(event);
}

void DataFilterInput::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    updateChildGeometry();
}

void DataFilterInput::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updateInteractionState(false);
        update();
    }
}

void DataFilterInput::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double f = qBound(0.0, m_focusProgress, 1.0);
    const double h = qBound(0.0, m_hoverProgress, 1.0);
    using Internal::ButtonInteraction::blendColor;
    const QColor fill = blendColor(theme.surface, theme.surfaceTertiary, (1 - f) * h);
    const QColor outline = blendColor(theme.divider, theme.accent, f);
    const double b = (1 + f) * r;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(QPen(outline, b, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(b / 2, b / 2, width() - b, height() - b), 4 * r, 4 * r);
    Internal::fillGlyph(painter, QChar(0xE6F1), 18 * r, QPointF(17 * r, height() / 2.0), theme.muted);
}

} // namespace ZorWidget2
