#pragma once

// The shortcut recording control and the settings row of a global hot key.

#include "configitemwidget.h"
#include "zorconfiguration_export.h"

#include <QKeySequence>
#include <QLineEdit>

#include <functional>

class QAction;
class QPushButton;
class ZorGlobalShortcut;

class ZORCONFIGURATION_EXPORT KeySequenceEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit KeySequenceEdit(const QKeySequence &initial, QWidget *parent = nullptr);

    QKeySequence keySequence() const { return mKeySequence; }
    void setKeySequence(const QKeySequence &sequence);
    void cleanSetting();
    void refreshClearButton();
    QAction *clearAction() const { return mClearAction; }

    static QString QKeySeqToStr(const QKeySequence &sequence);
    static bool isTooSimple(const QKeySequence &sequence);

    bool mSkipSimpleKeyWarning = true;
    bool mAllowSingleModifier = false;
    std::function<bool(KeySequenceEdit *, const QKeySequence &)> mSequenceFilter;

Q_SIGNALS:
    void sigKeySequenceChanged(QKeySequence keyseq);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool accepts(const QKeySequence &sequence);
    bool confirmSimpleKey(const QKeySequence &sequence);

    QKeySequence mKeySequence;
    QAction *mClearAction = nullptr;
    int mLastPressedKey = 0;
    // Recording stops: the focus leaves, which gives the keyboard back.
    void endRecording();
};

namespace KvConf {

class ZORCONFIGURATION_EXPORT ConfDefWidgetQKeySequence : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfDefWidgetQKeySequence(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void loadConf() override;
    void refreshState();
    void onKeySequenceChanged(const QKeySequence &sequence);
    void setHotKeyAgain();

    KeySequenceEdit *edit() const { return mEdit; }
    QPushButton *stateButton() const { return mStateButton; }

private:
    ZorGlobalShortcut *shortcut() const;

    KeySequenceEdit *mEdit = nullptr;
    QPushButton *mStateButton = nullptr;
};

} // namespace KvConf
