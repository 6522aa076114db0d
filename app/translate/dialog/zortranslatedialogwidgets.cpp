#include "zortranslatedialogwidgets.h"

#include <zorpixelratio.h>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <cmath>

int nearestPixels(double value)
{
    return int(std::floor(value + 0.5));
}

int GradientBorderFrame::ringWidth(double ratio)
{
    return std::max(nearestPixels(4 * ratio), 1);
}

int GradientBorderFrame::outerRadius(double ratio)
{
    return std::max(nearestPixels(12 * ratio), ringWidth(ratio) + 1);
}

void GradientBorderFrame::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double ratio = screenPixelRatioAt(mapToGlobal(QPoint((w - 1) / 2, (h - 1) / 2)));
    QLinearGradient gradient(0, 0, w, 0);
    gradient.setColorAt(0, QColor(QStringLiteral("#3388FF")));
    gradient.setColorAt(1, QColor(QStringLiteral("#B39AFF")));
    const int ring = ringWidth(ratio);
    const int radius = outerRadius(ratio);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(ring, ring, w - 2 * ring, h - 2 * ring), std::max(radius - ring, 1),
                         std::max(radius - ring, 1));
    painter.fillPath(outer.subtracted(inner), gradient);
}

TranslateToolbarComboBox::TranslateToolbarComboBox(QWidget *parent)
    : QComboBox(parent)
{
    auto *list = new QListView(this);
    list->setTextElideMode(Qt::ElideNone);
    setView(list);
}

void TranslateToolbarComboBox::showPopup()
{
    QComboBox::showPopup();
    applyPopupWidth();
}

void TranslateToolbarComboBox::applyPopupWidth()
{
    QAbstractItemView *list = view();
    if (!list || popupWidth <= 0)
        return;
    list->setTextElideMode(Qt::ElideNone);
    list->setFixedWidth(popupWidth);
    if (QWidget *container = list->parentWidget())
        container->setFixedWidth(popupWidth);
    if (QWidget *window = list->window())
        window->setFixedWidth(popupWidth);
}

namespace {

// The widest item text in the font of the popup list, or of the combo box
// itself, which is what its closed face shows.
int widestItem(QComboBox *combo, bool inList)
{
    QWidget *measured = inList && combo->view() ? static_cast<QWidget *>(combo->view()) : combo;
    combo->ensurePolished();
    measured->ensurePolished();
    const QFontMetrics metrics(measured->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)));
    return widest;
}

} // namespace

void setToolbarComboWidths(QComboBox *combo, int width, double ratio)
{
    if (!combo)
        return;
    combo->setFixedWidth(width);
    const int advance = widestItem(combo, true);
    int scrollBar = 0;
    if (QAbstractItemView *list = combo->view()) {
        QScrollBar *bar = list->verticalScrollBar();
        if (bar && (list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn || combo->count() > combo->maxVisibleItems()))
            scrollBar = bar->sizeHint().width();
    }
    const int popup = std::max(nearestPixels(2 * ratio), 2) + scrollBar + advance + 2 * nearestPixels(12 * ratio)
        + 2 * nearestPixels(4 * ratio);
    if (auto *toolbarCombo = qobject_cast<TranslateToolbarComboBox *>(combo)) {
        toolbarCombo->popupWidth = popup >= 2 ? popup : 1;
        toolbarCombo->applyPopupWidth();
    } else if (QAbstractItemView *list = combo->view()) {
        list->setFixedWidth(popup);
        if (list->parentWidget())
            list->parentWidget()->setFixedWidth(popup);
    }
}

int toolbarComboRequiredWidth(const QList<QComboBox *> &combos, double ratio)
{
    int advance = 0;
    for (QComboBox *combo : combos) {
        if (combo)
            advance = std::max(advance, widestItem(combo, false));
    }
    return advance + nearestPixels(12 * ratio) + nearestPixels(8 * ratio) + nearestPixels(28 * ratio)
        + nearestPixels(8 * ratio) + std::max(nearestPixels(2 * ratio), 2);
}

void startTTSButtonPulse(QWidget *button, QAbstractAnimation **animationSlot)
{
    if (!button || !animationSlot)
        return;
    if (*animationSlot && (*animationSlot)->state() == QAbstractAnimation::Running)
        return;
    auto *effect = new QGraphicsOpacityEffect(button);
    effect->setOpacity(1.0);
    button->setGraphicsEffect(effect);
    if (*animationSlot) {
        (*animationSlot)->stop();
        delete *animationSlot;
    }
    auto *pulse = new QPropertyAnimation(effect, "opacity", button);
    pulse->setDuration(1000);
    pulse->setEasingCurve(QEasingCurve::InOutSine);
    pulse->setLoopCount(-1);
    pulse->setKeyValueAt(0, 0.3);
    pulse->setKeyValueAt(0.5, 1.0);
    pulse->setKeyValueAt(1, 0.3);
    *animationSlot = pulse;
    pulse->start();
}

void stopTTSButtonPulse(QWidget *button, QAbstractAnimation **animationSlot)
{
    if (animationSlot && *animationSlot) {
        (*animationSlot)->stop();
        delete *animationSlot;
        *animationSlot = nullptr;
    }
    if (button)
        button->setGraphicsEffect(nullptr);
}
