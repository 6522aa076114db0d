#include "pinwindowmenu.h"

#include "clipboardoutput.h"
#include "imageprint.h"
#include "imagesave.h"
#include "keypassmenu.h"
#include "pingraphicview.h"
#include "pinhooks.h"
#include "pinwindowanimation.h"
#include "pinwindowmanager.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

PinWindowMenu::MenuRunner &menuRunner()
{
    static PinWindowMenu::MenuRunner runner;
    return runner;
}

} // namespace

QPixmap PixmapApplyOpacity(const QPixmap &pixmap, double opacity)
{
    if (opacity >= 1.0)
        return pixmap;
    QPixmap result(pixmap.size());
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.drawPixmap(QPointF(0, 0), pixmap);
    return result;
}

PinWindowMenu::PinWindowMenu(QWidget *parent)
    : PinWindowMarkEdit(parent)
{
    setAcceptDrops(true);
}

void PinWindowMenu::setMenuRunnerForTests(MenuRunner runner)
{
    menuRunner() = std::move(runner);
}

QAction *PinWindowMenu::runMenu(QMenu *menu, const QPoint &pos)
{
    return menuRunner() ? menuRunner()(menu, pos) : menu->exec(pos);
}

void PinWindowMenu::setMimeHtml(const QString &html)
{
    if (html.isEmpty())
        windowData().remove(QString::fromLatin1(kMimeHtml));
    else
        windowData().setString(QString::fromLatin1(kMimeHtml), html);
}

void PinWindowMenu::setMimeText(const QString &text)
{
    if (text.isEmpty()) {
        windowData().remove(QString::fromLatin1(kMimeText));
        return;
    }
    windowData().setString(QString::fromLatin1(kMimeText), text);
    dataItem().setMimeText(text);
}

QString PinWindowMenu::mimeHtml() const
{
    return windowData().getString(QString::fromLatin1(kMimeHtml));
}

QString PinWindowMenu::mimeText() const
{
    return windowData().getString(QString::fromLatin1(kMimeText));
}

void PinWindowMenu::recordMimeData(const QMimeData *data)
{
    if (data->hasHtml())
        setMimeHtml(data->html());
    if (data->hasText())
        setMimeText(data->text());
}

void PinWindowMenu::addHotkeyTipsToAction(QAction *action, int id, const QString &listName) const
{
    if (!action || !pinHooks().builtInKeySequence)
        return;
    action->setShortcut(pinHooks().builtInKeySequence(id, listName, const_cast<PinWindowMenu *>(this)));
}

void PinWindowMenu::copyWithTip(const std::function<void()> &copy, const QString &tip)
{
    QPointer<PinWindowMenu> self(this);
    const quint64 before = ClipboardWriteSequence();
    bool changed = false;
    const QMetaObject::Connection watch = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                                  [&changed] { changed = true; });
    copy();
    disconnect(watch);
    if (self && (changed || ClipboardWriteSequence() != before))
        showTips(tip);
}

bool PinWindowMenu::rightMenuAddAction(QMenu *menu, QAction *action, QAction *before)
{
    if (!action)
        return false;
    if (before)
        menu->insertAction(before, action);
    else
        menu->addAction(action);
    return true;
}

QAction *PinWindowMenu::makeAction(QPointer<QAction> &slot, const QString &text, int hint, bool checkable)
{
    if (slot)
        return slot;
    slot = new QAction(text, this);
    slot->setCheckable(checkable);
    if (hint >= 0)
        addHotkeyTipsToAction(slot, hint);
    return slot;
}

bool PinWindowMenu::isTransformed() const
{
    return view() && !windowData().getTransform(QString::fromLatin1(kTransform)).isIdentity();
}

bool PinWindowMenu::isOpacityModified() const
{
    return windowOpacityValue() < 1.0;
}

bool PinWindowMenu::offersOriginal() const
{
    return windowData().getInt(QString::fromLatin1(kDisplayMode)) == 1 || isTransformed() || isOpacityModified();
}

QAction *PinWindowMenu::actionCopyImage()
{
    if (!m_copyImage)
        connect(makeAction(m_copyImage, tr("Copy Image"), 2), &QAction::triggered, this,
                &PinWindowMenu::onActionCopyImage);
    return m_copyImage;
}

