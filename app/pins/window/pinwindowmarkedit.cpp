#include "pinwindowmarkedit.h"

#include "actionsbar.h"
#include "pingraphicview.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zordesktops.h"
#include "zoriconbutton.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorscreenpick.h"
#include "zorsettings.h"
#include "zorwindowlevel.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

PinWindowMarkEdit::PinWindowMarkEdit(QWidget *parent)
    : PinWindowTransfer(parent)
{
    connect(this, &PinWindowMarkEdit::sigDoneBtnClicked, this, [this] { setMarkEnable(false); });
}

PinWindowMarkEdit::~PinWindowMarkEdit()
{
    if (m_bar)
        m_bar->deleteLater();
}

TrigerGraphicEditManage *PinWindowMarkEdit::getEditManage()
{
    if (m_editManage)
        return m_editManage;
    const QRect src = windowData().getRect(QString::fromLatin1(kSrcGeometry));
    m_editManage = new TrigerGraphicEditManage(QRectF(0, 0, src.width(), src.height()), view(),
                                               TrigerGraphicEditManage::CanvasType::PinWindow);
    connect(m_editManage, &TrigerGraphicEditManage::sigEditModeEnable, this, &PinWindowMarkEdit::onSigEditModeEnable);
    connect(m_editManage, &TrigerGraphicEditManage::sigActionBarChange, this, &PinWindowMarkEdit::adjustActionBar);
    connect(this, &PinWindowTransfer::sigViewScaleChanged, m_editManage,
            [this] { m_editManage->refreshAllItemTransformScale(true); });
    view()->scene()->addItem(m_editManage);
    // The marks are shown, not edited, until the annotation bar opens: no
    // click focus for them till then.
    m_editManage->setFlag(QGraphicsItem::ItemIsFocusable, false);
    m_editManage->setAutoMarkRectFunc([this](const QPointF &point) { return getAutoMarkRect(point); });
    return m_editManage;
}

void PinWindowMarkEdit::setMarkEnable(bool enable)
{
    if (enable && getMousePenetration())
        return;
    if (enable == isMarkEnable())
        return;
    const double ratio = pixelRatioAt(screenProbe(contentRectF()));
    if (ratio != pixelRatio())
        onPixelRatioChanged(ratio);
    TrigerGraphicEditManage *manage = getEditManage();
    if (enable) {
        auto *bar = new ActionsBar(pixelRatio(), ActionsBar::ActionsBarModeSubWindow, this);
        m_bar = bar;
        manage->addEditBthsToActionBar(bar, false, false);
        // "Save" waits for the save action of the pin's menu.
        bar->addButton(QChar(0xE61D), tr("Save"), 0)->setEnabled(false);
        connect(bar->addButton(QChar(0xE61B), tr("Done"), 0), &QAbstractButton::clicked, this,
                &PinWindowMarkEdit::sigDoneBtnClicked);
        bar->readjustSize(true);
        bar->show();
        SetMacPopupWindowOwner(bar, this);
        adjustActionBar();
        if (isStaysOnTop())
            SetWindowTopmost(bar, true, ToolBar);
        activateWindow();
        manage->setOperateEnable(true);
        return;
    }
    manage->exitEditMode();
    if (m_bar)
        m_bar->deleteLater();
    m_bar = nullptr;
    saveToFile();
    manage->setOperateEnable(false);
}

void PinWindowMarkEdit::switchMarkEditTypeTo(const QString &name)
{
    if (!isMarkEnable())
        setMarkEnable(true);
    if (isMarkEnable())
        getEditManage()->switchMarkEditTypeTo(name);
}

void PinWindowMarkEdit::setMousePenetration(bool on)
{
    if (on && isMarkEnable())
        setMarkEnable(false);
    PinWindowTransfer::setMousePenetration(on);
}

bool PinWindowMarkEdit::saveToFile()
{
    if (!m_editManage || isNoStore())
        return false;
    return m_editManage->saveAllEditItemToFile(getSaveFilePath(QStringLiteral("mark")));
}

void PinWindowMarkEdit::saveData()
{
    // Marks drawn since the mode began reach the file with every save, so a
    // quit in the middle of annotating keeps them.
    if (isMarkEnable())
        saveToFile();
    PinWindowTransfer::saveData();
}

void PinWindowMarkEdit::afterInitWithPinDataItem()
{
    const QString path = getSaveFilePath(QStringLiteral("mark"));
    if (QFileInfo::exists(path))
        getEditManage()->loadAllEditItemFromFile(path);
    if (isHideMark())
        setHideMark(true);
}

bool PinWindowMarkEdit::isHideMark() const
{
    return windowData().getBool(QString::fromLatin1(kHideMark), false);
}

void PinWindowMarkEdit::setHideMark(bool hide)
{
    getEditManage()->setVisible(!hide);
    windowData().setBool(QString::fromLatin1(kHideMark), hide);
}

void PinWindowMarkEdit::clearAllMark()
{
    getEditManage()->clearAllEditItem();
    saveToFile();
}

void PinWindowMarkEdit::adjustActionBar()
{
    if (!m_bar)
        return;
    const QRect monitor = ZorMonitors::holdingMost(getContentRect()).geometry;
    if (monitor.isEmpty()) {
        qWarning() << "[PinWindowMarkEdit::adjustActionBar] No screen is available for the pin window";
        return;
    }
    m_bar->updateLimitRefRectGlobal(monitor);
    m_bar->updatePrimaryRefRectGlobal(getContentRect());
    m_bar->resetPixelRatio(float(pixelRatio()));
    m_bar->show();
    m_bar->raise();
}

void PinWindowMarkEdit::onSigEditModeEnable(bool on)
{
    const QString mode = QStringLiteral("EnterEditMode");
    if (on) {
        m_cursorModes.insert(mode);
        m_menuBlockingModes.insert(mode);
        return;
    }
    m_cursorModes.remove(mode);
    m_menuBlockingModes.remove(mode);
    if (m_cursorModes.isEmpty())
        unsetCursor();
}

void PinWindowMarkEdit::moveEvent(QMoveEvent *event)
{
    PinWindowTransfer::moveEvent(event);
    adjustActionBar();
}

void PinWindowMarkEdit::resizeEvent(QResizeEvent *event)
{
    PinWindowTransfer::resizeEvent(event);
    adjustActionBar();
}
