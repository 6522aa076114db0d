#include "zortogglebutton.h"

#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVariant>

#include <cmath>

ZorToggleButton::ZorToggleButton(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    updateLayoutMetrics();
}

ZorToggleButton::ZorToggleButton(const QStringList &options, QWidget *parent) : ZorToggleButton(parent)
{
    setOptions(options);
}

void ZorToggleButton::setOptions(const QStringList &options)
{
    auto *layout = qobject_cast<QHBoxLayout *>(this->layout());
    if (!layout)
        return;
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_currentIndex = -1;
    m_appliedEqualWidth = -1;
    for (int i = 0; i < options.size(); ++i) {
        auto *button = new QPushButton(options[i], this);
        button->setCheckable(true);
        button->setProperty("index", i);
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, &ZorToggleButton::onButtonClicked);
        m_buttons.append(button);
        layout->addWidget(button);
    }
    updateEqualWidth();
    if (!m_buttons.isEmpty())
        setCurrentIndex(0);
}

void ZorToggleButton::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_buttons.size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    updateButtonStates();
    emit sigCurrentIndexChanged(index);
    emit sigCurrentTextChanged(m_buttons[index]->text());
}

QString ZorToggleButton::currentText() const
{
    QPushButton *button = buttonAt(m_currentIndex);
    return button ? button->text() : QString();
}

QPushButton *ZorToggleButton::buttonAt(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void ZorToggleButton::updateButtonStates()
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == m_currentIndex);
}

void ZorToggleButton::onButtonClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const int index = button->property("index").toInt();
    if (index == m_currentIndex)
        button->setChecked(true);
    else
        setCurrentIndex(index);
}

void ZorToggleButton::setEqualWidth(bool equal)
{
    if (equal == m_equalWidth)
        return;
    m_equalWidth = equal;
    updateEqualWidth();
    updateGeometry();
}

void ZorToggleButton::updateEqualWidth()
{
    if (m_equalWidth) {
        int w = 0;
        for (QPushButton *button : qAsConst(m_buttons)) {
            button->ensurePolished();
            int s = button->sizeHint().width();
            const QVariant extra = button->property("extraWidth");
            if (extra.isValid())
                s += extra.toInt();
            w = std::max(w, s);
        }
        for (QPushButton *button : qAsConst(m_buttons))
            button->setFixedWidth(w);
        m_appliedEqualWidth = w;
    } else if (m_appliedEqualWidth != -1) {
        for (QPushButton *button : qAsConst(m_buttons)) {
            button->setMinimumWidth(0);
            button->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        m_appliedEqualWidth = -1;
    }
}

double ZorToggleButton::resolvedPixelRatio() const
{
    const double r = m_pixelRatio > 0 ? m_pixelRatio : getPixelRatio(window() ? window() : this);
    return std::max(r, 0.01);
}

void ZorToggleButton::setPixelRatio(double ratio)
{
    if (ratio <= 0)
        ratio = -1.0;
    if (std::abs(ratio - m_pixelRatio) * 1e12 <= std::min(std::abs(ratio), std::abs(m_pixelRatio)))
        return;
    m_pixelRatio = ratio;
    updateLayoutMetrics();
}

void ZorToggleButton::updateLayoutMetrics()
{
    auto *layout = qobject_cast<QHBoxLayout *>(this->layout());
    if (!layout)
        return;
    const double r = m_pixelRatio > 0 ? m_pixelRatio : getPixelRatio(window());
    const int m = int(std::floor(2 * std::max(r, 0.01) + 0.5));
    layout->setContentsMargins(m, m, m, m);
    layout->setSpacing(m);
    updateEqualWidth();
}

bool ZorToggleButton::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::ApplicationFontChange:
    case QEvent::Polish:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateLayoutMetrics();
        break;
    default:
        break;
    }
    return result;
}

ZorSliderSwitch::ZorSliderSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 20);
}

void ZorSliderSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto themed = [](const char *token, const char *fallback) {
        const QColor c = ZorStyleTheme::instance()->color(QLatin1String(token));
        return c.isValid() ? c : QColor(fallback);
    };
    const int cy = height() / 2;
    const QRect track(0, cy - 10, width(), 20);
    painter.setBrush(themed("surface/surface-quaternary", "#E6E6E6"));
    painter.drawRoundedRect(track, 10, 10);
    if (isChecked()) {
        painter.setBrush(themed("ColorMainHover", "#2D8CFF"));
        painter.drawRoundedRect(track, 10, 10);
    }
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRect(isChecked() ? width() - 23 : 3, cy - 7, 20, 14), 7, 7);
}