QAction *PinWindowMenu::actionCopyRawSizeImage()
{
    if (!offersOriginal())
        return nullptr;
    if (!m_copyRawSizeImage)
        connect(makeAction(m_copyRawSizeImage, tr("Copy Original Image"), -1), &QAction::triggered, this,
                &PinWindowMenu::onActionCopyImage);
    return m_copyRawSizeImage;
}

QAction *PinWindowMenu::actionSaveImageAs()
{
    if (!m_saveImageAs)
        connect(makeAction(m_saveImageAs, tr("Save Image"), 3), &QAction::triggered, this,
                &PinWindowMenu::onActionSaveAsImage);
    return m_saveImageAs;
}

QAction *PinWindowMenu::actionSaveRawSizeImageAs()
{
    if (!offersOriginal())
        return nullptr;
    if (!m_saveRawSizeImageAs)
        connect(makeAction(m_saveRawSizeImageAs, tr("Original Image Save As..."), -1), &QAction::triggered, this,
                &PinWindowMenu::onActionSaveAsImage);
    return m_saveRawSizeImageAs;
}

QAction *PinWindowMenu::actionCopyPlainText()
{
    if (mimeText().isEmpty())
        return nullptr;
    if (!m_copyPlainText)
        connect(makeAction(m_copyPlainText, tr("Copy Plain Text"), 46), &QAction::triggered, this,
                &PinWindowMenu::copyPlainText);
    return m_copyPlainText;
}

QAction *PinWindowMenu::actionCopyWithHtml()
{
    if (mimeHtml().isEmpty())
        return nullptr;
    if (!m_copyWithHtml)
        connect(makeAction(m_copyWithHtml, tr("Copy With Html"), 47), &QAction::triggered, this,
                &PinWindowMenu::copyHtmlText);
    return m_copyWithHtml;
}

QAction *PinWindowMenu::actionMark()
{
    if (m_mark)
        return m_mark;
    QAction *mark = makeAction(m_mark, tr("Mark"), 39, true);
    mark->setChecked(isMarkEnable());
    connect(mark, &QAction::triggered, this, [this](bool checked) {
        if (m_hideMark) {
            if (checked && m_hideMark->isChecked())
                m_hideMark->trigger();
            m_hideMark->setEnabled(!checked);
        }
        setMarkEnable(checked);
        if (m_mark)
            m_mark->setChecked(isMarkEnable());
    });
    connect(this, &PinWindowMarkEdit::sigDoneBtnClicked, mark, [this] {
        if (m_mark && m_mark->isChecked())
            m_mark->trigger();
    });
    return mark;
}

QAction *PinWindowMenu::actionHideMark()
{
    const bool created = !m_hideMark;
    QAction *hide = makeAction(m_hideMark, tr("Hide Mark"), 75, true);
    if (created)
        connect(hide, &QAction::toggled, this, &PinWindowMarkEdit::setHideMark);
    hide->setChecked(isHideMark());
    return hide;
}

QAction *PinWindowMenu::actionMousePenetration()
{
    const bool created = !m_mousePenetration;
    QAction *action = makeAction(m_mousePenetration, tr("Mouse Penetration"), -1, true);
    if (created)
        connect(action, &QAction::triggered, this, [this](bool checked) { setMousePenetration(checked); });
    action->setChecked(getMousePenetration());
    return action;
}

QAction *PinWindowMenu::actionWindowShadow()
{
    const bool created = !m_windowShadow;
    QAction *action = makeAction(m_windowShadow, tr("Window Shade"), 72, true);
    if (created)
        connect(action, &QAction::triggered, this, &PinWindowMenu::setWindowShodow);
    if (action->isChecked() != isWindowShodow())
        action->setChecked(isWindowShodow());
    return action;
}

QAction *PinWindowMenu::actionStaysOnTop()
{
    if (m_staysOnTop)
        return m_staysOnTop;
    QAction *action = makeAction(m_staysOnTop, tr("Window on top"), 61, true);
    action->setChecked(windowData().getBool(QString::fromLatin1(kWinStaysOnTop)));
    connect(action, &QAction::triggered, this, [this](bool checked) { PinWindowBase::setStaysOnTop(checked); });
    return action;
}

QAction *PinWindowMenu::actionHideOthers()
{
    const bool created = !m_hideOthers;
    QAction *action = makeAction(m_hideOthers, tr("Hide Other Pins"), 79, true);
    if (created)
        connect(action, &QAction::triggered, this, &PinWindowMenu::hideOtherPins);
    PinWindowRoute *route = PinWindowRoute::instance();
    action->setChecked(route && route->isHideAllPinWindow());
    return action;
}

