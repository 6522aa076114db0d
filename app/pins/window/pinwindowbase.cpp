#include "pinwindowbase.h"

#include "pingraphicview.h"
#include "pinhooks.h"
#include "pinmetabounds.h"
#include "pinwindowanimation.h"
#include "pinwindow.h"
#include "pinwindowmanager.h"
#include "trigergraphicscene.h"
#include "zorfileutils.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zortoastsmessage.h"
#include "zortranslucency.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"
#include "zorwindowmapping.h"

#include <QWindow>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>

namespace {

std::function<qint64()> &shakeClock()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

const QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

bool PinWindowBase::s_newPinsShowQuietly = false;

PinWindowBase::PinWindowBase(QWidget *parent)
    : QMainWindow(parent)
{
}

PinWindowBase::~PinWindowBase()
{
    PinWindowBase::saveData();
}

void PinWindowBase::setClockForTests(std::function<qint64()> clock)
{
    shakeClock() = clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void PinWindowBase::initWithRect(const QRect &rect)
{
    m_data.setRect(key(kSrcGeometry), rect);
    initPinDataItem();
    afterDataInit();
}

void PinWindowBase::initPinDataItem()
{
    m_row.setPos(m_data.getRect(key(kSrcGeometry)).topLeft());
    m_row.setType(pinType());
    m_row.setDevice(QSysInfo::machineHostName());
    m_row.setSaveBasename(getTimeFileName(QString()));
    m_row.setPinOnScreen(true);
    m_row.setGroup(PinWindowManager::currentGroupId());
    m_row.create();
}

void PinWindowBase::initWithPinDataItem(PinDataItem &row)
{
    m_row = row;
    m_row.setNoStore(m_noStore || row.isNoStore());
    const QString path = getSaveFilePath(QStringLiteral("meta"));
    if (!QFileInfo::exists(path)) {
        m_loadError = QStringLiteral("meta file %1 not exists").arg(path);
        return;
    }
    if (!QFile(path).open(QIODevice::ReadOnly)) {
        setFileLoadError(QStringLiteral("meta file %1 cannot be read").arg(path), path);
        return;
    }
    if (!m_data.load(path)) {
        setFileLoadError(QStringLiteral("meta file %1 does not decode").arg(path), path);
        return;
    }
    if (!m_data.contains(key(kSrcGeometry))) {
        m_loadError = QStringLiteral("dataSrcGeometry not exists");
        return;
    }
    const QRect src = m_data.getRect(key(kSrcGeometry));
    if (src.width() < 1 || src.height() < 1) {
        m_loadError = QStringLiteral("dataSrcGeometry size is empty");
        return;
    }
    // A damaged value is no reason to lose the pin: its files stay.
    QRect desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    const QString implausible = PinMetaBounds::firstImplausibleValue(m_data, desktop);
    if (!implausible.isEmpty()) {
        setLoadError(QStringLiteral("meta file %1 holds an implausible %2").arg(path, implausible), true);
        return;
    }
    m_row.setPinOnScreen(true);
    afterDataInit();
}

void PinWindowBase::setFileLoadError(const QString &text, const QString &path)
{
    setLoadError(text, true);
    // A folder in the file's place is no passing error of the disk.
    if (QFileInfo(path).isDir())
        return;
    QByteArray bytes;
    QString cause;
    if (readWholeFile(path, &bytes, &cause) == ZorFileRead::Unreadable)
        m_loadReadFailure = cause.isEmpty() ? QStringLiteral("unreadable") : cause;
}

PinWindowBase *PinWindowBase::restoredOrNull(PinWindowBase *pin, PinDataItem &row)
{
    if (pin->loadError().isEmpty())
        return pin;
    qWarning().noquote() << "[PinWindowBase::restoredOrNull]" << pin->pinType() << pin->loadError();
    row.setKeepAfterFailedRestore(pin->loadErrorKeepsFiles());
    row.setReadFailedAtRestore(pin->loadReadFailure());
    pin->setNoStore(true);
    delete pin;
    return nullptr;
}

void PinWindowBase::afterDataInit()
{
    const QRect src = m_data.getRect(key(kSrcGeometry));
    // A managed window of its own: the window manager gives it the keyboard
    // on a click and keeps it on its desktops; no task-bar entry.
    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    SetWindowFloatsOnItsOwn(this);
    if (s_newPinsShowQuietly)
        setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Zorbel Pin"));
    // Windows the user opens while pins float come above them.
    SetWindowLiftsUserWindows(this, true);
    // Its place is stored and restored: Qt's idea of it must hold.
    KeepPlaceInStepWithServer(this);
    m_view = new PinGraphicView(this);
    m_animation = new PinWindowAnimation(src, this, m_view, kFrameMargin, kFrameMargin);
    if (!gSet.pinShowWindowShadow)
        m_data.setBool(key(kWindowShadow), false);
    m_view->setMouseTracking(true);
    const QRectF sceneRect(0, 0, src.width(), src.height());
    m_view->graphicScene()->setProperty("SceneRect", sceneRect);
    m_view->setSceneRect(sceneRect);
    m_view->keySequenceHandler = [this](const QKeySequence &sequence, bool pressed) {
        if (!pinHooks().execPinWindow)
            return false;
        m_callByKeyboard = true;
        const bool consumed = pinHooks().execPinWindow(sequence, this, pressed);
        m_callByKeyboard = false;
        return consumed;
    };
    setAcceptDrops(true);
    // A change is written a while after it is made, with the changes that
    // follow it meanwhile; a pin at rest has nothing to wake it.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveIntervalMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &PinWindowBase::saveData);
    const auto scheduleSave = [this] {
        if (!m_destroyed && !m_saveTimer.isActive())
            m_saveTimer.start();
    };
    m_data.setOnChange(scheduleSave);
    m_row.setOnChange(scheduleSave);
    saveData();
    refreshBorderShadow();
    if (getMousePenetration())
        SetWindowIgnoreMouse(this, true);
}

QString PinWindowBase::getSaveFilePath(const QString &ext)
{
    const QString base = m_row.saveBasename();
    if (base.isEmpty()) {
        qWarning() << "PinWindowBase::getSaveFilePath() baseName is empty";
        return QString();
    }
    const QString path = savedFilePath(base, ext);
    m_data.addRelateFile(path);
    return path;
}

QString PinWindowBase::savedFilePath(const QString &basename, const QString &ext)
{
    return QStringLiteral("%1/%2.%3").arg(getAppDataPath(DataDir), basename, ext);
}

void PinWindowBase::saveData()
{
    if (m_destroyed)
        return;
    m_row.update();
    if (m_data.isDirty() && !m_noStore)
        PinDataQuery::saveMeta(m_data, getSaveFilePath(QStringLiteral("meta")));
    // A row the store could not take yet is offered again later.
    if (m_row.hasUnsentChanges() && !m_noStore && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void PinWindowBase::setNoStore(bool noStore)
{
    m_noStore = noStore;
    m_row.setNoStore(noStore);
    m_data.setNoStore(noStore);
}

bool PinWindowBase::getMousePenetration() const
{
    return m_data.getBool(key(kMousePenetration), false);
}

void PinWindowBase::setMousePenetration(bool on)
{
    if (on == getMousePenetration())
        return;
    m_data.setBool(key(kMousePenetration), on);
    SetWindowIgnoreMouse(this, on);
    refreshBorderShadow();
    showTips(on ? tr("Mouse Penetration Enabled") : tr("Mouse Penetration Disabled"));
}

void PinWindowBase::setStaysOnTop(bool on)
{
    m_data.setBool(key(kWinStaysOnTop), on);
    SetWindowTopmost(this, on, Default);
    show();
    raise();
    if (isCallByBuildInKeyboard())
        showTips(on ? tr("Window on top") : tr("Cancel window on top"));
}

bool PinWindowBase::isStaysOnTop() const
{
    return m_data.getBool(key(kWinStaysOnTop), gSet.pinStaysOnTop);
}

void PinWindowBase::setNewPinsShowQuietly(bool quietly)
{
    s_newPinsShowQuietly = quietly;
}

void PinWindowBase::endQuietShowing()
{
    if (!testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Qt copies the attribute to the native window and never clears it there.
    if (QWindow *window = windowHandle())
        window->setProperty("_q_showWithoutActivating", QVariant());
}

void PinWindowBase::showAbovePin(QWidget *window)
{
    ShowUserWindow(window);
}

void PinWindowBase::setBorderRadius(double radius)
{
    m_data.setDouble(key(kWinBorderRadius), radius);
    refreshBorderShadow();
}

QColor PinWindowBase::borderColor() const
{
    if (getMousePenetration())
        return gSet.appearanceMousePenetrationColor;
    if (isActiveWindow())
        return m_data.getBool(key(kWinIsLocked)) ? gSet.appearanceLockColor : gSet.accentColor;
    return m_data.getInt(key(kDisplayMode)) == 0 ? QColor(100, 100, 100) : QColor(150, 150, 150);
}

void PinWindowBase::refreshBorderShadow()
{
    if (!m_animation)
        return;
    const bool composited = ZorWidget::TranslucencyAvailable();
    m_animation->setComposited(composited);
    if (m_data.contains(key(kWindowShadow)))
        m_animation->setShadeEnable(m_data.getBool(key(kWindowShadow)));
    if (m_data.contains(key(kWinBorderRadius)))
        m_animation->setRectRoundRadius(m_data.getDouble(key(kWinBorderRadius)),
                                        m_data.getRect(key(kSrcGeometry)).size());
    if (m_data.contains(key(kDisplayMode)))
        m_animation->setDisplayMode(m_data.getInt(key(kDisplayMode)));
    m_animation->setBoardColor(borderColor());
    refreshMask();
}

QRect PinWindowBase::borderLineRect() const
{
    return m_view ? m_view->geometry().adjusted(-kBorderLine, -kBorderLine, kBorderLine, kBorderLine) : QRect();
}

void PinWindowBase::refreshMask()
{
    if (!m_view)
        return;
    m_composited = ZorWidget::TranslucencyAvailable();
    QPainterPath body;
    body.addRect(borderLineRect());
    ZorWidget::ApplyBodyMask(this, body, m_composited);
    update();
}

void PinWindowBase::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (m_composited || !m_view)
        return;
    // No shadow band without a compositor: an opaque line in the border
    // colour around the content, inside the window's mask.
    QPainter painter(this);
    painter.fillRect(borderLineRect(), borderColor());
}

void PinWindowBase::setBackgroudColor(const QColor &color)
{
    if (m_view)
        m_view->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4);border:0px")
                                  .arg(color.red())
                                  .arg(color.green())
                                  .arg(color.blue())
                                  .arg(color.alpha()));
}

void PinWindowBase::shakeAnimation()
{
    if (m_animation)
        m_animation->shakeAnimation();
}

void PinWindowBase::checkShakeGesture(const QPoint &pos)
{
    const int threshold = int(getPixelRatio(this) * 30.0);
    if (m_shake.addMove(pos, shakeClock()(), threshold))
        onShakeDetected();
}

void PinWindowBase::onShakeDetected()
{
    PinWindowManager *manager = PinWindowManager::manager();
    if (!manager)
        return;
    const bool hidden = manager->toggleHideOtherPins(this);
    ZorToastsMessage::Params params;
    params.message = hidden ? tr("Other pins hidden") : tr("All pins shown");
    params.duration = 2000;
    ZorToastsMessage::showMessage(params);
}

PinMutilSelect *PinWindowBase::jointSelection() const
{
    PinWindowManager *manager = PinWindowManager::manager();
    if (!manager || manager->mutilSelect().count() < 2 || !manager->mutilSelect().isContains(this))
        return nullptr;
    return &manager->mutilSelect();
}

void PinWindowBase::closePin()
{
    if (PinMutilSelect *selection = jointSelection()) {
        selection->closeAllSelected(this);
        return;
    }
    if (!closeConfirm())
        return;
    closeWith(true, false);
}

void PinWindowBase::closePinNoConfirm()
{
    closeWith(true, false);
}

void PinWindowBase::closePinNoMarkClose()
{
    closeWith(false, false);
}

void PinWindowBase::destoryPin()
{
    if (PinMutilSelect *selection = jointSelection()) {
        selection->destoryAllSelected(this);
        return;
    }
    if (!destoryConfirm())
        return;
    closeWith(false, true);
}

void PinWindowBase::destoryPinNoConfirm()
{
    closeWith(false, true);
}

void PinWindowBase::closeWith(bool markClosed, bool destroy)
{
    hide();
    if (markClosed)
        m_row.setPinOnScreen(false);
    saveData();
    PinDataItem row = m_row;
    if (destroy) {
        beforeDeleteFiles();
        // Stop every later save first: a save after the deletion would
        // re-create the files of a pin that is gone.
        m_saveTimer.stop();
        m_destroyed = true;
        setNoStore(true);
    }
    close();
    if (destroy)
        row.deleteItself();
}

void PinWindowBase::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // In a joint drag only the dragged pin watches for the shake.
    PinMutilSelect *selection = jointSelection();
    const bool carried = selection && selection->isDragging() && selection->dragSrcWindow() != this;
    if (gSet.pinHideOthersOnShake && !carried)
        checkShakeGesture(pos());
}

void PinWindowBase::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    refreshMask();
}

void PinWindowBase::closeEvent(QCloseEvent *event)
{
    emit sigClosed();
    QMainWindow::closeEvent(event);
}

void PinWindowBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        refreshBorderShadow();
        onWindowActivationChange();
    }
    QMainWindow::changeEvent(event);
}
