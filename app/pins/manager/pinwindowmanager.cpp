#include "pinwindowmanager.h"

#include "clipmetadata.h"
#include "downloadimagewindow.h"
#include "pindatabase.h"
#include "pindataitem.h"
#include "pinpictureprefetch.h"
#include "pinstorenotice.h"
#include "pingroupdialogs.h"
#include "pingroupwindows.h"
#include "pinhooks.h"
#include "pinwindowlevels.h"
#include "pintitle.h"
#include "pinwindowpixmap.h"
#include "confstorage.h"
#include "pinwindowcolor.h"
#include "pinwindowdynamicpicture.h"
#include "pinwindowfile.h"
#include "pinwindowlatex.h"
#include "pinwindowtext.h"
#include "zorlocalstorage.h"
#include "zormonitors.h"
#include "zorscreenchanges.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"
#include "windowroimimedata.h"
#include "zortoastsmessage.h"
#include "zortrack.h"
#include "zorwindowfocus.h"
#include "zortranslucency.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace {

// The rows a restore kept closed because a file of theirs does not decode.
int keptClosed(const QList<PinDataItem> &rows)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const PinDataItem &row) {
        return row.keepAfterFailedRestore() && row.readFailedAtRestore().isEmpty();
    }));
}

// The rows a restore left as they are because a file of theirs could not be
// read, told with the first one's cause.
void tellUnread(const QList<PinDataItem> &rows)
{
    int count = 0;
    QString cause;
    for (const PinDataItem &row : rows) {
        if (!row.keepAfterFailedRestore() || row.readFailedAtRestore().isEmpty())
            continue;
        if (count++ == 0)
            cause = row.readFailedAtRestore();
    }
    PinStoreNotice::pinsLeftUnread(count, cause);
}

void tellRestoreFailures(const QList<PinDataItem> &rows)
{
    PinStoreNotice::pinsKeptClosed(keptClosed(rows));
    tellUnread(rows);
    QStringList lost;
    for (const PinDataItem &row : rows) {
        if (row.lostAtRestore())
            lost << (row.title().simplified().isEmpty() ? row.saveBasename() : row.title().simplified().left(200));
    }
    PinStoreNotice::pinsLostAtRestore(lost);
}

PinWindowManager *gManager = nullptr;

const char *repeatActionName(int policy)
{
    switch (policy) {
    case 0: return "None";
    case 1: return "Shake";
    case 2: return "RestoreLastClose";
    default: return "PinAgain";
    }
}

PinWindow *asPin(QWidget *widget)
{
    return qobject_cast<PinWindow *>(widget);
}

} // namespace

PinWindowManager::PinWindowManager()
{
    gManager = this;
    initPinWindowRoute();
    m_pinGroupManage.refreshCounts = [this] { statisticsGroup(); };
    m_pinGroupManage.colorPublished = [this] { refreshBorderColors(); };
    m_pinGroupManage.groupRemovedElsewhere = [this](const QString &id) { onGroupRemovedElsewhere(id); };
    installPinHooks();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, &PinWindowManager::scheduleEnsurePinWindowsDisplayed);
        connect(app, &QGuiApplication::screenRemoved, this, &PinWindowManager::scheduleEnsurePinWindowsDisplayed);
        connect(app, &QGuiApplication::primaryScreenChanged, this,
                &PinWindowManager::scheduleEnsurePinWindowsDisplayed);
        // Monitors Qt does not list come and go too.
        connect(ZorScreenChanges::instance(), &ZorScreenChanges::screensChanged, this,
                &PinWindowManager::scheduleEnsurePinWindowsDisplayed);
    }
}

PinWindowManager::~PinWindowManager()
{
    m_destroying = true;
    QList<QPointer<PinWindow>> pins;
    for (PinWindow *pin : std::exchange(m_pinWindows, {}))
        pins.append(pin);
    // The orderly quit: every pin writes its row and files and stays marked
    // on screen, so it comes back at the next start.
    for (const QPointer<PinWindow> &pin : pins) {
        if (pin) {
            pin->closePinNoMarkClose();
            delete pin.data();
        }
    }
    PinDataQuery::release();
    if (gManager == this) {
        gManager = nullptr;
        pinHooks().fillMoveToGroupMenu = nullptr;
        pinHooks().moveToNewGroup = nullptr;
        pinHooks().popupMutilSelectMenu = nullptr;
    }
}