QAction *PinWindowMenu::actionRoiMode(QMenu *)
{
    if (!isThumbnailAllowed())
        return nullptr;
    const bool created = !m_roiMode;
    QAction *action = makeAction(m_roiMode, tr("Thumbnail Mode"), 63, true);
    if (created) {
        // The anchor is where the menu opened (set by popupMenu).
        connect(action, &QAction::triggered, this, [this, action](bool checked) {
            if (checked)
                setDisplayMode(1, zorWindowPlaneFromGlobal(this, action->property("globalPos").toPoint()).toPoint());
            else
                setDisplayMode(0, QPoint(0, 0));
        });
    }
    action->setChecked(isDisplayRoiMode());
    return action;
}

void PinWindowMenu::setDisplayMode(int mode, QPoint globalPos)
{
    PinWindowMarkEdit::setDisplayMode(mode, globalPos);
    if (m_roiMode)
        m_roiMode->setChecked(isDisplayRoiMode());
}

QAction *PinWindowMenu::actionSetTitle()
{
    if (!m_setTitle)
        connect(makeAction(m_setTitle, tr("Set title"), 66), &QAction::triggered, this,
                &PinWindowTransfer::enterChangeTitleState);
    return m_setTitle;
}

QAction *PinWindowMenu::actionLock()
{
    const bool created = !m_lock;
    QAction *action = makeAction(m_lock, tr("Lock"), 38, true);
    if (created)
        connect(action, &QAction::triggered, this, [this](bool checked) { setLocked(checked); });
    action->setChecked(isLocked());
    return action;
}

QAction *PinWindowMenu::actionClose()
{
    if (!m_close)
        connect(makeAction(m_close, tr("Close"), 0), &QAction::triggered, this, &PinWindowBase::closePin);
    return m_close;
}

QAction *PinWindowMenu::actionDestory()
{
    if (!m_destory)
        connect(makeAction(m_destory, tr("Destroy"), 41), &QAction::triggered, this, &PinWindowBase::destoryPin);
    return m_destory;
}

QAction *PinWindowMenu::actionCopy()
{
    if (!m_copy)
        connect(makeAction(m_copy, tr("Copy"), -1), &QAction::triggered, this,
                [this] { copyWithTip([this] { onDefaultCopy(); }, tr("Copied")); });
    return m_copy;
}

QAction *PinWindowMenu::actionConfiguration()
{
    if (pinHooks().isTrayIconVisible && pinHooks().isTrayIconVisible())
        return nullptr;
    if (!m_configuration)
        connect(makeAction(m_configuration, tr("Configuration"), 40), &QAction::triggered, this, [] {
            if (pinHooks().openConfiguration)
                pinHooks().openConfiguration();
        });
    return m_configuration;
}

QAction *PinWindowMenu::actionRightMenuClose(QMenu *menu)
{
    auto *action = new QAction(tr("Close"), menu);
    addHotkeyTipsToAction(action, 0);
    return action;
}

QAction *PinWindowMenu::actionRightMenuDestory(QMenu *menu)
{
    auto *action = new QAction(tr("Destroy"), menu);
    addHotkeyTipsToAction(action, 41);
    return action;
}

void PinWindowMenu::initMoveToGroupMenu(QMenu *menu)
{
    // The group entries come from the pin manager once groups exist.
    if (pinHooks().fillMoveToGroupMenu)
        pinHooks().fillMoveToGroupMenu(menu, this);
}

void PinWindowMenu::buildMenu(KeyPassMenu *menu, QContextMenuEvent *event)
{
    for (QAction *action : {actionCopyImage(), actionCopyRawSizeImage(), actionSaveImageAs(),
                            actionSaveRawSizeImageAs(), actionAirDrop(), actionCopyPlainText(),
                            actionCopyWithHtml()})
        rightMenuAddAction(menu, action);
    menu->addSeparator();
    addTypeSpMenu(event, menu);
    for (QAction *action : {actionMark(), actionHideMark(), actionMousePenetration(), actionWindowShadow(),
                            actionStaysOnTop(), actionHideOthers()})
        rightMenuAddAction(menu, action);
    menu->addSeparator();
    initMoveToGroupMenu(menu);
    for (QAction *action : {actionRoiMode(menu), actionSetTitle(), actionLock(), actionRightMenuClose(menu),
                            actionRightMenuDestory(menu), actionConfiguration()})
        rightMenuAddAction(menu, action);
}

