#include "zoronboardingwindow.h"
#include "lessonmetrics.h"

#include "shortcutkeycap.h"
#include "zorbelicon.h"
#include "zw2pushbutton.h"
#include "zw2shortcutinput.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ZorTutorial {

namespace {

constexpr ushort kCheckGlyph = 0xE6C9;

void setLabelColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, colour);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    QColor disabled = colour;
    disabled.setAlphaF(colour.alphaF() * 0.45);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    label->setPalette(palette);
}

} // namespace

ShortcutHint::ShortcutHint(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , titleLabel(new QLabel(this))
    , statusLabel(new QLabel(this))
    , input(new ZorWidget2::ShortcutInput(this))
    , actionButton(new ZorWidget2::PushButton(this))
    , mainLayout(new QVBoxLayout(this))
    , inputRow(new QHBoxLayout)
    , statusRow(new QHBoxLayout)
{
    // Receivers may queue the state.
    qRegisterMetaType<ZorTutorial::ShortcutHint::State>("ZorTutorial::ShortcutHint::State");
    titleLabel->setText(defaultLabel());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    input->setAppearance(ZorWidget2::ShortcutInput::Appearance::Compact);
    input->setAutoListeningEnabled(false);
    input->setSystemShortcutSetupEnabled(false);
    input->installEventFilter(this);
    input->setObjectName(QStringLiteral("shortcutInput"));
    actionButton->setAppearance(ZorWidget2::PushButton::Link);
    actionButton->setHorizontalPadding(0);
    actionButton->setObjectName(QStringLiteral("shortcutAction"));
    actionButton->installEventFilter(this);
    statusLabel->setObjectName(QStringLiteral("shortcutStatus"));

    titleLabel->setBuddy(input);
    for (QLabel *text : {titleLabel, statusLabel}) {
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
    }

    inputRow->addWidget(input, 0);
    inputRow->addWidget(actionButton, 0, Qt::AlignVCenter);
    inputRow->addStretch();
    statusRow->addWidget(statusLabel);
    mainLayout->addWidget(titleLabel);
    mainLayout->addLayout(inputRow);
    mainLayout->addLayout(statusRow);

    connect(input, &ZorWidget2::ShortcutInput::sigKeySequenceEdited, this, &ShortcutHint::onKeySequenceEdited);
    connect(input, &ZorWidget2::ShortcutInput::sigListeningChanged, this, &ShortcutHint::onListeningChanged);
    connect(actionButton, &ZorWidget2::PushButton::sigClicked, this, &ShortcutHint::onActionClicked);

    updateMetrics();
    updatePresentation();
}

ShortcutHint::~ShortcutHint() = default;

QString ShortcutHint::defaultLabel() const
{
    return tr("SCREENSHOT SHORTCUT");
}

QString ShortcutHint::label() const
{
    return titleLabel->text();
}

void ShortcutHint::setLabel(const QString &text)
{
    defaultLabelShown = false;
    titleLabel->setText(text);
    updatePresentation();
    updateGeometry();
}

void ShortcutHint::setKeySequence(const QKeySequence &sequence)
{
    setKeySequences({sequence});
}

void ShortcutHint::setKeySequences(const QList<QKeySequence> &list)
{
    pendingRequestId = 0;
    sequences.clear();
    for (const QKeySequence &sequence : list) {
        if (!sequence.isEmpty())
            sequences.append(sequence);
    }
    current = sequences.isEmpty() ? QKeySequence() : sequences.first();
    input->finishListening();
    input->setKeySequence(current);

    for (ShortcutKeycap *keycap : qAsConst(extraKeycaps)) {
        inputRow->removeWidget(keycap);
        delete keycap;
    }
    extraKeycaps.clear();
    for (int i = 1; i < sequences.size(); ++i) {
        auto *keycap = new ShortcutKeycap(this);
        keycap->setObjectName(QStringLiteral("shortcutKeycap%1").arg(i));
        keycap->setKeySequence(sequences.at(i));
        keycap->setEnabled(isEnabled());
        extraKeycaps.append(keycap);
        inputRow->insertWidget(i, keycap, 0, Qt::AlignVCenter);
    }
    setState(State::Idle);
    inputRow->invalidate();
    updateGeometry();
}

void ShortcutHint::setState(State state)
{
    const bool changed = state != currentState;
    currentState = state;
    updatePresentation();
    if (changed)
        emit sigStateChanged(state);
}

void ShortcutHint::setEditingEnabled(bool enabled)
{
    if (enabled == editingEnabled)
        return;
    if (!enabled)
        cancelStep();
    editingEnabled = enabled;
    input->setEditingEnabled(enabled);
    actionButton->setVisible(enabled);
    updatePresentation();
    updateGeometry();
}

void ShortcutHint::beginListening()
{
    if (isEnabled() && editingEnabled)
        input->beginListening();
}

void ShortcutHint::cancelListening()
{
    cancelStep();
}

void ShortcutHint::cancelStep()
{
    pendingRequestId = 0;
    input->finishListening();
    input->setKeySequence(current);
    setState(State::Idle);
}

void ShortcutHint::onKeySequenceEdited(const QKeySequence &sequence)
{
    input->finishListening();
    requested = sequence;
    pendingRequestId = ++requestCounter;
    setState(State::Pending);
    emit sigShortcutRequested(sequence, pendingRequestId);
}

void ShortcutHint::onListeningChanged(bool listening)
{
    if (listening) {
        pendingRequestId = 0;
        setState(State::Listening);
        return;
    }
    // A commit moves to Pending first; only a listening that ended without
    // one falls back to Idle.
    QTimer::singleShot(0, this, [this] {
        if (currentState == State::Listening && !input->isListening())
            cancelStep();
    });
}

void ShortcutHint::setSettingResult(unsigned long long requestId, SettingResult result, const QString &text)
{
    if (requestId == 0 || requestId != pendingRequestId || currentState != State::Pending)
        return;
    pendingRequestId = 0;
    message = text;
    switch (result) {
    case SettingResult::Saved:
        current = requested;
        if (sequences.isEmpty())
            sequences.append(current);
        else
            sequences[0] = current;
        input->setKeySequence(current);
        setState(State::Saved);
        break;
    case SettingResult::Conflict:
        input->setKeySequence(current);
        setState(State::Conflict);
        break;
    case SettingResult::Error:
        input->setKeySequence(current);
        setState(State::Error);
        break;
    }
}

void ShortcutHint::onActionClicked()
{
    if (pressedWhileListening) {
        pressedWhileListening = false;
        cancelStep();
    } else if (currentState == State::Listening) {
        cancelStep();
    } else if (isEnabled() && editingEnabled) {
        input->beginListening();
    }
}

void ShortcutHint::updateMetrics()
{
    const double ratio = PixelRatio();
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    inputRow->setContentsMargins(0, scaled(10, ratio), 0, scaled(4, ratio));
    inputRow->setSpacing(scaled(12, ratio));
    statusRow->setSpacing(0);

    const QFont labelFont = sizedFont(font(), 11 * ratio, QFont::Normal);
    titleLabel->setFont(labelFont);
    statusLabel->setFont(labelFont);
    const QFontMetricsF labelMetrics(labelFont);
    titleLabel->setMinimumHeight(int(std::ceil(std::max(labelMetrics.height(), 14 * ratio))));
    statusLabel->setMinimumHeight(int(std::ceil(std::max(labelMetrics.height(), 16 * ratio))));

    // The same width whichever text the button shows.
    const QFontMetricsF buttonMetrics(sizedFont(font(), 12 * ratio, QFont::Normal));
    actionButton->setFixedWidth(int(std::ceil(std::max(buttonMetrics.horizontalAdvance(tr("Set shortcut")),
                                                       buttonMetrics.horizontalAdvance(tr("Cancel"))))));
    setMinimumWidth(scaled(300, ratio));
    updatePresentation();
    updateGeometry();
}

void ShortcutHint::updatePresentation()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QString status;
    QColor statusColour = theme.muted;
    switch (currentState) {
    case State::Idle:
    case State::Listening:
        break;
    case State::Pending:
        status = tr("Saving shortcut...");
        break;
    case State::Saved:
        status = message.isEmpty() ? tr("Shortcut updated") : message;
        statusColour = ZorWidget2::readableText(theme, theme.success);
        break;
    case State::Conflict:
        status = message.isEmpty() ? tr("Shortcut already in use") : message;
        statusColour = ZorWidget2::readableText(theme, theme.danger);
        break;
    case State::Error:
        status = message.isEmpty() ? tr("Could not update shortcut") : message;
        statusColour = ZorWidget2::readableText(theme, theme.danger);
        break;
    }
    input->setConflict(currentState == State::Conflict || currentState == State::Error);
    actionButton->setText(currentState == State::Listening ? tr("Cancel") : tr("Set shortcut"));
    actionButton->setVisible(editingEnabled);
    statusLabel->setText(status);
    statusRow->setContentsMargins(currentState == State::Saved ? scaled(18, PixelRatio()) : 0, 0, 0, 0);
    setLabelColour(titleLabel, theme.muted);
    setLabelColour(statusLabel, statusColour);
    input->setAccessibleName(titleLabel->text());
    input->setAccessibleDescription(status);
    setAccessibleName(titleLabel->text());
    setAccessibleDescription(status);
    updateGeometry();
    update();
}

