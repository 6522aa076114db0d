#pragma once

// A QR code on a white rounded card: encoded from a text or given as an
// image, optionally with a logo in its middle, or a spinner while loading.

#include "zorwidget_export.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QTimer;

class ZORWIDGET_EXPORT ZorQrCodeWidget : public QWidget
{
    Q_OBJECT
public:
    enum Ecc { Low = 0, Medium = 1, Quartile = 2, High = 3 };

    explicit ZorQrCodeWidget(QSize size, QWidget *parent = nullptr);

    // One pixel per module; null when the text does not fit any version.
    static QPixmap generateQrCodePixmap(const QString &text, Ecc level);

    void setQrCode(const QString &text, Ecc level);
    void setQrCodeImage(const QPixmap &pixmap);
    void setLogo(const QPixmap &logo);
    void setShowBackground(bool show);
    void setLoading();
    bool isLoading() const { return m_loading; }
    QPixmap codePixmap() const { return m_code; }
    QPixmap logo() const { return m_logo; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_loading = false;
    bool m_showBackground = true;
    QString m_text;
    QPixmap m_code;
    QPixmap m_logo;
    QSize m_size;
    QTimer *m_timer = nullptr;
    QColor m_color;
    int m_angle = 0;
};