KeyPassMenu *PinWindowMenu::createMenu(QContextMenuEvent *event)
{
    auto *menu = new KeyPassMenu(this);
    ZorWidget::PrepareThemedMenu(menu, false);
    buildMenu(menu, event);
    return menu;
}

QPoint PinWindowMenu::menuPosition(const QPoint &point, const QSize &size, const QRect &available)
{
    if (available.right() < available.left() || available.bottom() < available.top())
        return point;
    const int w = std::min(size.width(), available.width());
    const int h = std::min(size.height(), available.height());
    const int x = w >= available.width() ? available.left()
                                         : std::clamp(point.x(), available.left(), available.right() - w + 1);
    const int y = h >= available.height() ? available.top()
                                          : std::clamp(point.y(), available.top(), available.bottom() + 1 - h);
    return QPoint(x, y);
}

void PinWindowMenu::popupMenu(QContextMenuEvent *event, bool highlightFirst)
{
    if (QGuiApplication::screens().isEmpty()) {
        qWarning() << "[PinWindowMenu::popupMenu] Cannot open context menu because no screens are available";
        event->ignore();
        return;
    }
    if (!m_menuBlockingModes.isEmpty()) {
        event->ignore();
        return;
    }
    cancelDragAction();
    PinWindowManager *manager = PinWindowManager::manager();
    if (manager && manager->mutilSelect().count() > 1 && manager->mutilSelect().isContains(this)
        && pinHooks().popupMutilSelectMenu) {
        pinHooks().popupMutilSelectMenu(event->globalPos(), this);
        event->accept();
        return;
    }
    QPointer<PinWindowMenu> self(this);
    KeyPassMenu *menu = createMenu(event);

    QPoint point = event->globalPos().isNull() ? QCursor::pos() : event->globalPos();
    // A thumbnail chosen here centres on the point the user clicked, even
    // when the menu itself moves to stay on the screen.
    if (m_roiMode)
        m_roiMode->setProperty("globalPos", point);
    if (const QRect available = ZorMonitors::at(point).available; !available.isEmpty()) {
        menu->setMaximumSize(available.size());
        menu->ensurePolished();
        point = menuPosition(point, menu->sizeHint(), available);
    }
    // The position of every menu, whatever opened it: the thumbnail entry
    // anchors there.
    menu->setProperty("globalPos", point);

    const bool hideShortcuts = QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, !gSet.pinShowMenuShortcut);
    QPointer<KeyPassMenu> guard(menu);
    menu->setHighlightFirstOnShow(highlightFirst);
    QAction *chosen = menuRunner() ? menuRunner()(menu, point) : menu->exec(point);
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, hideShortcuts);
    const bool close = chosen && guard && chosen->parent() == menu && chosen->text() == tr("Close");
    const bool destroy = chosen && guard && chosen->parent() == menu && chosen->text() == tr("Destroy");
    delete guard.data();
    event->accept();
    if (!self)
        return;
    if (close || destroy) {
        setCallByMouse(true);
        if (close)
            closePin();
        else
            destoryPin();
        if (self)
            setCallByMouse(false);
    }
}

void PinWindowMenu::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    // An event the view leaves comes back here through the view's parent.
    if (m_offeringMenuToView) {
        event->ignore();
        return;
    }
    // Asked from the keyboard (the Menu key, Shift+F10): the menu opens at
    // the pin's corner, wherever the pointer rests, ready for the arrows.
    // The corner is a point of the pin's plane, the menu's place a global one.
    const QPointF corner = contentRectF().topLeft();
    QContextMenuEvent atPin(QContextMenuEvent::Keyboard, (corner - QPointF(geometry().topLeft())).toPoint(),
                            zorGlobalFromWindowPlane(this, corner).toPoint(), event->modifiers());
    offerMenu(&atPin, true);
    event->setAccepted(atPin.isAccepted());
}

void PinWindowMenu::openMenuAtPointer(const QPoint &local, const QPoint &global)
{
    QContextMenuEvent atPointer(QContextMenuEvent::Keyboard, local, global);
    offerMenu(&atPointer, false);
}

void PinWindowMenu::offerMenu(QContextMenuEvent *event, bool highlightFirst)
{
    setCallByMouse(false);
    if (view()) {
        event->setAccepted(false);
        m_offeringMenuToView = true;
        QCoreApplication::sendEvent(view(), event);
        m_offeringMenuToView = false;
        if (event->isAccepted())
            return;
    }
    popupMenu(event, highlightFirst);
}

