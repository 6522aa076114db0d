#include "btnedititemgroup.h"

#include "actionsbar.h"
#include "actionsbaritems.h"
#include "btnedititemgroupconfigwidget.h"
#include "capturewindowsmouselease.h"
#include "edititemmeta.h"
#include "edititemorder.h"
#include "zorcommandroute.h"
#include "zorpopupbutton.h"
#include "zortoastsmessage.h"
#include "trigereditviewport.h"
#include "zorwindowlevel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSet>

namespace {

const QString kMainWidgetName = QStringLiteral("MainWidget");
constexpr int kBlockedToastMs = 2200;

} // namespace

BtnEditItemGroup::BtnEditItemGroup(ActionsBar *bar, bool recordingRestricted, bool showShortcutKeys)
    : QObject(bar)
    , mBar(bar)
    , mRecordingRestricted(recordingRestricted)
    , mShowShortcutKeys(showShortcutKeys)
{
    if (mBar) {
        connect(mBar, &QObject::destroyed, this, [this] {
            mBar = nullptr;
            mLayer = nullptr;
            mMainWidget = nullptr;
            mInsertAnchor = nullptr;
        });
        mLayer = mBar->getLayer(0);
        findMainWidget();
    }
    refreshButtonsFromConfig();
}

QString BtnEditItemGroup::blockedToastText()
{
    return QCoreApplication::translate("BtnEditItemGroup", "This feature is unavailable during video recording.");
}

void BtnEditItemGroup::findMainWidget()
{
    if (mLayer)
        mMainWidget = mLayer->findChild<QWidget *>(kMainWidgetName, Qt::FindDirectChildrenOnly);
}

void BtnEditItemGroup::refreshButtonsFromConfig()
{
    if (!mBar)
        return;
    const QString selected = mSelectedValue;
    mSelectedValue.clear();
    mBar->setUpdatesEnabled(false);
    for (ZorPopupButton *button : qAsConst(mButtons))
        mBar->removeWidget(button, 0);
    mButtons.clear();
    mColumnIndexes.clear();
    if (!mMainWidget)
        findMainWidget();
    updateInsertAnchor();
    const QJsonArray valid = editItemOrder().validOrderList();
    for (int i = 0; i < valid.size(); ++i) {
        ZorPopupButton *button = createPopupButton(valid.at(i).toObject());
        if (!button)
            continue;
        const int position = mButtons.size();
        connect(button, &ZorPopupButton::sigValueChanged, this, [this, position](const QString &value) {
            if (position < mColumnIndexes.size())
                setEditItemBtnActionListValue(mColumnIndexes.at(position), value);
        });
        mButtons.append(button);
        mColumnIndexes.append(i);
        mBar->addWidget(button, 0, mInsertAnchor.data(), true);
        if (!mMainWidget) {
            mMainWidget = button->parentWidget();
            if (!mInsertAnchor || mInsertAnchor->parentWidget() != mMainWidget)
                updateInsertAnchor();
        }
    }
    for (ZorPopupButton *button : qAsConst(mButtons))
        button->setPreferredPopupDirection(ZorPopupButton::Up);
    if (mLayer && !mFilterInstalled) {
        mLayer->installEventFilter(this);
        mFilterInstalled = true;
    }
    if (!selected.isEmpty())
        setSelectedValue(selected);
    mBar->setUpdatesEnabled(true);
    mBar->prepareReAdjustSize(true);
}

void BtnEditItemGroup::updateInsertAnchor()
{
    mInsertAnchor = nullptr;
    if (!mLayer)
        return;
    if (!mMainWidget)
        findMainWidget();
    if (!mMainWidget)
        return;
    if (mRecordingRestricted) {
        auto *layout = qobject_cast<QHBoxLayout *>(mMainWidget->layout());
        if (!layout)
            return;
        int marker = -1;
        QList<QWidget *> gapLines;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *widget = layout->itemAt(i)->widget();
            if (!widget || widget->parentWidget() != mMainWidget)
                continue;
            const QString name = QString::fromLatin1(widget->metaObject()->className());
            if (name == QLatin1String("KeyboardMouseCtrlLabel")
                || widget->objectName() == QLatin1String("KeyboardMouseCtrlLabel")) {
                marker = i;
                gapLines.clear();
            } else if (marker >= 0 && qobject_cast<ActionsGapLine *>(widget)) {
                gapLines.append(widget);
            }
        }
        if (gapLines.size() >= 2)
            mInsertAnchor = gapLines.at(1);
        return;
    }
    QWidget *leftmost = nullptr;
    for (QObject *child : mMainWidget->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || qobject_cast<ZorPopupButton *>(widget))
            continue;
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        if (name == QLatin1String("MoveMarker") || name == QLatin1String("MoveControl"))
            continue;
        if (!leftmost || widget->x() < leftmost->x())
            leftmost = widget;
    }
    mInsertAnchor = leftmost;
}

