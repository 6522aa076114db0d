#include "lessonpreferences.h"
#include "lessonmetrics.h"

#include "zortutorialhost.h"
#include "zw2switchtoggle.h"
#include "zw2tooltip.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ZorTutorial {

namespace {

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A left release inside the label while the switch can change flips it.
bool isLabelClick(QLabel *label, QEvent *event, const ZorWidget2::SwitchToggle *toggle)
{
    if (event->type() != QEvent::MouseButtonRelease || !toggle->isEnabled())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    return mouse->button() == Qt::LeftButton && label->rect().contains(mouse->localPos().toPoint());
}

void pointIfEnabled(QLabel *label, bool enabled)
{
    label->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace

StartupPreference::StartupPreference(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , label(new QLabel(this))
    , switchToggle(new ZorWidget2::SwitchToggle(this))
    , layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("startupPreference"));
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(switchToggle);
    label->installEventFilter(this);
    switchToggle->setObjectName(QStringLiteral("startupToggle"));
    layout->addWidget(label);
    layout->addWidget(switchToggle);
    updateText();
    updateMetrics();
    onThemeChanged();
    finished = false;
    switchToggle->setChecked(true);
    refresh();
}

void StartupPreference::refresh()
{
    setEnabled(CanSetStartupEnabled());
    pointIfEnabled(label, isEnabled());
    setVisible(!finished);
}

bool StartupPreference::apply()
{
    if (!CanSetStartupEnabled())
        return false;
    const bool wanted = switchToggle->isChecked();
    if (saved && savedValue == wanted)
        return true;
    if (SetStartupEnabled(wanted)) {
        saved = true;
        savedValue = wanted;
        return true;
    }
    qWarning() << "[StartupPreference::apply] Cannot save startup setting";
    ZorWidget2::ZorTooltip::showText(switchToggle->mapToGlobal(QPoint(0, switchToggle->height() - 1)),
                                     tr("Couldn't save this setting. Please try again."), switchToggle, QRect(), -1,
                                     QKeySequence());
    return false;
}

void StartupPreference::finishPage()
{
    if (!finished && switchToggle->isChecked() && apply())
        finished = true;
    refresh();
}

void StartupPreference::reset()
{
    finished = false;
    switchToggle->setChecked(true);
    refresh();
}

void StartupPreference::updateText()
{
    label->setText(tr("Start Zorbel at login"));
    switchToggle->setAccessibleName(label->text());
    updateGeometry();
}

void StartupPreference::updateMetrics()
{
    const double r = PixelRatio();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaled(8, r));
    label->setFont(sizedFont(font(), 13 * r, label->font().weight()));
    updateGeometry();
}

bool StartupPreference::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label && isLabelClick(label, event, switchToggle)) {
        switchToggle->setChecked(!switchToggle->isChecked());
        return true;
    }
    return ZorWidget2::BaseWidget::eventFilter(watched, event);
}

void StartupPreference::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateText();
    else if (event->type() == QEvent::FontChange)
        updateMetrics();
}

void StartupPreference::onPixelRatioChanged()
{
    updateMetrics();
}

void StartupPreference::onThemeChanged()
{
    setTextColour(label, ColorTheme().muted);
}

FloatingBallPreference::FloatingBallPreference(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , titleLabel(new QLabel(this))
    , descriptionLabel(new QLabel(this))
    , errorLabel(new QLabel(this))
    , switchToggle(new ZorWidget2::SwitchToggle(this))
    , rowLayout(new QHBoxLayout)
    , mainLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("floatingBallPreference"));
    for (QLabel *text : {titleLabel, descriptionLabel, errorLabel}) {
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    titleLabel->setBuddy(switchToggle);
    titleLabel->installEventFilter(this);
    errorLabel->setObjectName(QStringLiteral("floatingBallSettingError"));
    errorLabel->hide();
    switchToggle->setObjectName(QStringLiteral("floatingBallToggle"));
    rowLayout->addWidget(titleLabel, 1);
    rowLayout->addWidget(switchToggle, 0, Qt::AlignVCenter);
    mainLayout->addLayout(rowLayout);
    mainLayout->addWidget(descriptionLabel);
    mainLayout->addWidget(errorLabel);
    connect(switchToggle, &ZorWidget2::SwitchToggle::sigToggled, this, &FloatingBallPreference::onToggled);
    updateText();
    updateMetrics();
    onThemeChanged();
    refresh();
}

void FloatingBallPreference::refresh()
{
    const bool wasBlocked = switchToggle->blockSignals(true);
    switchToggle->setChecked(IsFloatingBallEnabled());
    switchToggle->setEnabled(CanSetFloatingBallEnabled());
    pointIfEnabled(titleLabel, switchToggle->isEnabled());
    switchToggle->blockSignals(wasBlocked);
}

void FloatingBallPreference::onToggled(bool enabled)
{
    const bool saved = SetFloatingBallEnabled(enabled);
    refresh();
    errorLabel->setVisible(!saved);
    Q_EMIT sigSizeHintChanged();
    Q_EMIT sigChanged(enabled, saved);
}

void FloatingBallPreference::updateText()
{
    titleLabel->setText(tr("Show the desktop floating ball"));
    descriptionLabel->setText(
        tr("Prefer a quieter desktop? Turn it off and keep using shortcuts. You can turn it back on in Settings."));
    errorLabel->setText(tr("Couldn't save this setting. Please try again."));
    switchToggle->setAccessibleName(titleLabel->text());
    switchToggle->setAccessibleDescription(descriptionLabel->text());
    Q_EMIT sigSizeHintChanged();
}

void FloatingBallPreference::updateMetrics()
{
    const double r = PixelRatio();
    mainLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(scaled(6, r));
    rowLayout->setSpacing(scaled(12, r));
    titleLabel->setFont(sizedFont(font(), 14 * r, QFont::DemiBold));
    descriptionLabel->setFont(sizedFont(font(), 13 * r, QFont::Normal));
    errorLabel->setFont(sizedFont(font(), 13 * r, QFont::Normal));
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

bool FloatingBallPreference::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == titleLabel && isLabelClick(titleLabel, event, switchToggle)) {
        switchToggle->setChecked(!switchToggle->isChecked());
        return true;
    }
    return ZorWidget2::BaseWidget::eventFilter(watched, event);
}

void FloatingBallPreference::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateText();
    else if (event->type() == QEvent::FontChange)
        updateMetrics();
}

void FloatingBallPreference::onPixelRatioChanged()
{
    updateMetrics();
}

void FloatingBallPreference::onThemeChanged()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    setTextColour(titleLabel, theme.foreground);
    setTextColour(descriptionLabel, theme.muted);
    setTextColour(errorLabel, ZorWidget2::readableText(theme, theme.danger));
}

} // namespace ZorTutorial