void PinWindowMenu::keyPressEvent(QKeyEvent *event)
{
    // Left by the pin's shortcuts: the keyboard's other way to the menu.
    if (KeyPassMenu::IsShiftF10(event)) {
        QCoreApplication::postEvent(this, new QContextMenuEvent(QContextMenuEvent::Keyboard, QPoint(0, 0)));
        event->accept();
        return;
    }
    event->ignore();
}

void PinWindowMenu::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
}

void PinWindowMenu::dragEnterEvent(QDragEnterEvent *event)
{
    event->setDropAction(event->proposedAction());
    event->accept();
}

void PinWindowMenu::dropEvent(QDropEvent *event)
{
    if (testLockedFlag(8)) {
        showLockedTips();
        return;
    }
    auto *source = qobject_cast<QWidget *>(event->source());
    if (source && source->window() == this) {
        event->ignore();
        if (pinType() == QLatin1String("Image") && event->mimeData()->hasText())
            showTips(tr("Hold down the Alt key to ignore the text and move the pin"));
        return;
    }
    replaceWithMimeDataData(event->mimeData());
}

void PinWindowMenu::replaceWithMimeDataData(const QMimeData *data)
{
    PinWindowRoute *route = PinWindowRoute::instance();
    if (!data || !route)
        return;
    // A dropped picture file becomes its pin later: this pin may be gone.
    QPointer<PinWindowMenu> self(this);
    route->LoadPinWindowFromMimeDataThen(data, [self](QWidget *pin) {
        auto *created = qobject_cast<PinWindowTransfer *>(pin);
        if (!self || !created)
            return;
        const QPointF center = self->windowData().getPointF(QString::fromLatin1(kCenterPos));
        created->moveWindowCenterBy(int(std::floor(center.x() + 0.5)), int(std::floor(center.y() + 0.5)));
        if (gSet.pinActionOnReplace == 1)
            self->closePin();
        else if (gSet.pinActionOnReplace == 2)
            self->destoryPin();
    });
}

void PinWindowMenu::replaceWithClipboardData()
{
    replaceWithMimeDataData(QGuiApplication::clipboard()->mimeData());
}

void PinWindowMenu::setWindowShodow(bool checked)
{
    if (checked == isWindowShodow())
        return;
    windowData().setBool(QString::fromLatin1(kWindowShadow), checked);
    if (animation())
        animation()->setShadeEnable(checked);
    refreshBorderShadow();
}

bool PinWindowMenu::isWindowShodow() const
{
    return windowData().getBool(QString::fromLatin1(kWindowShadow), true);
}

void PinWindowMenu::afterInitWithPinDataItem()
{
    PinWindowMarkEdit::afterInitWithPinDataItem();
    if (animation())
        animation()->setShadeEnable(isWindowShodow());
}

void PinWindowMenu::triggerCopy()
{
    actionCopy()->trigger();
}

void PinWindowMenu::triggerCopyPlainText()
{
    if (QAction *action = actionCopyPlainText())
        action->trigger();
}

void PinWindowMenu::triggerClose()
{
    actionClose()->trigger();
}

void PinWindowMenu::toggleMarkBar()
{
    setMarkEnable(!isMarkEnable());
}

void PinWindowMenu::translate(bool)
{
    showTips(QStringLiteral("Translation is not supported for this pin"));
}

void PinWindowMenu::hideOtherPins()
{
    if (PinWindowManager *manager = PinWindowManager::manager())
        manager->toggleHideOtherPins(this);
}

void PinWindowMenu::switchToNextPin()
{
    if (PinWindowManager *manager = PinWindowManager::manager())
        manager->switchToNextPin(this);
}

void PinWindowMenu::moveToNewGroup()
{
    if (pinHooks().moveToNewGroup)
        pinHooks().moveToNewGroup(this);
}

QPixmap PinWindowMenu::getConfiguredExportPixmap(bool original)
{
    if (original || gSet.pinSaveCopyImageType == 1)
        return getExportPixmap(true);
    const bool sameAsOriginal = windowData().getInt(QString::fromLatin1(kDisplayMode)) != 1 && !isTransformed();
    const QPixmap image = getExportPixmap(sameAsOriginal);
    return isOpacityModified() ? PixmapApplyOpacity(image, windowOpacityValue()) : image;
}

