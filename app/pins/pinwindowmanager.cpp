#include "pinwindowmanager.h"

#include "clipmetadata.h"
#include "downloadimagewindow.h"
#include "pindatabase.h"
#include "pindataitem.h"
#include "pinwindowcolor.h"
#include "pinwindowdynamicpicture.h"
#include "pinwindowfile.h"
#include "pinwindowlatex.h"
#include "pinwindowpixmap.h"
#include "pinwindowtext.h"
#include "zorlocalstorage.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"
#include "zortrack.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace {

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
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, &PinWindowManager::scheduleEnsurePinWindowsDisplayed);
        connect(app, &QGuiApplication::screenRemoved, this, &PinWindowManager::scheduleEnsurePinWindowsDisplayed);
        connect(app, &QGuiApplication::primaryScreenChanged, this,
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
    if (gManager == this)
        gManager = nullptr;
}

PinWindowManager *PinWindowManager::manager()
{
    return gManager;
}

QString PinWindowManager::currentGroupId()
{
    return QStringLiteral("default");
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
    if (ok)
        *ok = false;
    if (!data) {
        qWarning() << "[PinWindowRoute::LoadPinWindowFromMimeData] data is null";
        ZorTrack::instance()->trackFailure(QStringLiteral("pin"), QStringLiteral("mime_data_missing"),
                                           QStringLiteral("create"));
        return nullptr;
    }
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
    const QByteArray hash = CalcMimieDataHash(data);

    if (!data->hasFormat(QStringLiteral("windowRoi")) && !m_pinWindows.isEmpty()) {
        const int policy = gSet.pinActionOnRepeatPin;
        if (policy >= 0 && policy <= 3) {
            auto found = std::find_if(m_pinWindows.cbegin(), m_pinWindows.cend(),
                                      [&hash](PinWindow *pin) { return pin->contentHash() == hash; });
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
        PinWindow *pin = entry.fromQMimeData(data);
        if (!pin)
            continue;
        pin->setContentHash(hash);
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != pin) {
            modal->winId();
            pin->winId();
            pin->windowHandle()->setTransientParent(modal->windowHandle());
        }
        registerPinWindow(pin, false);
        pin->raise();
        pin->activateWindow();
        ZorTrack::instance()->trackEvent(QStringLiteral("CreatedPin"),
                                         QJsonObject{{QStringLiteral("PinType"), pin->pinType()},
                                                     {QStringLiteral("FromZorbel"), fromZorbel}});
        if (ok)
            *ok = true;
        return pin;
    }
    if (startedDownload(kFileKindPriority))
        return nullptr;
    ZorTrack::instance()->trackEvent(QStringLiteral("CreatedPinFail"), QJsonObject());
    ZorTrack::instance()->trackFailure(QStringLiteral("pin"), QStringLiteral("unsupported_or_invalid_data"),
                                       QStringLiteral("create"));
    return nullptr;
}

void PinWindowManager::registerPinWindow(PinWindow *pin, bool)
{
    connect(pin, &PinWindowBase::sigClosed, this, &PinWindowManager::onPinWindowDestoryed);
    connect(pin, &QObject::destroyed, this, [this, pin] {
        m_mutilSelect.remove(nullptr);
        if (m_pinWindows.removeOne(pin) && !m_closingAll && !m_destroying)
            scheduleActivation(false);
    });
    m_pinWindows.append(pin);
    pin->setVisible(true);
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
    m_mutilSelect.remove(pin);
    m_pinWindows.removeOne(pin);
    removeOldPinWindowRecord();
    if (!m_closingAll)
        scheduleActivation(false);
}

void PinWindowManager::initPinWindowItem(PinDataItem &row, bool fitToScreen)
{
    auto found = m_routeEntryByType.constFind(row.type());
    if (found == m_routeEntryByType.cend())
        return;
    PinWindow *pin = m_routeEntries[found.value()].fromDataItem(row);
    if (!pin) {
        if (row.keepAfterFailedRestore()) {
            // A file that could not be read now may be readable later.
            qWarning() << "[PinWindowRoute::initPinWindowItem] keeping the pin closed:" << row;
            row.setPinOnScreen(false);
            row.update();
        } else {
            row.deleteItself();
        }
        return;
    }
    if (fitToScreen)
        pin->autoFitToScreen(1.0);
    registerPinWindow(pin, false);
}

void PinWindowManager::initPinWindow()
{
    loadHistoryPin();
}

void PinWindowManager::loadHistoryPin()
{
    PinDataQuery::changeGroup(QStringLiteral("default"), QString());
    if (gSet.pinRestoreUnclosedOnStartup)
        loadOnScreenPin(true);
    else
        PinDataQuery::setCloseAllPinWindow(currentGroupId());
}

void PinWindowManager::loadOnScreenPin(bool fitToScreen)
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
    QList<PinDataItem> rows = PinDataQuery::queryPinScreenItems(currentGroupId());
    QSet<int> openIds;
    for (PinWindow *pin : m_pinWindows)
        openIds.insert(pin->dataItem().ID());
    try {
        for (PinDataItem &row : rows) {
            if (!openIds.contains(row.ID()))
                initPinWindowItem(row, fitToScreen);
        }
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
    return !rows.isEmpty();
}

void PinWindowManager::removeOldPinWindowRecord()
{
    for (;;) {
        const QList<PinDataItem> page =
            PinDataQuery::queryCloseItemAfter(std::max(0, gSet.pinMaxHistoryCount), currentGroupId());
        if (page.isEmpty())
            return;
        int removed = 0;
        for (PinDataItem row : page)
            removed += row.deleteItself() ? 1 : 0;
        // Rows that cannot be deleted would come back in every pass.
        if (removed == 0) {
            qWarning() << "[PinWindowRoute::removeOldPinWindowRecord] closed rows could not be deleted";
            return;
        }
    }
}

void PinWindowManager::removeAllHistoryPinWindowRecord()
{
    for (;;) {
        const QList<PinDataItem> page = PinDataQuery::queryCloseItemAfter(0, QString());
        int removed = 0;
        for (PinDataItem row : page)
            removed += row.deleteItself() ? 1 : 0;
        if (page.isEmpty() || removed == 0)
            return;
    }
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
    for (PinDataItem row : PinDataQuery::queryPinScreenItems(QString())) {
        if (!openIds.contains(row.ID()))
            row.deleteItself();
    }
}

QWidget *PinWindowManager::findPinWindowUnderPoint(const QPoint &globalPos) const
{
    for (auto it = m_pinWindows.crbegin(); it != m_pinWindows.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->geometry().contains(globalPos))
            return *it;
    }
    return nullptr;
}

void PinWindowManager::focusTopmostVisiblePin(bool anyPin)
{
    for (auto it = m_pinWindows.crbegin(); it != m_pinWindows.crend(); ++it) {
        PinWindow *pin = *it;
        if (pin->isVisible() && (anyPin || pin->isStaysOnTop())) {
            pin->activateWindow();
            pin->raise();
            return;
        }
    }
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

void PinWindowManager::destoryPinNoConfirm(QWidget *pin)
{
    if (PinWindow *p = asPin(pin))
        p->destoryPinNoConfirm();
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
    }
}

bool PinWindowManager::toggleHideOtherPins(PinWindowBase *)
{
    return false;
}

void PinWindowManager::switchToNextPin(PinWindowBase *from)
{
    if (m_pinWindows.isEmpty())
        return;
    const int index = m_pinWindows.indexOf(qobject_cast<PinWindow *>(from));
    PinWindow *next = m_pinWindows[(index + 1) % m_pinWindows.size()];
    next->raise();
    next->activateWindow();
}
