#include "shortcutkeycap.h"

#include "scenegraphic.h"
#include "zw2shortcutinput.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

ShortcutKeycap::ShortcutKeycap(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , measuredFont(font())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateMetrics();
}

void ShortcutKeycap::setKeySequence(const QKeySequence &keys)
{
    if (keys == sequence && label.isEmpty())
        return;
    label.clear();
    sequence = keys;
    setAccessibleName(displayText());
    updateMetrics();
}

void ShortcutKeycap::setText(const QString &text)
{
    if (text == label)
        return;
    label = text;
    setAccessibleName(displayText());
    updateMetrics();
}

QString ShortcutKeycap::displayText() const
{
    if (!label.isEmpty())
        return label;
    if (sequence.isEmpty())
        return tr("Not set");
    return ZorWidget2::ShortcutInput::QKeySeqToStr(sequence);
}

void ShortcutKeycap::setMinimumLogicalWidth(double width)
{
    minimumWidth = std::max(0.0, width);
    updateMetrics();
}

void ShortcutKeycap::setHighlight(double highlight)
{
    const double clamped = std::clamp(highlight, 0.0, 1.0);
    if (clamped == highlightValue)
        return;
    highlightValue = clamped;
    update();
}

QFont ShortcutKeycap::textFont() const
{
    QFont result = font();
    result.setPixelSize(std::max(1, sceneRound(12 * PixelRatio())));
    result.setWeight(QFont::Medium);
    return result;
}

QSize ShortcutKeycap::sizeHint() const
{
    const double r = PixelRatio();
    const QFontMetricsF metrics(textFont(), this);
    return QSize(int(std::ceil(std::max(metrics.horizontalAdvance(displayText()) + 20 * r, minimumWidth * r))),
                 int(std::ceil(std::max(metrics.height() + 12 * r, 28 * r))));
}

void ShortcutKeycap::updateMetrics()
{
    setFixedSize(sizeHint());
    updateGeometry();
    update();
    Q_EMIT sigSizeHintChanged();
}

void ShortcutKeycap::paintEvent(QPaintEvent *)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const double factor = sceneEnabledFactor(this);
    const QRectF plate(0.5 * r, 0.5 * r, width() - r, height() - r);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(factor);
    painter.setBrush(theme.surfaceSecondary);
    painter.setPen(QPen(theme.divider, r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(plate, 6 * r, 6 * r);
    if (highlightValue > 0) {
        painter.save();
        painter.setOpacity(highlightValue * factor);
        painter.setBrush(theme.accentSoft);
        painter.setPen(QPen(theme.accent, r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(plate, 6 * r, 6 * r);
        painter.restore();
    }
    painter.setFont(textFont());
    painter.setPen(theme.foreground);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, displayText());
}

void ShortcutKeycap::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if ((event->type() == QEvent::FontChange && measuredFont.changedTo(font())) || event->type() == QEvent::LanguageChange)
        updateMetrics();
}

void ShortcutKeycap::onPixelRatioChanged()
{
    updateMetrics();
}

ShortcutPrompt::ShortcutPrompt(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , leadingLabel(new QLabel(this))
    , followingLabel(new QLabel(this))
    , key(new ShortcutKeycap(this))
    , layout(new QHBoxLayout(this))
    , fade(new QGraphicsOpacityEffect(this))
    , measuredFont(font())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fade->setOpacity(1);
    setGraphicsEffect(fade);
    layout->addWidget(leadingLabel);
    layout->addWidget(key);
    layout->addWidget(followingLabel);
    connect(key, &ShortcutKeycap::sigSizeHintChanged, this, &ShortcutPrompt::relayout);
    onPixelRatioChanged();
    onThemeChanged();
}

ShortcutPrompt::~ShortcutPrompt() = default;

QKeySequence ShortcutPrompt::keySequence() const
{
    return key->keySequence();
}

void ShortcutPrompt::setKeySequence(const QKeySequence &keys)
{
    key->setKeySequence(keys);
}

void ShortcutPrompt::setText(const QString &leading, const QString &following)
{
    leadingLabel->setText(leading);
    followingLabel->setText(following);
    leadingLabel->setVisible(!leading.isEmpty());
    followingLabel->setVisible(!following.isEmpty());
    relayout();
}

void ShortcutPrompt::setGestureText(const QString &text)
{
    if (!gestureKey) {
        gestureKey = new ShortcutKeycap(this);
        gestureKey->setMinimumLogicalWidth(110);
        key->setMinimumLogicalWidth(54);
        layout->addWidget(gestureKey);
        connect(gestureKey, &ShortcutKeycap::sigSizeHintChanged, this, &ShortcutPrompt::relayout);
    }
    gestureKey->setText(text);
    gestureKey->setVisible(!text.isEmpty());
}

void ShortcutPrompt::setKeyHighlight(double keyHighlight, double gestureHighlight)
{
    key->setHighlight(keyHighlight);
    if (gestureKey)
        gestureKey->setHighlight(gestureHighlight);
}

void ShortcutPrompt::setOpacity(double opacity)
{
    fade->setOpacity(std::clamp(opacity, 0.0, 1.0) * sceneEnabledFactor(this));
}

double ShortcutPrompt::effectOpacity() const
{
    return fade->opacity();
}

int ShortcutPrompt::shadowMargin() const
{
    return sceneRound(14 * PixelRatio());
}

QSize ShortcutPrompt::sizeHint() const
{
    return layout->sizeHint();
}

QSize ShortcutPrompt::contentSizeHint() const
{
    const int margin = 2 * shadowMargin();
    return sizeHint() - QSize(margin, margin);
}

void ShortcutPrompt::relayout()
{
    layout->invalidate();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

void ShortcutPrompt::paintEvent(QPaintEvent *)
{
    const double r = PixelRatio();
    const int m = shadowMargin();
    const QRectF bubble(m, m, width() - 2 * m, height() - 2 * m);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawRoundedRectShadow(&painter, shadowCache, bubble, sceneRound(8 * r), sceneRound(14 * r), QColor(0x18, 0x18, 0x1B, 36),
                          5 * r);
    QColor fill = ColorTheme().surface;
    fill.setAlphaF(0.94);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bubble, 8 * r, 8 * r);
}

void ShortcutPrompt::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && measuredFont.changedTo(font()))
        onPixelRatioChanged();
}

void ShortcutPrompt::onPixelRatioChanged()
{
    const double r = PixelRatio();
    const int m = shadowMargin();
    layout->setContentsMargins(m + sceneRound(14 * r), m + sceneRound(7 * r), m + sceneRound(14 * r), m + sceneRound(7 * r));
    layout->setSpacing(sceneRound(12 * r));
    QFont labelFont = font();
    labelFont.setPixelSize(std::max(1, sceneRound(12 * r)));
    labelFont.setWeight(QFont::Normal);
    leadingLabel->setFont(labelFont);
    followingLabel->setFont(labelFont);
    relayout();
}

void ShortcutPrompt::onThemeChanged()
{
    QPalette labels = palette();
    labels.setBrush(QPalette::All, QPalette::WindowText, ColorTheme().foreground);
    leadingLabel->setPalette(labels);
    followingLabel->setPalette(labels);
    update();
}