void PinWindowMenu::onActionCopyImage()
{
    const bool original = sender() && sender() == m_copyRawSizeImage;
    const QPixmap image = getConfiguredExportPixmap(original);
    ClipMetaData meta;
    if (windowData().contains(QString::fromLatin1(kWinBorderRadius)))
        meta.borderRadius = windowData().getDouble(QString::fromLatin1(kWinBorderRadius));
    QScreen *screen = QGuiApplication::screenAt(getContentRect().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? getDevicePixelRatio(QGuiApplication::screenAt(screen->geometry().center())) : 1.0;
    if (ratio != 1.0)
        meta.devicePixelRatio = ratio;
    showTips(ClipSetPixmap(image, &meta) ? tr("Copied") : tr("Copy Failed"));
}

QString PinWindowMenu::getPathVar(const QString &name, bool *ok)
{
    if (name == QLatin1String("title") && !dataItem().title().isEmpty()) {
        if (ok)
            *ok = true;
        return dataItem().title();
    }
    return QString();
}

void PinWindowMenu::saveExportTo(const QPixmap &image, const QString &path, bool runAfterSave)
{
    QPointer<PinWindowMenu> self(this);
    SaveImage(image, path, this, [self, path, runAfterSave](bool ok) {
        if (ok && runAfterSave)
            RunAfterSaveActions(path);
        if (self)
            self->showTips(ok ? tr("Save Success") : tr("Save Failed"));
    });
}

void PinWindowMenu::onActionSaveAsImage()
{
    const bool original = sender() && sender() == m_saveRawSizeImageAs;
    const QPixmap image = getConfiguredExportPixmap(original);
    QPointer<PinWindowMenu> self(this);
    const bool modern = gSet.appearanceSaveDialogStyle != 0;
    // The modern window reports once its file is written and runs the
    // after-save actions itself; a classic dialog's file is written here and
    // reported when it is in place.
    const ZorImageWriter saver = [image, self, modern](const QString &path) {
        if (self && !modern)
            self->saveExportTo(image, path, true);
        else
            SaveImage(image, path);
        return true;
    };
    const ZorPathVarFunc vars = [self](const QString &name, bool *ok) {
        if (self)
            return self->getPathVar(name, ok);
        if (ok)
            *ok = false;
        return QString();
    };
    if (modern) {
        SaveImageWithDialog(saver, image, vars, this, [self](bool saved, const QString &) {
            if (!self) {
                qWarning() << "[PinWindowMenu::onActionSaveAsImage] Pin window was destroyed before save dialog "
                              "completion";
                return;
            }
            self->showTips(saved ? tr("Save Success") : tr("Cancel Save"));
        });
        return;
    }
    if (SaveImageWithDialog(saver, image, vars, this).isEmpty() && self)
        showTips(tr("Cancel Save"));
}

void PinWindowMenu::quickSave()
{
    const QPixmap image = getConfiguredExportPixmap(false);
    QPointer<PinWindowMenu> self(this);
    const ZorPathVarFunc vars = [self](const QString &name, bool *ok) {
        return self ? self->getPathVar(name, ok) : QString();
    };
    const QString path = DirectSavePixmap(image, gSet.saveQuickSave, gSet.saveQuickSaveWhenConflict,
                                          gSet.saveQuickSaveShowNotification, vars, gSet.saveQuickSaveNotifAction);
    RunAfterSaveActions(path);
    if (self)
        showTips(tr("Quick Save"));
}

void PinWindowMenu::print()
{
    PrintImage(getExportPixmap(false), tr("Print Pin"), this);
}

void PinWindowMenu::onDefaultCopy()
{
    QPixmap image;
    if (gSet.systemCopyImageFileFormat != -1)
        image = getExportPixmap(false);
    if (QMimeData *mime = getExportMimeData(nullptr, image.isNull() ? nullptr : &image))
        QGuiApplication::clipboard()->setMimeData(mime);
}

void PinWindowMenu::copyPlainText()
{
    const QString text = mimeText();
    if (text.isEmpty()) {
        showTips(tr("No plain text to copy"));
        return;
    }
    ClipSetText(text);
    showTips(tr("Plain text copied"));
}

void PinWindowMenu::copyHtmlText()
{
    const QString html = mimeHtml();
    if (html.isEmpty()) {
        showTips(tr("No html text to copy"));
        return;
    }
    ClipSetText(mimeText(), html);
}