PinWindowManager *PinWindowManager::manager()
{
    return gManager;
}

QString PinWindowManager::currentGroupId()
{
    return gManager ? gManager->m_pinGroupManage.currentId() : QString::fromLatin1(PinGroupManage::kDefaultId);
}

void PinWindowManager::installPinHooks()
{
    pinHooks().fillMoveToGroupMenu = [](QMenu *menu, QWidget *pin) {
        if (gManager && qobject_cast<PinWindow *>(pin))
            gManager->fillMoveToGroupMenu(menu, static_cast<PinWindow *>(pin));
    };
    pinHooks().moveToNewGroup = [](QWidget *widget) {
        auto *pin = qobject_cast<PinWindow *>(widget);
        if (!gManager || !pin)
            return;
        if (gManager->m_mutilSelect.count() > 1 && gManager->m_mutilSelect.isContains(pin))
            gManager->m_mutilSelect.moveAllSelectedToNewGroup();
        else
            gManager->movePinToNewGroup(pin->dataItem().ID());
    };
    pinHooks().popupMutilSelectMenu = [](const QPoint &globalPos, QWidget *pin) {
        if (gManager)
            gManager->m_mutilSelect.popupMutilSelectMenu(globalPos, pin);
    };
}

void PinWindowManager::initPinWindowRoute()
{
    m_routeEntries.append(PinWindowDynamicPicture::pinWindowRouteEntry());
    m_routeEntries.append(PinWindowPixmap::pinWindowRouteEntry());
    m_routeEntries.append(PinWindowColor::pinWindowRouteEntry());
    m_routeEntries.append(PinWindowText::pinWindowRouteEntry());
    m_routeEntries.append(PinWindowLatex::pinWindowRouteEntry());
    m_routeEntries.append(PinWindowFile::pinWindowRouteEntry());
    std::stable_sort(m_routeEntries.begin(), m_routeEntries.end(),
                     [](const PinWindowRouteEntry &a, const PinWindowRouteEntry &b) { return a.priority < b.priority; });
    for (int i = 0; i < m_routeEntries.size(); ++i) {
        if (m_routeEntries[i].fromDataItem)
            m_routeEntryByType.insert(m_routeEntries[i].typeName, i);
    }
}

void PinWindowManager::refreshTextPinStyle()
{
    if (m_textStyleScheduled)
        return;
    m_textStyleScheduled = true;
    QTimer::singleShot(kTextStyleDelayMs, this, [this] {
        m_textStyleScheduled = false;
        for (PinWindow *pin : m_pinWindows) {
            if (auto *text = qobject_cast<PinWindowText *>(pin))
                text->refreshStyle();
        }
    });
}

void PinWindowManager::InstallPinWindowFunc(const PinWindowRouteEntry &entry)
{
    m_routeEntries.append(entry);
}

QList<QWidget *> PinWindowManager::pinWindowList() const
{
    QList<QWidget *> list;
    for (PinWindow *pin : m_pinWindows)
        list.append(pin);
    return list;
}

QWidget *PinWindowManager::LoadPinWindowFromMimeData(const QMimeData *data, bool *ok)
{
    return loadPin(data, ok, {});
}

bool PinWindowManager::LoadPinWindowFromMimeDataThen(const QMimeData *data, PinMade made)
{
    bool ok = false;
    QWidget *pin = loadPin(data, &ok, made);
    if (pin && made)
        made(pin);
    return ok;
}

