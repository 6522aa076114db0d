#include "zw2shortcutinput.h"

#include "zw2focusborderanimator.h"
#include "zw2inputsupport_p.h"
#include "zw2tooltip.h"
#include "zorkeymouseutils.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ZorWidget2 {

// On X11 Print Screen reaches the field through Qt's own key events, so this
// filter is never installed; it only marks where a system hook would sit.
class ShortcutInputNativeEventFilter : public QAbstractNativeEventFilter
{
public:
    explicit ShortcutInputNativeEventFilter(std::function<void()> onPrintScreen)
        : m_onPrintScreen(std::move(onPrintScreen))
    {
    }
    void setActive(bool) {}
    bool nativeEventFilter(const QByteArray &, void *, long *) override { return false; }

private:
    std::function<void()> m_onPrintScreen;
};

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("ZorWidget2::ShortcutInput", text);
}

bool askSimpleKeyByDialog(ShortcutInput *input, const QKeySequence &candidate)
{
    const QMessageBox::StandardButton answer = QMessageBox::question(
        input, translated("Simple shortcut"),
        translated("Shortcut [%1] is easy to trigger accidentally. Use it anyway?").arg(ShortcutInput::QKeySeqToStr(candidate)),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Yes;
}

ShortcutInput::SimpleKeyQuestion &simpleKeyQuestion()
{
    static ShortcutInput::SimpleKeyQuestion question = askSimpleKeyByDialog;
    return question;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

Qt::KeyboardModifier modifierOfKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

QString ShortcutInput::QKeySeqToStr(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return QString();
    if (sequence.count() == 1) {
        switch (sequence[0]) {
        case Qt::Key_Control:
            return QStringLiteral("Ctrl");
        case Qt::Key_Shift:
            return QStringLiteral("Shift");
        case Qt::Key_Alt:
            return QStringLiteral("Alt");
        case Qt::Key_Meta:
            return QStringLiteral("Super");
        default:
            break;
        }
    }
    QString text = sequence.toString(QKeySequence::NativeText);
    text.replace(QLatin1String("Meta"), QLatin1String("Super"));
    text.replace(QLatin1String("Num+"), QLatin1String("Num "));
    return text;
}

bool ShortcutInput::isSimpleKeySequence(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return false;
    const int combination = sequence[0];
    if (combination & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = combination & ~int(Qt::KeyboardModifierMask);
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return true;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true;
    default:
        return key >= Qt::Key_Left && key <= Qt::Key_ScrollLock;
    }
}

ShortcutInput::SimpleKeyQuestion ShortcutInput::setSimpleKeyQuestion(SimpleKeyQuestion question)
{
    SimpleKeyQuestion previous = simpleKeyQuestion();
    simpleKeyQuestion() = question ? std::move(question) : SimpleKeyQuestion(askSimpleKeyByDialog);
    return previous;
}

ShortcutInput::ShortcutInput(QWidget *parent)
    : ShortcutInput(QKeySequence(), parent)
{
}

ShortcutInput::ShortcutInput(const QKeySequence &sequence, QWidget *parent)
    : BaseWidget(parent),
      m_nativeFilter(std::make_unique<ShortcutInputNativeEventFilter>([this] { tryCommitPrintScreen(); })),
      m_keySequence(sequence)
{
    // Made here, not among the members: adding it as a child sends this
    // widget an event, which reads members that must be set by then.
    m_borderAnimator = new FocusBorderAnimator(this, "displayBorderColor");
    setAccessibleName(tr("Shortcut input"));
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_displayBorderColor = ColorTheme().divider;
    updateMetrics();
    resize(sizeHint());
}

ShortcutInput::~ShortcutInput() = default;

void ShortcutInput::setKeySequence(const QKeySequence &sequence)
{
    if (sequence == m_keySequence)
        return;
    m_keySequence = sequence;
    m_conflict = false;
    updateBorderColor(true);
    updateMetrics();
    update();
    Q_EMIT sigKeySequenceChanged(m_keySequence);
}

void ShortcutInput::cleanSetting()
{
    setKeySequence(QKeySequence());
}

void ShortcutInput::setConflict(bool conflict)
{
    if (conflict == m_conflict)
        return;
    m_conflict = conflict;
    updateBorderColor(true);
    update();
}

void ShortcutInput::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    updateMetrics();
    updateBorderColor(false);
    update();
}

void ShortcutInput::beginListening()
{
    if (m_listening || !isEnabled() || !m_editingEnabled)
        return;
    m_listening = true;
    setFocus(Qt::OtherFocusReason);
    m_pendingModifiers = Qt::NoModifier;
    m_lastKey = Qt::Key_unknown;
    m_committed = false;
    m_printScreenHandled = false;
    m_nativeFilter->setActive(true);
    updateBorderColor(true);
    update();
    Q_EMIT sigListeningChanged(true);
}

void ShortcutInput::finishListening()
{
    if (!m_listening)
        return;
    m_listening = false;
    m_nativeFilter->setActive(false);
    m_pendingModifiers = Qt::NoModifier;
    m_lastKey = Qt::Key_unknown;
    m_committed = false;
    m_printScreenHandled = false;
    m_pressedAction = NoAction;
    updateBorderColor(true);
    update();
    Q_EMIT sigListeningChanged(false);
}

void ShortcutInput::setAutoListeningEnabled(bool enabled)
{
    if (enabled == m_autoListening)
        return;
    m_autoListening = enabled;
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    updateCursor();
}

void ShortcutInput::setEditingEnabled(bool enabled)
{
    if (enabled == m_editingEnabled)
        return;
    m_editingEnabled = enabled;
    if (!enabled)
        finishListening();
    updateCursor();
    setToolTip(QString());
    ZorTooltip::hideText();
    update();
}

void ShortcutInput::setDisplayBorderColor(const QColor &color)
{
    if (color == m_displayBorderColor)
        return;
    m_displayBorderColor = color;
    update();
}

void ShortcutInput::updateCursor()
{
    setCursor(isEnabled() && m_editingEnabled && m_autoListening ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ShortcutInput::updateBorderColor(bool animated)
{
    const SemanticTheme &theme = ColorTheme();
    QColor target = theme.divider;
    if (isEnabled() && m_listening)
        target = theme.accent;
    else if (m_appearance == Appearance::Compact && m_conflict)
        target = theme.danger;
    m_borderAnimator->transitionTo(m_displayBorderColor, target, animated && AnimationEnable() && isVisible());
}

void ShortcutInput::updateToolTip(Action action)
{
    switch (action) {
    case ConflictAction:
        setToolTip(tr("This shortcut is used by another application."));
        break;
    case ResetAction:
        setToolTip(tr("Reset shortcut input"));
        break;
    case ClearAction:
        setToolTip(tr("Clear shortcut"));
        break;
    case NoAction:
        setToolTip(QString());
        ZorTooltip::hideText();
        break;
    }
}

bool ShortcutInput::tryCommitSequence(const QKeySequence &candidate)
{
    if (candidate.isEmpty())
        return false;
    if (!m_allowSimpleKey && isSimpleKeySequence(candidate) && !simpleKeyQuestion()(this, candidate))
        return false;
    if (m_preCheck && !m_preCheck(this, candidate))
        return false;
    setKeySequence(candidate);
    continueListeningWithCommittedSequence();
    Q_EMIT sigKeySequenceEdited(candidate);
    return true;
}

void ShortcutInput::tryCommitPrintScreen()
{
    if (m_printScreenHandled)
        return;
    m_printScreenHandled = true;
    tryCommitSequence(QKeySequence(int(m_pendingModifiers) | Qt::Key_Print));
}

void ShortcutInput::continueListeningWithCommittedSequence()
{
    if (!isEnabled()) {
        finishListening();
        return;
    }
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_listening = true;
    m_pendingModifiers = Qt::NoModifier;
    m_lastKey = Qt::Key_unknown;
    m_committed = true;
    m_nativeFilter->setActive(true);
    updateBorderColor(true);
    update();
}

QString ShortcutInput::capturedKeyText() const
{
    // Linux shows modifier names, so they are joined the way key sequences are.
    QStringList parts;
    const std::pair<Qt::KeyboardModifier, int> order[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                          {Qt::AltModifier, Qt::Key_Alt},
                                                          {Qt::ShiftModifier, Qt::Key_Shift},
                                                          {Qt::MetaModifier, Qt::Key_Meta}};
    for (const auto &entry : order) {
        if (m_pendingModifiers & entry.first)
            parts << QKeySeqToStr(QKeySequence(entry.second));
    }
    return parts.join(QLatin1Char('+'));
}

QString ShortcutInput::displayText() const
{
    const QString sequenceText = QKeySeqToStr(m_keySequence);
    if (!isEnabled())
        return sequenceText.isEmpty() ? tr("Shortcut not set") : sequenceText;
    if (m_listening) {
        if (m_pendingModifiers != Qt::NoModifier)
            return capturedKeyText();
        if (m_committed)
            return sequenceText;
        return m_appearance == Appearance::Compact ? tr("Press keys...") : tr("Press shortcut");
    }
    return sequenceText.isEmpty() ? tr("Set shortcut") : sequenceText;
}

QRectF ShortcutInput::leftIconRect() const
{
    const double r = PixelRatio();
    return QRectF(5.333 * r, (height() - 16 * r) / 2, 16 * r, 16 * r);
}

QRectF ShortcutInput::rightIconRect() const
{
    const double r = PixelRatio();
    return QRectF(width() - 21.333 * r, (height() - 16 * r) / 2, 16 * r, 16 * r);
}

ShortcutInput::Action ShortcutInput::actionAt(const QPointF &point) const
{
    if (!isEnabled() || !m_editingEnabled || m_appearance == Appearance::Compact)
        return NoAction;
    if (m_conflict && !m_keySequence.isEmpty() && !m_listening && leftIconRect().contains(point))
        return ConflictAction;
    if (m_listening && (m_pendingModifiers != Qt::NoModifier || m_committed) && rightIconRect().contains(point))
        return ResetAction;
    if (!m_listening && !m_keySequence.isEmpty() && rightIconRect().contains(point))
        return ClearAction;
    return NoAction;
}

QSize ShortcutInput::sizeHint() const
{
    const double r = PixelRatio();
    if (m_appearance == Appearance::Default)
        return QSize(qRound(165.333 * r), qRound(24 * r));
    QFont textFont = font();
    textFont.setPixelSize(qMax(1, qRound(13 * r)));
    const QFontMetricsF metrics(textFont);
    const double text =
        qMax(metrics.horizontalAdvance(QKeySeqToStr(m_keySequence)), metrics.horizontalAdvance(tr("Press keys...")));
    return QSize(int(std::ceil(qMax(128 * r, 20 * r + text))), int(std::ceil(qMax(34 * r, 12 * r + metrics.height()))));
}

void ShortcutInput::updateMetrics()
{
    const QSize hint = sizeHint();
    setFixedHeight(hint.height());
    setMinimumWidth(m_appearance == Appearance::Compact ? hint.width() : 0);
    updateGeometry();
}

void ShortcutInput::onPixelRatioChanged()
{
    updateMetrics();
}

void ShortcutInput::onThemeChanged()
{
    updateBorderColor(false);
}

bool ShortcutInput::event(QEvent *event)
{
    if (m_listening && event->type() == QEvent::ShortcutOverride) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (!keyEvent->isAutoRepeat() && keyEvent->key() == Qt::Key_Print)
            tryCommitPrintScreen();
        event->accept();
        return true;
    }
    return BaseWidget::event(event);
}

void ShortcutInput::keyPressEvent(QKeyEvent *event)
{
    if (!m_listening) {
        BaseWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    m_lastKey = key;
    if (isModifierKey(key)) {
        m_pendingModifiers |= modifierOfKey(key);
        update();
    } else if (key == Qt::Key_Print) {
        tryCommitPrintScreen();
    } else {
        const QKeySequence combination = GetKeySequence(event);
        if (combination.count() == 1)
            tryCommitSequence(QKeySequence(combination[0] | int(m_pendingModifiers)));
    }
}

void ShortcutInput::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_listening || event->isAutoRepeat()) {
        BaseWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Print) {
        // The release ends the physical press; commit only if nothing before it did.
        tryCommitPrintScreen();
        m_printScreenHandled = false;
        return;
    }
    if (!isModifierKey(key))
        return;
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const Qt::KeyboardModifier bit = modifierOfKey(key);
    if (m_acceptAuxiliaryKey && key == m_lastKey && m_pendingModifiers == Qt::KeyboardModifiers(bit)
        && held == Qt::NoModifier && tryCommitSequence(QKeySequence(key)))
        return;
    m_pendingModifiers &= ~Qt::KeyboardModifiers(bit);
    update();
}

void ShortcutInput::focusInEvent(QFocusEvent *event)
{
    BaseWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (m_autoListening
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
        beginListening();
}

void ShortcutInput::focusOutEvent(QFocusEvent *event)
{
    BaseWidget::focusOutEvent(event);
    finishListening();
}

void ShortcutInput::mouseMoveEvent(QMouseEvent *event)
{
    const Action action = actionAt(event->localPos());
    if (action != m_hoveredAction) {
        m_hoveredAction = action;
        updateToolTip(action);
        update();
    }
    BaseWidget::mouseMoveEvent(event);
}

void ShortcutInput::leaveEvent(QEvent *event)
{
    m_hoveredAction = NoAction;
    updateToolTip(NoAction);
    update();
    BaseWidget::leaveEvent(event);
}

void ShortcutInput::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        BaseWidget::mousePressEvent(event);
        return;
    }
    m_pressedAction = actionAt(event->localPos());
    if (m_pressedAction == NoAction && m_editingEnabled && m_autoListening) {
        setFocus(Qt::MouseFocusReason);
        if (!m_listening && isEnabled())
            beginListening();
    }
    update();
    event->accept();
}

