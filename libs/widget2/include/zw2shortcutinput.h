#pragma once

// A themed field that records one keyboard shortcut, and the display texts of
// key sequences shared with the tooltip's key badges and key caps elsewhere.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QColor>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

namespace ZorWidget2 {

class FocusBorderAnimator;
class ShortcutInputNativeEventFilter;

class ZORWIDGET2_EXPORT ShortcutInput : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QKeySequence keySequence READ keySequence WRITE setKeySequence NOTIFY sigKeySequenceChanged)
    Q_PROPERTY(bool conflict READ hasConflict WRITE setConflict)
    Q_PROPERTY(bool autoListeningEnabled READ isAutoListeningEnabled WRITE setAutoListeningEnabled)
    Q_PROPERTY(QColor displayBorderColor READ displayBorderColor WRITE setDisplayBorderColor)
public:
    enum class Appearance { Default = 0, Compact = 1 };
    Q_ENUM(Appearance)

    using PreCheckFunc = std::function<bool(ShortcutInput *, const QKeySequence &)>;
    // Asked before a simple shortcut is accepted; true accepts it.
    using SimpleKeyQuestion = std::function<bool(ShortcutInput *, const QKeySequence &)>;

    explicit ShortcutInput(QWidget *parent = nullptr);
    explicit ShortcutInput(const QKeySequence &sequence, QWidget *parent = nullptr);
    ~ShortcutInput() override;

    // "" for an empty sequence; "Ctrl", "Shift", "Alt" or "Super" for a lone
    // modifier key; otherwise the native text with "Super" for "Meta" and
    // "Num " for "Num+".
    static QString QKeySeqToStr(const QKeySequence &sequence);
    // One combination without modifiers whose key is easy to hit by accident.
    static bool isSimpleKeySequence(const QKeySequence &sequence);
    // Replaces the question box; an empty function restores it. Returns the previous one.
    static SimpleKeyQuestion setSimpleKeyQuestion(SimpleKeyQuestion question);

    QKeySequence keySequence() const { return m_keySequence; }
    QKeySequence getKeySequence() const { return m_keySequence; }
    void setKeySequence(const QKeySequence &sequence);
    void cleanSetting();
    bool hasConflict() const { return m_conflict; }
    void setConflict(bool conflict);
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    bool isListening() const { return m_listening; }
    void beginListening();
    void finishListening();
    bool isAutoListeningEnabled() const { return m_autoListening; }
    void setAutoListeningEnabled(bool enabled);
    bool isEditingEnabled() const { return m_editingEnabled; }
    void setEditingEnabled(bool enabled);
    bool isAllowSimpleKey() const { return m_allowSimpleKey; }
    void setAllowSimpleKey(bool allow) { m_allowSimpleKey = allow; }
    bool acceptAuxiliaryKey() const { return m_acceptAuxiliaryKey; }
    void setAcceptAuxiliaryKey(bool accept) { m_acceptAuxiliaryKey = accept; }
    void setAccpetAuxiliaryKey(bool accept) { setAcceptAuxiliaryKey(accept); }
    void setSystemShortcutSetupEnabled(bool enabled) { m_systemShortcutSetup = enabled; }
    void setKeySequencePreCheckFunc(PreCheckFunc func) { m_preCheck = std::move(func); }
    QColor displayBorderColor() const { return m_displayBorderColor; }
    void setDisplayBorderColor(const QColor &color);
    // The text painted in the field for the current state.
    QString displayText() const;
    QRectF leftIconRect() const;
    QRectF rightIconRect() const;

    QSize sizeHint() const override;
    bool event(QEvent *event) override;

Q_SIGNALS:
    void sigKeySequenceChanged(QKeySequence keySequence);
    void sigConflictClicked(QKeySequence keySequence);
    void sigKeySequenceEdited(const QKeySequence &keySequence);
    void sigListeningChanged(bool listening);

protected:
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum Action { NoAction = 0, ConflictAction = 1, ResetAction = 2, ClearAction = 3 };

    void updateMetrics();
    void updateBorderColor(bool animated);
    void updateToolTip(Action action);
    void updateCursor();
    bool tryCommitSequence(const QKeySequence &candidate);
    void tryCommitPrintScreen();
    void continueListeningWithCommittedSequence();
    QString capturedKeyText() const;
    Action actionAt(const QPointF &point) const;
    void drawIcon(QPainter &painter, QChar glyph, const QRectF &rect, const QColor &color) const;

    FocusBorderAnimator *m_borderAnimator = nullptr;
    std::unique_ptr<ShortcutInputNativeEventFilter> m_nativeFilter;
    PreCheckFunc m_preCheck;
    QKeySequence m_keySequence;
    QColor m_displayBorderColor;
    Qt::KeyboardModifiers m_pendingModifiers;
    int m_lastKey = Qt::Key_unknown;
    Action m_hoveredAction = NoAction;
    Action m_pressedAction = NoAction;
    bool m_allowSimpleKey = true;
    bool m_acceptAuxiliaryKey = false;
    bool m_committed = false;
    bool m_conflict = false;
    bool m_listening = false;
    bool m_autoListening = true;
    bool m_editingEnabled = true;
    bool m_systemShortcutSetup = true;
    // Print Screen arrives as shortcut override, press and release of one
    // physical press; only the first of them commits.
    bool m_printScreenHandled = false;
    Appearance m_appearance = Appearance::Default;
};

} // namespace ZorWidget2