QWidget *PinWindowManager::loadPin(const QMimeData *data, bool *ok, const PinMade &later)
{
    if (ok)
        *ok = false;
    if (!data) {
        qWarning() << "[PinWindowRoute::LoadPinWindowFromMimeData] data is null";
        ZorTrack::instance()->trackFailure(QStringLiteral("pin"), QStringLiteral("mime_data_missing"),
                                           QStringLiteral("create"));
        return nullptr;
    }
    // With "keep other pins hidden" the new pin shows alone; otherwise the
    // hidden pins come back first.
    const bool keepHidden = gSet.pinKeepOtherPinsHiddenOnNewPin && isHideAllPinWindow();
    if (isHideAllPinWindow() && !keepHidden)
        hideAllPinWindow(false, {});
    const bool fromZorbel = data->hasFormat(QString::fromLatin1(kClipMetaDataMimeFormat));
    // The program's own copies also carry HTML; only the image and the
    // metadata make the pin and its hash.
    QMimeData substitute;
    if (fromZorbel && data->hasImage() && data->hasHtml()) {
        substitute.setImageData(data->imageData());
        substitute.setData(QString::fromLatin1(kClipMetaDataMimeFormat),
                           data->data(QString::fromLatin1(kClipMetaDataMimeFormat)));
        data = &substitute;
    }
    const PinContentDigest digest(data);

    if (!data->hasFormat(QStringLiteral("windowRoi")) && !m_pinWindows.isEmpty()) {
        const int policy = gSet.pinActionOnRepeatPin;
        if (policy >= 0 && policy <= 3) {
            auto found = std::find_if(m_pinWindows.cbegin(), m_pinWindows.cend(),
                                      [&digest](PinWindow *pin) { return pin->contentDigest().sameContent(digest); });
            if (found != m_pinWindows.cend()) {
                PinWindow *repeated = *found;
                ZorTrack::instance()->trackEvent(
                    QStringLiteral("RepeatPin"),
                    QJsonObject{{QStringLiteral("Action"), QString::fromLatin1(repeatActionName(policy))},
                                {QStringLiteral("PinType"), repeated->pinType()}});
                if (policy == 0)
                    return nullptr;
                if (policy == 1) {
                    repeated->shakeAnimation();
                    repeated->activateWindow();
                    repeated->raise();
                    return nullptr;
                }
                if (policy == 2) {
                    restoreLastClosed();
                    return nullptr;
                }
            }
        }
    }

    // An HTML image link downloads in the file kind's place, even with file
    // pins off.
    bool downloadAsked = false;
    auto startedDownload = [&](double priority) {
        if (downloadAsked || priority < kFileKindPriority)
            return false;
        downloadAsked = true;
        if (!TryDownloadImageToPinFromMimeData(data))
            return false;
        if (ok)
            *ok = true;
        return true;
    };
    for (const PinWindowRouteEntry &entry : m_routeEntries) {
        if (startedDownload(entry.priority))
            return nullptr;
        if (!(entry.kindFlag & gSet.pinSupportedType) || !entry.fromQMimeData)
            continue;
        if (entry.readsInBackground && entry.readsInBackground(data, later)) {
            if (ok)
                *ok = true;
            return nullptr;
        }
        bool declined = false;
        PinWindow *pin = entry.fromQMimeData(data, &declined);
        // The user said no, or the kind told the user why it refused the data:
        // nothing else is made of it.
        if (declined) {
            if (ok)
                *ok = true;
            return nullptr;
        }
        if (!pin)
            continue;
        digest.computeInBackground();
        pin->setContentDigest(digest);
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != pin) {
            modal->winId();
            pin->winId();
            pin->windowHandle()->setTransientParent(modal->windowHandle());
        }
        registerPinWindow(pin, keepHidden);
        // Made by the user's act: in front with the keys, also when a
        // capture that just closed gave the focus back to another window.
        ActivateWindowMadeByUser(pin);
        ZorTrack::instance()->trackEvent(QStringLiteral("CreatedPin"),
                                         QJsonObject{{QStringLiteral("PinType"), pin->pinType()},
                                                     {QStringLiteral("FromZorbel"), fromZorbel}});
        if (ok)
            *ok = true;
        return pin;
    }
    if (startedDownload(kFileKindPriority))
        return nullptr;
    // The capture's "Window ROI" hands its rectangle here; no kind follows a
    // window's picture in this version, and the user is told so.
    if (data->hasFormat(QString::fromLatin1(kWindowRoiMimeFormat))) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Warning;
        params.message = tr("Window-region pins are not in this version of Zorbel: pin the capture itself instead");
        ZorToastsMessage::showMessage(params);
    }
    ZorTrack::instance()->trackEvent(QStringLiteral("CreatedPinFail"), QJsonObject());
    ZorTrack::instance()->trackFailure(QStringLiteral("pin"), QStringLiteral("unsupported_or_invalid_data"),
                                       QStringLiteral("create"));
    return nullptr;
}