void ShortcutInput::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        BaseWidget::mouseReleaseEvent(event);
        return;
    }
    const Action action = actionAt(event->localPos());
    if (action == m_pressedAction) {
        switch (action) {
        case ClearAction:
            setKeySequence(QKeySequence());
            break;
        case ResetAction:
            m_pendingModifiers = Qt::NoModifier;
            m_lastKey = Qt::Key_unknown;
            m_committed = false;
            update();
            break;
        case ConflictAction:
            Q_EMIT sigConflictClicked(m_keySequence);
            break;
        case NoAction:
            break;
        }
    }
    m_pressedAction = NoAction;
    event->accept();
}

void ShortcutInput::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        if (!isEnabled())
            finishListening();
        updateCursor();
        updateBorderColor(false);
        update();
        break;
    case QEvent::FontChange:
    case QEvent::LanguageChange:
        updateMetrics();
        break;
    default:
        break;
    }
}

void ShortcutInput::drawIcon(QPainter &painter, QChar glyph, const QRectF &rect, const QColor &color) const
{
    Internal::fillGlyph(painter, glyph, rect.width(), rect.center(), color);
}

void ShortcutInput::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    const bool compact = m_appearance == Appearance::Compact;
    const bool enabled = isEnabled();
    const double b = compact ? r : 1.333 * r;
    const double radius = compact ? 6 * r : 4.533 * r;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(enabled ? 1.0 : (compact ? 0.45 : 0.5));
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(b / 2, b / 2, -b / 2, -b / 2), radius, radius);
    QColor fill = theme.formFieldBg;
    if (compact)
        fill = m_listening ? theme.accentSoft : (m_conflict ? theme.dangerSoft : theme.defaultFill);
    painter.fillPath(outline, fill);
    painter.strokePath(outline, QPen(m_displayBorderColor, b));

    if (!compact) {
        if (m_conflict && !m_keySequence.isEmpty() && !m_listening && enabled)
            drawIcon(painter, QChar(0xE6CB), leftIconRect(), theme.warning);
        if (m_listening && (m_pendingModifiers != Qt::NoModifier || m_committed))
            drawIcon(painter, QChar(0xE6CC), rightIconRect(),
                     m_hoveredAction == ResetAction ? theme.accent : theme.foreground);
        else if (!m_listening && !m_keySequence.isEmpty() && enabled)
            drawIcon(painter, QChar(0xE6CD), rightIconRect(),
                     m_hoveredAction == ClearAction ? theme.foreground : theme.muted);
    }

    QFont textFont = font();
    textFont.setPixelSize(qMax(1, qRound((compact ? 13 : 12.897) * r)));
    painter.setFont(textFont);
    const QRectF textRect = compact ? QRectF(10 * r, 0, width() - 20 * r, height())
                                    : QRectF(26.666 * r, 0, qMax(0.0, width() - 53.332 * r), height());
    QColor color = theme.foreground;
    if (enabled && m_listening)
        color = theme.accent;
    else if (enabled && m_keySequence.isEmpty())
        color = theme.muted;
    if (compact)
        color = theme.foreground;
    painter.setPen(color);
    const QString text = QFontMetricsF(textFont).elidedText(displayText(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter, text);
}

} // namespace ZorWidget2
