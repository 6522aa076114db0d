#include "keysequenceedit.h"

#include "confstorage.h"

#include <zorbelicon.h>
#include <zorglobalshortcut.h>
#include <zorkeymouseutils.h>
#include <zormsgbox.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

} // namespace

KeySequenceEdit::KeySequenceEdit(const QKeySequence &initial, QWidget *parent)
    : QLineEdit(parent), mKeySequence(initial)
{
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setProperty("class", QStringLiteral("KeySequenceEdit"));
    setPlaceholderText(QCoreApplication::translate("KeySequenceEdit", "Press shortcut key"));
    mClearAction = addAction(ZorbelIcon::Icon(QChar(0xE70D), QColor(85, 85, 85), 24), QLineEdit::TrailingPosition);
    mClearAction->setToolTip(QCoreApplication::translate("KeySequenceEdit", "Clear shortcut key"));
    connect(mClearAction, &QAction::triggered, this, &KeySequenceEdit::cleanSetting);
    setText(QKeySeqToStr(mKeySequence));
    refreshClearButton();
}

QString KeySequenceEdit::QKeySeqToStr(const QKeySequence &sequence)
{
    if (sequence.count() == 1) {
        switch (sequence[0]) {
        case Qt::Key_Control:
            return QStringLiteral("Ctrl");
        case Qt::Key_Alt:
            return QStringLiteral("Alt");
        case Qt::Key_Shift:
            return QStringLiteral("Shift");
        case Qt::Key_Meta:
            return QStringLiteral("Super");
        default:
            break;
        }
    }
    QString text = sequence.toString(QKeySequence::PortableText);
    text.replace(QLatin1String("Meta"), QLatin1String("Super"));
    text.replace(QLatin1String("Num+"), QLatin1String("Num "));
    return text;
}

bool KeySequenceEdit::isTooSimple(const QKeySequence &sequence)
{
    if (sequence.count() != 1)
        return false;
    const int combined = sequence[0] & ~int(Qt::KeypadModifier);
    if (combined & int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = combined;
    return (key >= 0x20 && key <= 0x7E) || (key >= Qt::Key_Escape && key <= Qt::Key_Delete)
           || (key >= Qt::Key_Left && key <= Qt::Key_ScrollLock);
}

void KeySequenceEdit::setKeySequence(const QKeySequence &sequence)
{
    if (sequence == mKeySequence)
        return;
    mKeySequence = sequence;
    setText(QKeySeqToStr(sequence));
    refreshClearButton();
    emit sigKeySequenceChanged(sequence);
}

bool KeySequenceEdit::confirmSimpleKey(const QKeySequence &sequence)
{
    ZorMsgBox box(this);
    box.setTitle(QCoreApplication::translate("KeySequenceEdit", "Warning"));
    box.setMessage(QCoreApplication::translate(
                       "KeySequenceEdit",
                       "Shortkey [%1] is too simple.\nTo avoid conflicts with other functions and prevent accidental "
                       "activations, please set a more complex hotkey combination.\n\nAre you sure you want to use "
                       "this shortcut?")
                       .arg(QKeySeqToStr(sequence)));
    box.setMsgType(ZorMsgBox::Warning);
    box.setButton(ZorMsgBox::Cancel, QCoreApplication::translate("KeySequenceEdit", "Cancel"), ZorMsgBox::Normal);
    box.setButton(ZorMsgBox::Confirm, QCoreApplication::translate("KeySequenceEdit", "OK"), ZorMsgBox::Main);
    return box.exec() == 1;
}

void KeySequenceEdit::cleanSetting() { setKeySequence(QKeySequence()); }

void KeySequenceEdit::refreshClearButton() { mClearAction->setVisible(!mKeySequence.isEmpty()); }

// Only what the user types is questioned: a stored sequence shown again
// (a page opening, a reload) never raises the box.
bool KeySequenceEdit::accepts(const QKeySequence &sequence)
{
    if (sequence == mKeySequence)
        return false;
    if (mSequenceFilter && !mSequenceFilter(this, sequence))
        return false;
    return mSkipSimpleKeyWarning || !isTooSimple(sequence) || confirmSimpleKey(sequence);
}

bool KeySequenceEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(keyEvent);
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void KeySequenceEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    mLastPressedKey = key;
    if (key == 0 || key == Qt::Key_unknown || isModifierKey(key))
        return;
    // Escape alone cancels the recording and keeps what was there.
    if (key == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        endRecording();
        return;
    }
    const QKeySequence sequence = GetKeySequence(event);
    if (accepts(sequence))
        setKeySequence(sequence);
    endRecording();
}

void KeySequenceEdit::keyReleaseEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers() != Qt::NoModifier || key != mLastPressedKey || !isModifierKey(key) || !mAllowSingleModifier)
        return;
    const QKeySequence sequence(key);
    if (accepts(sequence))
        setKeySequence(sequence);
    endRecording();
}

void KeySequenceEdit::endRecording()
{
    if (hasFocus())
        clearFocus();
    releaseKeyboard();
}