void PinWindowManager::registerPinWindow(PinWindow *pin, bool keepVisible)
{
    connect(pin, &PinWindowBase::sigClosed, this, &PinWindowManager::onPinWindowDestoryed);
    connect(pin, &QObject::destroyed, this, [this, pin] {
        m_mutilSelect.removeInvalidWindows();
        if (m_pinWindows.removeOne(pin) && !m_closingAll && !m_destroying)
            scheduleActivation(false);
    });
    m_pinWindows.append(pin);
    m_stackMemory.track(pin, pin->dataItem().ID());
    bool visible = true;
    if (isHideAllPinWindow()) {
        const int id = pin->dataItem().ID();
        if (!m_hiddenStackOrder.contains(id))
            m_hiddenStackOrder.append(id);
        if (!keepVisible) {
            visible = false;
            if (!m_hiddenByHideAll.contains(id))
                m_hiddenByHideAll.append(id);
        }
    }
    pin->setVisible(visible);
}

void PinWindowManager::scheduleActivation(bool anyPin)
{
    if (m_activateScheduled)
        return;
    m_activateScheduled = true;
    QTimer::singleShot(0, this, [this, anyPin] {
        m_activateScheduled = false;
        focusTopmostVisiblePin(anyPin);
    });
}

void PinWindowManager::onPinWindowDestoryed()
{
    auto *pin = qobject_cast<PinWindow *>(sender());
    if (!pin || !m_pinWindows.contains(pin))
        return;
    m_mutilSelect.removePinWindow(pin);
    m_hiddenStackOrder.removeAll(pin->dataItem().ID());
    m_hiddenByHideAll.removeAll(pin->dataItem().ID());
    if (!m_destroying)
        m_stackMemory.forget(pin->dataItem().ID());
    m_pinWindows.removeOne(pin);
    removeOldPinWindowRecord();
    if (!m_closingAll)
        scheduleActivation(false);
}

void PinWindowManager::initPinWindowItem(PinDataItem &row, bool fitToScreen, bool quietly)
{
    auto found = m_routeEntryByType.constFind(row.type());
    if (found == m_routeEntryByType.cend())
        return;
    PinWindowBase::setNewPinsShowQuietly(quietly);
    PinWindow *pin = m_routeEntries[found.value()].fromDataItem(row);
    PinWindowBase::setNewPinsShowQuietly(false);
    if (!pin) {
        if (row.keepAfterFailedRestore()) {
            // A file that could not be read now may be readable later. A row
            // already closed keeps its place in the history.
            // A read error changes no row: the pin comes back once its
            // files answer again.
            if (!row.readFailedAtRestore().isEmpty()) {
                qWarning() << "[PinWindowRoute::initPinWindowItem] a file of the pin cannot be read now, left as it is:"
                           << row;
                return;
            }
            qWarning() << "[PinWindowRoute::initPinWindowItem] keeping the pin closed:" << row;
            if (row.pinOnScreen()) {
                row.setPinOnScreen(false);
                row.update();
            }
        } else {
            row.setLostAtRestore(row.deleteItself());
        }
        return;
    }
    if (fitToScreen)
        pin->autoFitToScreen(1.0);
    registerPinWindow(pin, false);
    // The window manager gives the keyboard to a window it maps unless the
    // window says the user did not ask for it; that holds for this first
    // showing only, later ones (show all, a click) activate as usual.
    if (quietly)
        pin->endQuietShowing();
}

void PinWindowManager::initPinWindow()
{
    loadHistoryPin();
}

void PinWindowManager::loadHistoryPin()
{
    PinDataQuery::changeGroup(QString::fromLatin1(PinGroupManage::kDefaultId), QString());
    if (gSet.pinRestoreUnclosedOnStartup)
        loadOnScreenPin(true, true);
    else
        PinDataQuery::setCloseAllPinWindow(currentGroupId());
}

