#pragma once

// The codes found in a capture selection: one marker and one popup per code
// in the capture scene, shown for the codes inside the selection, following
// the capture's QR toggle button and the "qrCodeDetect" mode.

#include <zorqrcode.h>

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractButton;
class QGraphicsView;
class QRCodePopupWidget;
class QRCodeWidget;
#include <trigergraphicscene.h>

class QRCodeLayer : public QObject
{
    Q_OBJECT
public:
    // The view shows the capture's TrigerGraphicScene and owns the layer.
    QRCodeLayer(QAbstractButton *toggleButton, QGraphicsView *view);
    ~QRCodeLayer() override;

    void setQRCodeText(const QString &json);
    void setQRCodeRect(const QRect &rect);
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void updateQRCodeWidget();
    void syncPopupVisibleState();
    void onMouseMove(const QPointF &scenePos);
    QJsonDocument getQRCodeResultJson() const;

    int codeCount() const { return m_entries.size(); }
    QRCodeWidget *marker(int index) const { return m_entries.value(index).marker; }
    TrigerGraphicsProxyWidget *markerProxy(int index) const { return m_entries.value(index).markerProxy; }
    TrigerGraphicsProxyWidget *popupProxy(int index) const { return m_entries.value(index).popupProxy; }

Q_SIGNALS:
    void sigActionFinish();
    void sigPopupVisibleChanged(bool visible);

private:
    struct Entry
    {
        QPoint centre;
        QPointer<QRCodeWidget> marker;
        QPointer<QRCodePopupWidget> popup;
        QPointer<TrigerGraphicsProxyWidget> markerProxy;
        QPointer<TrigerGraphicsProxyWidget> popupProxy;
    };

    void clearEntries();
    void setPopupVisible(bool visible);
    static int detectionMode();

    QPointer<QAbstractButton> m_toggleButton;
    QGraphicsView *m_view = nullptr;
    QRCodeResult m_result;
    QList<Entry> m_entries;
    QRect m_codeRect;
    bool m_visible = false;
    bool m_popupVisible = false;
};