ZorPopupButton *BtnEditItemGroup::createPopupButton(const QJsonObject &column)
{
    const QJsonArray list = column.value(QStringLiteral("list")).toArray();
    const QString value = column.value(QStringLiteral("value")).toString();
    ZorPopupButton::Params params;
    QSet<QString> blocked;
    bool valueSeen = false;
    for (const QJsonValue &entry : list) {
        const QString name = entry.toString();
        const EditItemMeta *meta = getEditItemMeta(name);
        if (!meta) {
            qWarning() << "BtnEditItemGroup::createPopupButton invalid edit item value in config:" << name;
            continue;
        }
        if (mRecordingRestricted && (meta->flags & EditItemMeta::UnavailableWhenRecording))
            blocked.insert(name);
        ZorPopupButton::Item item;
        item.icon = meta->icon;
        item.text = meta->text;
        item.value = name;
        item.shortcutText = ZorCommandRoute::instance()->viewShortcutText(meta->shortcutId);
        item.keySequence = ZorCommandRoute::instance()->viewShortcut(meta->shortcutId);
        params.items.append(item);
        valueSeen = valueSeen || name == value;
    }
    if (params.items.isEmpty()) {
        qWarning() << "BtnEditItemGroup::createPopupButton no valid items for button, config value:" << value;
        return nullptr;
    }
    params.value = valueSeen ? value : params.items.first().value;
    params.showKeySequence = mShowShortcutKeys;
    auto *button = new ZorPopupButton(params, mBar);
    button->setBlockedValues(blocked);
    connect(button, &ZorPopupButton::sigSelected, this, &BtnEditItemGroup::onButtonSelected);
    connect(button, &ZorPopupButton::sigUnSelected, this, &BtnEditItemGroup::onButtonUnSelected);
    connect(button, &ZorPopupButton::sigBlockedClicked, this, [this] { showBlockedToast(); });
    connect(button, &ZorPopupButton::sigAdjustClicked, this, &BtnEditItemGroup::openConfigDialog);
    return button;
}

void BtnEditItemGroup::openConfigDialog()
{
    const auto show = [this](QWidget *window) {
        if (mWindowShower)
            mWindowShower(window);
        else
            ShowUserWindow(window);
    };
    if (BtnEditItemGroupConfigWidget *open = findBtnEditItemGroupConfigWidget()) {
        if (open->isMinimized())
            open->showNormal();
        show(open);
        return;
    }
    auto *editor = new BtnEditItemGroupConfigWidget(nullptr, mRecordingRestricted);
    new CaptureWindowsMouseLease(editor);
    connect(editor, &BtnEditItemGroupConfigWidget::sigConfigChanged, this, [this] {
        if (!mBar || !mLayer || !mBar->isVisible() || !mLayer->isVisible())
            return;
        refreshButtonsFromConfig();
        Q_EMIT sigRefreshActionBar();
    });
    show(editor);
}

void BtnEditItemGroup::showBlockedToast()
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Warning;
    params.message = blockedToastText();
    params.duration = kBlockedToastMs;
    params.showCloseButton = false;
    ZorToastsMessage::showMessage(params, mLayer ? mLayer : static_cast<QWidget *>(mBar));
}

void BtnEditItemGroup::onButtonSelected(const QString &value)
{
    if (value == mSelectedValue)
        return;
    if (!mSelectedValue.isEmpty()) {
        const QString old = mSelectedValue;
        Q_EMIT sigUnSelected(old, value);
        for (ZorPopupButton *button : qAsConst(mButtons)) {
            if (button->getCurrentValue() == old) {
                button->setUnSelected();
                break;
            }
        }
    }
    mSelectedValue = value;
    Q_EMIT sigSelected(value);
}

void BtnEditItemGroup::onButtonUnSelected(const QString &value)
{
    mSelectedValue.clear();
    Q_EMIT sigUnSelected(value, QString());
}

void BtnEditItemGroup::setSelectedValue(const QString &value)
{
    for (ZorPopupButton *button : qAsConst(mButtons)) {
        if (button->setSelected(value)) {
            onButtonSelected(value);
            return;
        }
    }
}

void BtnEditItemGroup::setEnabled(bool enabled)
{
    for (ZorPopupButton *button : qAsConst(mButtons))
        button->setEnabled(enabled);
}

void BtnEditItemGroup::clearSelectedButton()
{
    for (ZorPopupButton *button : qAsConst(mButtons))
        button->setUnSelected();
    const QString old = mSelectedValue;
    Q_EMIT sigUnSelected(old, QString());
    mSelectedValue.clear();
}

ZorPopupButton *BtnEditItemGroup::findPopupButtonToLeft(const QPoint &layerPos) const
{
    const QWidget *container = mMainWidget ? mMainWidget.data() : mLayer;
    if (!container)
        return nullptr;
    const int x = mMainWidget ? layerPos.x() - mMainWidget->x() : layerPos.x();
    QWidget *best = nullptr;
    int bestDistance = 0;
    for (QObject *child : container->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || !widget->isVisible())
            continue;
        const QRect geometry = widget->geometry();
        if (x < (geometry.left() + geometry.right()) / 2)
            continue;
        const int distance = x - geometry.right();
        if (!best || distance < bestDistance) {
            best = widget;
            bestDistance = distance;
        }
    }
    return qobject_cast<ZorPopupButton *>(best);
}

bool BtnEditItemGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mLayer && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) {
            if (ZorPopupButton *button = findPopupButtonToLeft(mouse->pos())) {
                button->expandMenu();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