void PinWindowManager::loadOnScreenPin(bool fitToScreen, bool quietly)
{
    const QString guard = QString::fromLatin1(kRestoreGuard);
    if (LocalStorage.get(guard, false).toBool()) {
        LocalStorage.remove(guard);
        LocalStorage.save();
        PinDataQuery::setCloseAllPinWindow(currentGroupId());
        return;
    }
    // Set while restoring: a restore that crashes the program leaves it
    // behind, so the next start closes the pins instead of crashing again.
    LocalStorage.set(guard, true);
    LocalStorage.save();
    QSet<int> openIds;
    for (PinWindow *pin : m_pinWindows)
        openIds.insert(pin->dataItem().ID());
    QList<PinDataItem> rows;
    for (const PinDataItem &row : PinDataQuery::queryPinScreenItems(currentGroupId())) {
        if (!openIds.contains(row.ID()))
            rows.append(row);
    }
    try {
        // The pictures decode on the thread pool while the windows are made.
        PinPicturePrefetch pictures(PinWindowPixmap::sourceFilePaths(rows));
        // Bottom first: each window mapped goes on top of those before it.
        rows = m_stackMemory.bottomFirst(rows);
        for (PinDataItem &row : rows)
            initPinWindowItem(row, fitToScreen, quietly);
        tellRestoreFailures(rows);
    } catch (const std::exception &error) {
        qWarning() << "[PinWindowRoute::loadOnScreenPin] restore failed:" << error.what();
        PinDataQuery::setCloseAllPinWindow(currentGroupId());
        return;
    }
    LocalStorage.remove(guard);
    LocalStorage.save();
}

bool PinWindowManager::restoreLastClosed()
{
    QList<PinDataItem> rows;
    if (gSet.pinRestorePinRange == 0)
        rows = PinDataQuery::queryLastCloseItem(currentGroupId());
    else if (gSet.pinRestorePinRange == 1)
        rows = PinDataQuery::queryLastCreateItemNoOnScreen(currentGroupId());
    for (PinDataItem &row : rows)
        initPinWindowItem(row, false);
    tellRestoreFailures(rows);
    return !rows.isEmpty();
}

void PinWindowManager::removeOldPinWindowRecord()
{
    PinDataQuery::deleteClosedAfter(gSet.pinMaxHistoryCount, currentGroupId());
}

void PinWindowManager::removeAllHistoryPinWindowRecord()
{
    PinDataQuery::deleteClosedAfter(0, QString());
}

void PinWindowManager::closeEveryPin(void (PinWindowBase::*close)())
{
    m_closingAll = true;
    // Closing a pin takes it off the list: walk a copy.
    for (PinWindow *pin : QList<PinWindow *>(m_pinWindows))
        (pin->*close)();
    QTimer::singleShot(0, this, [this] {
        m_closingAll = false;
        scheduleActivation(true);
    });
}

void PinWindowManager::closeAllPinWindow()
{
    if (!m_pinWindows.isEmpty())
        closeEveryPin(&PinWindowBase::closePin);
}

void PinWindowManager::removeAllPinWindowOnScreen()
{
    if (m_pinWindows.isEmpty())
        return;
    closeEveryPin(&PinWindowBase::destoryPin);
    QSet<int> openIds;
    for (PinWindow *pin : m_pinWindows)
        openIds.insert(pin->dataItem().ID());
    PinDataQuery::deleteOnScreenRows(openIds);
}

QWidget *PinWindowManager::findPinWindowUnderPoint(const QPoint &globalPos) const
{
    // A hidden pin is never the one under the pointer.
    for (auto it = m_pinWindows.crbegin(); it != m_pinWindows.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->geometry().contains(globalPos))
            return *it;
    }
    return nullptr;
}

void PinWindowManager::focusTopmostVisiblePin(bool anyPin)
{
    QList<quint64> candidates;
    for (PinWindow *pin : m_pinWindows) {
        if (pin->isVisible() && (anyPin || isAboveNormalWindowLevel(pin)))
            candidates.append(quint64(pin->winId()));
    }
    if (!candidates.isEmpty())
        ActivateTopmostCandidateWindow(candidates);
}

bool PinWindowManager::getMousePenetration(QWidget *pin) const
{
    PinWindow *p = asPin(pin);
    return p && p->getMousePenetration();
}

void PinWindowManager::setMousePenetration(QWidget *pin, bool on)
{
    if (PinWindow *p = asPin(pin))
        p->setMousePenetration(on);
}

int PinWindowManager::displayMode(QWidget *pin) const
{
    PinWindow *p = asPin(pin);
    return p ? p->windowData().getInt(QString::fromLatin1(PinWindowBase::kDisplayMode)) : 0;
}

void PinWindowManager::setDisplayMode(QWidget *pin, int mode, const QPoint &anchor)
{
    if (PinWindow *p = asPin(pin))
        p->setDisplayMode(mode, anchor);
}

QPixmap PinWindowManager::getExportPixmap(QWidget *pin) const
{
    PinWindow *p = asPin(pin);
    return p ? p->getExportPixmap(true) : QPixmap();
}