void ShortcutHint::paintEvent(QPaintEvent *)
{
    if (currentState != State::Saved)
        return;
    const double ratio = PixelRatio();
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(Qt::NoPen);
    const double diameter = 12 * ratio;
    const QRectF badge(0, statusLabel->y() + (statusLabel->height() - diameter) / 2, diameter, diameter);
    painter.setBrush(theme.successSoft);
    painter.drawEllipse(badge);
    QPainterPath check = getZorbelIconFontPath(QChar(kCheckGlyph), 8 * ratio);
    check.translate(badge.center() - check.boundingRect().center());
    painter.fillPath(check, theme.success);
}

void ShortcutHint::hideEvent(QHideEvent *event)
{
    if (currentState == State::Listening || currentState == State::Pending)
        cancelStep();
    ZorWidget2::BaseWidget::hideEvent(event);
}

void ShortcutHint::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LanguageChange:
        if (defaultLabelShown)
            titleLabel->setText(defaultLabel());
        updateMetrics();
        updatePresentation();
        break;
    case QEvent::FontChange:
        updateMetrics();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled() && (currentState == State::Listening || currentState == State::Pending))
            cancelStep();
        updatePresentation();
        break;
    default:
        break;
    }
}

bool ShortcutHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == actionButton) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            pressedWhileListening = currentState == State::Listening;
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { pressedWhileListening = false; });
    } else if (watched == input && event->type() == QEvent::KeyPress && currentState == State::Listening) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            cancelStep();
            return true;
        }
    }
    return ZorWidget2::BaseWidget::eventFilter(watched, event);
}

void ShortcutHint::onPixelRatioChanged()
{
    updateMetrics();
}

void ShortcutHint::onThemeChanged()
{
    updatePresentation();
}

} // namespace ZorTutorial