// A press anywhere else in the program ends the recording, also on space
// that takes no focus of its own.
bool KeySequenceEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != this && !isAncestorOf(widget))
            endRecording();
    }
    return QLineEdit::eventFilter(watched, event);
}

void KeySequenceEdit::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    QLineEdit::contextMenuEvent(event);
}

// While recording, the keyboard grab suspends every passive key grab on the
// display, so a chord in use as a global hot key is recorded instead of firing.
void KeySequenceEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    grabKeyboard();
    qApp->installEventFilter(this);
}

void KeySequenceEdit::focusOutEvent(QFocusEvent *event)
{
    qApp->removeEventFilter(this);
    releaseKeyboard();
    QLineEdit::focusOutEvent(event);
}

void KeySequenceEdit::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    releaseKeyboard();
    QLineEdit::hideEvent(event);
}

namespace KvConf {

namespace {

struct StateLook {
    ushort glyph;
    const char *color;
    const char *toolTip;
    bool enabled;
};

void applyLook(QPushButton *button, const StateLook &look)
{
    button->setText(QString(QChar(look.glyph)));
    button->setStyleSheet(QStringLiteral("QPushButton{  \nmargin:2px;\nborder:0px; font: 23pt ZorbelIconfont;\n"
                                         "color: %1;  \n}")
                              .arg(QLatin1String(look.color)));
    button->setToolTip(QCoreApplication::translate("KvConf::ConfDefWidgetQKeySequence", look.toolTip));
    button->setEnabled(look.enabled);
}

const StateLook kNotSet{0xE71B, "rgb(245, 108, 108)", QT_TRANSLATE_NOOP("KvConf::ConfDefWidgetQKeySequence", "Not set"),
                        false};
const StateLook kRegistered{0xE725, "rgb(103, 194, 58)",
                            QT_TRANSLATE_NOOP("KvConf::ConfDefWidgetQKeySequence", "Setup success."), false};
const StateLook kFailed{
    0xE71B, "rgb(245, 108, 108)",
    QT_TRANSLATE_NOOP("KvConf::ConfDefWidgetQKeySequence",
                      "Setup failed, the hotkey may be occupied. Click to try setup again."),
    true};
const StateLook kDisabled{0xE63A, "rgb(120, 129, 130)",
                          QT_TRANSLATE_NOOP("KvConf::ConfDefWidgetQKeySequence", "Disabled."), false};

} // namespace

ConfDefWidgetQKeySequence::ConfDefWidgetQKeySequence(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    mStateButton = new QPushButton(this);
    mEdit = new KeySequenceEdit(ConfStorage::instance()->get<QKeySequence>(item->key()), this);
    connect(mEdit, &KeySequenceEdit::sigKeySequenceChanged, this, &ConfDefWidgetQKeySequence::onKeySequenceChanged);
    connect(mStateButton, &QPushButton::clicked, this, &ConfDefWidgetQKeySequence::setHotKeyAgain);
    if (ZorGlobalShortcut *hotKey = shortcut())
        connect(hotKey, &ZorGlobalShortcut::enabledChanged, this, &ConfDefWidgetQKeySequence::refreshState);
    layout->addWidget(mEdit);
    layout->addWidget(mStateButton);
    layout->setContentsMargins(0, 0, 0, 0);
    refreshState();
}

ConfigItemWidget *ConfDefWidgetQKeySequence::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfDefWidgetQKeySequence(item, parent);
}

ZorGlobalShortcut *ConfDefWidgetQKeySequence::shortcut() const
{
    const auto it = mItem->params.constFind(QStringLiteral("Shortcut"));
    if (it == mItem->params.cend())
        return nullptr;
    return qvariant_cast<ZorGlobalShortcut *>(*it);
}

void ConfDefWidgetQKeySequence::onKeySequenceChanged(const QKeySequence &sequence)
{
    ZorGlobalShortcut *hotKey = shortcut();
    if (!hotKey || hotKey->shortcut() == sequence)
        return;
    // Registered first, stored whether or not that worked: the state button tells the user.
    hotKey->setShortcut(sequence);
    ConfStorage::instance()->set<QKeySequence>(mItem->key(), sequence);
    refreshState();
    refreshLabelState();
}

void ConfDefWidgetQKeySequence::refreshState()
{
    ZorGlobalShortcut *hotKey = shortcut();
    if (!hotKey)
        return;
    if (ConfStorage::instance()->get<QKeySequence>(mItem->key()).isEmpty())
        applyLook(mStateButton, kNotSet);
    else if (hotKey->isEnabled())
        applyLook(mStateButton, hotKey->isValid() ? kRegistered : kFailed);
    else
        applyLook(mStateButton, kDisabled);
}

void ConfDefWidgetQKeySequence::setHotKeyAgain()
{
    ZorGlobalShortcut *hotKey = shortcut();
    if (!hotKey || hotKey->isValid())
        return;
    hotKey->setShortcut(ConfStorage::instance()->get<QKeySequence>(mItem->key()));
    refreshState();
}

void ConfDefWidgetQKeySequence::loadConf()
{
    mEdit->setKeySequence(ConfStorage::instance()->get<QKeySequence>(mItem->key()));
}

} // namespace KvConf