void PinWindowManager::destoryPinNoConfirm(QWidget *pin)
{
    if (PinWindow *p = asPin(pin))
        p->destoryPinNoConfirm();
}

void PinWindowManager::translate(QWidget *pin, bool on)
{
    if (PinWindow *p = asPin(pin))
        p->translate(on);
}

void PinWindowManager::applyDesktopPlacement()
{
    for (PinWindow *pin : m_pinWindows)
        pin->applyDesktopPlacement();
}

void PinWindowManager::refreshBorderColors()
{
    for (PinWindow *pin : m_pinWindows)
        pin->refreshBorderShadow();
}

void PinWindowManager::scheduleEnsurePinWindowsDisplayed()
{
    if (m_displayCheckScheduled)
        return;
    m_displayCheckScheduled = true;
    QTimer::singleShot(kDisplayCheckDelayMs, this, [this] {
        m_displayCheckScheduled = false;
        ensurePinWindowsDisplayed();
    });
}

void PinWindowManager::ensurePinWindowsDisplayed()
{
    if (ZorScreenManager::isInited())
        ZorScreenManager::instance()->refresh();
    for (PinWindow *pin : QList<PinWindow *>(m_pinWindows)) {
        if (!pin->isVisible())
            continue;
        pin->MakeSureDisplayed();
        pin->adjustPixelRatioToCurrentScreen();
        pin->refreshTransform();
        // A window whose monitor went was moved to another screen by Qt at
        // the native size and shape it had there, which the widget's own
        // geometry and mask (the same in logical pixels) no longer reach:
        // a pin from a ratio-2 monitor stood twice its size, black beyond
        // its picture. Laid out again at its size and shape.
        ZorMonitors::setGeometryOnItsScreen(pin, pin->geometry());
        pin->clearMask();
        pin->refreshTransform();
    }
}

bool PinWindowManager::toggleHideOtherPins(PinWindowBase *except)
{
    if (isHideAllPinWindow()) {
        makeAllPinWindowDispaly();
        return false;
    }
    QList<QWidget *> kept{except};
    auto *pin = qobject_cast<PinWindow *>(except);
    if (pin && m_mutilSelect.isContains(pin)) {
        for (PinWindow *selected : m_mutilSelect.selectedWindows()) {
            if (!kept.contains(selected))
                kept.append(selected);
        }
    }
    hideAllPinWindow(true, kept);
    return true;
}

void PinWindowManager::switchToNextPin(PinWindowBase *from)
{
    if (m_pinWindows.size() < 2)
        return;
    QList<PinWindow *> visible;
    for (PinWindow *pin : m_pinWindows) {
        if (pin->isVisible())
            visible.append(pin);
    }
    if (visible.size() < 2)
        return;
    const int index = int(visible.indexOf(qobject_cast<PinWindow *>(from)));
    PinWindow *next = index < 0 ? visible.first() : visible[(index + 1) % visible.size()];
    next->raise();
    next->activateWindow();
}

bool PinWindowManager::hideAllStored()
{
    return LocalStorage.get(QString::fromLatin1(kHideAllKey), false).toBool();
}

bool PinWindowManager::isHideAllPinWindow() const
{
    return hideAllStored();
}

QList<PinWindow *> PinWindowManager::currentPinWindowStack() const
{
    QList<PinWindow *> visible;
    QList<quint64> ids;
    QMap<quint64, PinWindow *> byId;
    for (PinWindow *pin : m_pinWindows) {
        if (!pin->isVisible())
            continue;
        visible.append(pin);
        ids.append(quint64(pin->winId()));
        byId.insert(ids.last(), pin);
    }
    QList<PinWindow *> stack;
    for (quint64 id : GetCandidateWindowZOrder(ids)) {
        PinWindow *pin = byId.take(id);
        if (pin)
            stack.append(pin);
    }
    // Pins the window server did not report go last, in open order.
    for (PinWindow *pin : visible) {
        if (!stack.contains(pin))
            stack.append(pin);
    }
    return stack;
}

