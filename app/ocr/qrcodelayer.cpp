#include "qrcodelayer.h"

#include "qrcodepopupwidget.h"
#include "qrcodewidget.h"

#include <trigergraphicscene.h>
#include <zorpixelratio.h>
#include <zorsettings.h>

#include <QAbstractButton>
#include <QGraphicsView>

namespace {

const double kMarkerZ = 262144;
const double kPopupZ = 262244;

} // namespace

QRCodeLayer::QRCodeLayer(QAbstractButton *toggleButton, QGraphicsView *view)
    : QObject(view), m_toggleButton(toggleButton), m_view(view)
{
    if (!toggleButton)
        return;
    toggleButton->hide();
    connect(toggleButton, &QAbstractButton::clicked, this, &QRCodeLayer::setVisible);
}

QRCodeLayer::~QRCodeLayer()
{
    clearEntries();
}

int QRCodeLayer::detectionMode()
{
    return gSet.screenshotQrCodeDetect;
}

void QRCodeLayer::clearEntries()
{
    for (const Entry &entry : qAsConst(m_entries)) {
        delete entry.markerProxy;
        delete entry.popupProxy;
    }
    m_entries.clear();
}

void QRCodeLayer::setQRCodeText(const QString &json)
{
    clearEntries();
    m_result = QRCodeResult::fromJson(json);
    auto *scene = m_view ? qobject_cast<TrigerGraphicScene *>(m_view->scene()) : nullptr;
    if (!scene) {
        updateQRCodeWidget();
        syncPopupVisibleState();
        return;
    }
    for (int i = 0; i < m_result.textList.size(); ++i) {
        const QRect r = m_result.boundRect(i);
        const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
        const double ratio = getPixelRatio(m_view->mapToGlobal(m_view->mapFromScene(QPointF(centre))));
        const CodeType type = m_result.typeAt(i);
        auto *marker = new QRCodeWidget(r, m_result.textList[i], ratio, type);
        TrigerGraphicsProxyWidget *markerProxy = scene->addWidgetProxy(marker);
        markerProxy->setZValue(kMarkerZ);
        auto *popup = new QRCodePopupWidget(m_result.textList[i], ratio, type);
        popup->refreshLayout();
        popup->move(0, 0);
        TrigerGraphicsProxyWidget *popupProxy = scene->addWidgetProxy(popup);
        popupProxy->hide();
        popupProxy->setZValue(kPopupZ);
        const int l = qRound(32 * ratio);
        const int m = popup->shadowMargin();
        popupProxy->setPos(centre.x() + l - m - (l - 1) / 2, centre.y() - m - (l - 1) / 2);
        marker->setPopup(popup, popupProxy);
        connect(marker, &QRCodeWidget::sigActionFinish, this, &QRCodeLayer::sigActionFinish);
        connect(marker, &QRCodeWidget::sigPopupVisibleChanged, this, &QRCodeLayer::syncPopupVisibleState);
        m_entries.append({centre, marker, popup, markerProxy, popupProxy});
    }
    updateQRCodeWidget();
    syncPopupVisibleState();
}

void QRCodeLayer::setQRCodeRect(const QRect &rect)
{
    m_codeRect = rect;
    updateQRCodeWidget();
}

void QRCodeLayer::setVisible(bool visible)
{
    m_visible = visible;
    if (m_toggleButton && m_toggleButton->isChecked() != visible)
        m_toggleButton->setChecked(visible);
    if (visible && detectionMode() == 3) {
        for (const Entry &entry : qAsConst(m_entries)) {
            if (entry.marker)
                entry.marker->closedByUser = false;
        }
    }
    if (!visible && m_popupVisible)
        setPopupVisible(false);
    updateQRCodeWidget();
    syncPopupVisibleState();
}

void QRCodeLayer::updateQRCodeWidget()
{
    const bool persistent = detectionMode() == 3;
    bool anyInside = false;
    for (const Entry &entry : qAsConst(m_entries)) {
        if (!entry.marker || !entry.markerProxy)
            continue;
        const bool inside = m_codeRect.contains(entry.centre);
        anyInside = anyInside || inside;
        const bool shown = m_visible && inside;
        entry.marker->setPersistentPopupMode(persistent);
        if (persistent) {
            entry.markerProxy->hide();
            if (shown && !entry.marker->closedByUser)
                entry.marker->showPopup();
        } else {
            entry.markerProxy->setVisible(shown);
        }
        if (!shown)
            entry.marker->hidePopup();
    }
    if (m_toggleButton)
        m_toggleButton->setVisible(anyInside);
}

void QRCodeLayer::onMouseMove(const QPointF &scenePos)
{
    if (!m_visible)
        return;
    if (detectionMode() == 3) {
        syncPopupVisibleState();
        return;
    }
    const QPoint p = scenePos.toPoint();
    int hovered = -1;
    for (int i = 0; i < m_entries.size() && hovered < 0; ++i) {
        const Entry &entry = m_entries[i];
        if (!entry.marker || !entry.popup || !entry.markerProxy || !entry.popupProxy || !entry.markerProxy->isVisible())
            continue;
        const bool over = entry.popupProxy->isVisible()
                              ? entry.marker->markerRect().contains(p)
                                    || entry.popupProxy->sceneBoundingRect().contains(scenePos)
                              : entry.marker->indicatorVisualRectInScene().contains(p);
        if (over)
            hovered = i;
    }
    bool anyPopup = hovered >= 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        if (!entry.marker)
            continue;
        if (i == hovered) {
            entry.marker->cancelHideTimer();
            entry.marker->showPopup();
        } else {
            entry.marker->hidePopupDelayed();
        }
        anyPopup = anyPopup || (entry.popupProxy && entry.popupProxy->isVisible());
    }
    if (anyPopup != m_popupVisible)
        setPopupVisible(anyPopup);
}

void QRCodeLayer::syncPopupVisibleState()
{
    bool any = false;
    for (const Entry &entry : qAsConst(m_entries))
        any = any || (entry.popupProxy && entry.popupProxy->isVisible());
    if (any != m_popupVisible)
        setPopupVisible(any);
}

void QRCodeLayer::setPopupVisible(bool visible)
{
    m_popupVisible = visible;
    Q_EMIT sigPopupVisibleChanged(visible);
}

QJsonDocument QRCodeLayer::getQRCodeResultJson() const
{
    return QJsonDocument::fromJson(m_result.toJson().toUtf8());
}