void PinWindowManager::hideAllPinWindow(bool hide, const QList<QWidget *> &except)
{
    if (hide == isHideAllPinWindow() && except.isEmpty())
        return;
    LocalStorage.set(QString::fromLatin1(kHideAllKey), hide);
    LocalStorage.saveSoon();
    if (hide) {
        m_hiddenStackOrder.clear();
        m_hiddenByHideAll.clear();
        for (PinWindow *pin : currentPinWindowStack()) {
            m_hiddenStackOrder.append(pin->dataItem().ID());
            if (except.contains(pin)) {
                pin->setVisible(true);
            } else {
                m_hiddenByHideAll.append(pin->dataItem().ID());
                pin->setVisible(false);
            }
        }
        return;
    }
    restorePinWindowStack();
    m_hiddenStackOrder.clear();
    m_hiddenByHideAll.clear();
}

void PinWindowManager::restorePinWindowStack()
{
    QMap<int, PinWindow *> byId;
    for (PinWindow *pin : m_pinWindows)
        byId.insert(pin->dataItem().ID(), pin);
    QList<PinWindow *> ordered;
    for (int id : m_hiddenStackOrder) {
        PinWindow *pin = byId.take(id);
        if (pin)
            ordered.append(pin);
    }
    QList<quint64> handles;
    for (PinWindow *pin : ordered) {
        if (m_hiddenByHideAll.contains(pin->dataItem().ID()))
            pin->setVisible(true);
        if (pin->isVisible())
            handles.append(quint64(pin->winId()));
    }
    RestoreCandidateWindowZOrder(handles);
}

void PinWindowManager::makeAllPinWindowDispaly()
{
    hideAllPinWindow(false, {});
    for (PinWindow *pin : QList<PinWindow *>(m_pinWindows))
        pin->MakeSureDisplayed();
}

QList<QWidget *> PinWindowManager::selectedWindows() const
{
    QList<QWidget *> list;
    for (PinWindow *pin : m_mutilSelect.selectedWindows())
        list.append(pin);
    return list;
}

void PinWindowManager::refreshAllPinTitle()
{
    for (PinWindow *pin : m_pinWindows) {
        if (pin->titleWidget())
            pin->titleWidget()->updateGeo();
    }
}

void PinWindowManager::switchGroup(const QString &groupId)
{
    if (groupId == currentGroupId())
        return;
    if (!m_pinGroupManage.getGroupByID(groupId)) {
        qWarning().noquote() << "switchGroup: " + groupId + " failed";
        return;
    }
    if (isHideAllPinWindow())
        hideAllPinWindow(false, {});
    ConfStorage::instance()->set<QString>(QString::fromLatin1(PinGroupManage::kCurrentKey), groupId);
    // Their rows stay on screen in the old group: they come back with it.
    for (PinWindow *pin : QList<PinWindow *>(m_pinWindows))
        pin->closePinNoMarkClose();
    loadOnScreenPin(false);
}

void PinWindowManager::removeGroup(const QString &groupId, const QString &moveToGroupId)
{
    PinGroup *group = m_pinGroupManage.getGroupByID(groupId);
    if (!group) {
        qWarning().noquote() << "removeGroup: " + groupId + " not exist";
        return;
    }
    const QString key = group->confKey();
    const QString defaultId = QString::fromLatin1(PinGroupManage::kDefaultId);
    if (groupId == currentGroupId())
        switchGroup(defaultId);
    if (!moveToGroupId.isEmpty()) {
        // Rows kept under a deleted id would never show again: an unknown
        // target means the default group.
        const QString target = m_pinGroupManage.getGroupByID(moveToGroupId) ? moveToGroupId : defaultId;
        PinDataQuery::changeGroup(target, groupId);
        if (target == currentGroupId())
            loadOnScreenPin(false);
    } else {
        clearGroupPin(groupId);
    }
    m_pinGroupManage.removingByManager = true;
    ConfStorage::instance()->removeDynamicConf(key);
    m_pinGroupManage.removingByManager = false;
}

void PinWindowManager::onGroupRemovedElsewhere(const QString &id)
{
    const QString defaultId = QString::fromLatin1(PinGroupManage::kDefaultId);
    if (id == defaultId)
        return;
    PinDataQuery::changeGroup(defaultId, id);
    if (currentGroupId() != defaultId)
        return;
    // The current group went away under its open pins: show the default
    // group's pins, which now include them.
    for (PinWindow *pin : QList<PinWindow *>(m_pinWindows))
        pin->closePinNoMarkClose();
    loadOnScreenPin(false);
}

void PinWindowManager::clearGroupPin(const QString &groupId)
{
    for (PinWindow *pin : QList<PinWindow *>(m_pinWindows)) {
        if (pin->dataItem().group() == groupId)
            pin->destoryPin();
    }
    PinDataQuery::deleteGroupRows(groupId);
}

void PinWindowManager::movePinToGroup(int pinId, const QString &groupId)
{
    if (PinWindow *pin = findPinWindowByID(pinId))
        pin->closePinNoMarkClose();
    PinDataQuery::changePinToGroup(pinId, groupId);
    if (groupId == currentGroupId())
        loadOnScreenPin(false);
}

void PinWindowManager::movePinToNewGroup(int pinId)
{
    QString newId;
    if (PinGroupCreateDialog::popUp(nullptr, &newId) == 1 && !newId.isEmpty())
        movePinToGroup(pinId, newId);
}

void PinWindowManager::statisticsGroup()
{
    QSqlQuery query = PinDataQuery::query();
    auto count = [&query](const QString &sql, const QString &group) {
        query.prepare(sql);
        query.bindValue(QStringLiteral(":group"), group);
        const int n = query.exec() && query.next() ? query.value(0).toInt() : 0;
        query.finish();
        return n;
    };
    for (PinGroup *group : m_pinGroupManage.groups()) {
        group->totalCount = count(QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = :group"), group->id());
        group->onScreenCount = count(
            QStringLiteral("SELECT COUNT(*) FROM PinItem WHERE \"group\" = :group AND pinOnScreen = 1"), group->id());
    }
}

PinWindow *PinWindowManager::findPinWindowByID(int pinId) const
{
    for (PinWindow *pin : m_pinWindows) {
        if (pin->dataItem().ID() == pinId)
            return pin;
    }
    return nullptr;
}

void PinWindowManager::refreshPinGroupColor()
{
    m_pinGroupManage.refreshGroupColor();
}

void PinWindowManager::onSwitchGroupByAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action) {
        qWarning("onSwitchGroupByAction: sender is not QAction");
        return;
    }
    const QVariant id = action->property("PinGroupID");
    if (!id.isValid()) {
        qWarning("onSwitchGroupByAction: PinGroupID is not valid");
        return;
    }
    switchGroup(id.toString());
}

void PinWindowManager::onMovePinToGroupByAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action) {
        qWarning("onMovePinToGroupByAction: sender is not QAction");
        return;
    }
    const QVariant group = action->property("PinGroupID");
    const QVariant pin = action->property("PinID");
    if (group.isNull() || pin.isNull()) {
        qWarning("onMovePinToGroupByAction: PinGroupID is not valid");
        return;
    }
    movePinToGroup(pin.toInt(), group.toString());
}

void PinWindowManager::triggerPinGroupSwitch()
{
    if (!m_groupSwitchWindow) {
        m_groupSwitchWindow = new PinGroupWindow(m_pinGroupManage.currentIndex());
        connect(m_groupSwitchWindow, &QObject::destroyed, this, [this] { m_groupSwitchWindow = nullptr; });
    }
    m_groupSwitchWindow->switchToNextGroup();
}

QWidget *PinWindowManager::groupSwitchWindow() const
{
    return m_groupSwitchWindow;
}

void PinWindowManager::popupManageGroupDialog()
{
    PinGroupManageWindow::popup();
}

void PinWindowManager::popupCreateGroupDialog()
{
    PinGroupCreateDialog::popUp(nullptr, nullptr);
}

void PinWindowManager::fillMoveToGroupMenu(QMenu *menu, PinWindow *pin)
{
    auto *groups = new QMenu(tr("Move to group"), menu);
    ZorWidget::PrepareThemedMenu(groups);
    const int pinId = pin->dataItem().ID();
    const QString current = currentGroupId();
    for (QAction *action : m_pinGroupManage.genActions(groups)) {
        action->setProperty("PinID", pinId);
        action->setEnabled(action->property("PinGroupID").toString() != current);
        connect(action, &QAction::triggered, this, &PinWindowManager::onMovePinToGroupByAction);
        groups->addAction(action);
    }
    groups->addSeparator();
    QAction *toNew = groups->addAction(tr("Move to new group"));
    if (pinHooks().builtInKeySequence)
        toNew->setShortcut(pinHooks().builtInKeySequence(78, QString(), pin));
    QPointer<PinWindow> target(pin);
    connect(toNew, &QAction::triggered, this, [target] {
        if (target)
            target->moveToNewGroup();
    });
    menu->addMenu(groups);
}
