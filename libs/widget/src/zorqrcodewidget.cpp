#include "zorqrcodewidget.h"

#include "zorstyletheme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTimer>

#include <qrcodegen.hpp>

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QDebug>

#include <cmath>

ZorQrCodeWidget::ZorQrCodeWidget(QSize size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(size);
    setFixedSize(size);
    m_color = ZorStyleTheme::instance()->mainColor();
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(15);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!m_loading) {
            m_timer->stop();
            return;
        }
        m_angle = (m_angle + 10) % 360;
        update();
    });
}

// qrcodegen is loaded with the first code drawn (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(qrcodegencpp);

QPixmap ZorQrCodeWidget::generateQrCodePixmap(const QString &text, Ecc level)
{
    if (!ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(qrcodegencpp)}, tr("Drawing a QR code"),
                                   QStringLiteral("qrcodegen")))
        return QPixmap();
    const QByteArray utf8 = text.toUtf8();
    try {
        const auto segments = qrcodegen::QrSegment::makeSegments(utf8.constData());
        const qrcodegen::QrCode code =
            qrcodegen::QrCode::encodeSegments(segments, static_cast<qrcodegen::QrCode::Ecc>(level));
        const int n = code.getSize();
        QImage image(n, n, QImage::Format_Grayscale8);
        for (int y = 0; y < n; ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < n; ++x)
                line[x] = code.getModule(x, y) ? 0 : 255;
        }
        return QPixmap::fromImage(image);
    } catch (const qrcodegen::data_too_long &) {
        return QPixmap();
    }
}

void ZorQrCodeWidget::setQrCode(const QString &text, Ecc level)
{
    m_text = text;
    m_code = generateQrCodePixmap(text, level);
    m_loading = false;
    m_timer->stop();
    update();
}

void ZorQrCodeWidget::setQrCodeImage(const QPixmap &pixmap)
{
    m_code = pixmap;
    m_logo = QPixmap();
    m_loading = false;
    m_timer->stop();
    update();
}

void ZorQrCodeWidget::setLogo(const QPixmap &logo)
{
    m_logo = logo;
    update();
}

void ZorQrCodeWidget::setShowBackground(bool show)
{
    m_showBackground = show;
    update();
}

void ZorQrCodeWidget::setLoading()
{
    m_loading = true;
    m_timer->start(30);
    update();
}

void ZorQrCodeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width();
    const int h = height();
    if (m_showBackground) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect(), 0.12 * m_size.width(), 0.12 * m_size.height());
    }
    if (m_loading) {
        painter.setPen(QPen(m_color, w * 0.08, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const int r = int(std::min(w, h) * 0.3);
        painter.drawArc(QRect(w / 2 - r, h / 2 - r, 2 * r, 2 * r), m_angle * 16, 120 * 16);
        return;
    }
    const int d = int(w * 0.08);
    const QRect area(d, d, w - 2 * d, h - 2 * d);
    if (!m_code.isNull())
        painter.drawPixmap(area, m_code);
    if (!m_logo.isNull()) {
        const int lw = int(std::lround(0.2 * area.width()));
        const int lh = int(std::lround(0.2 * area.height()));
        const QRect logoRect(d + (area.width() - lw) / 2, d + (area.height() - lh) / 2, lw, lh);
        if (m_showBackground) {
            painter.setPen(Qt::white);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(logoRect, 0.1 * lw, 0.1 * lw);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(logoRect, m_logo);
    }
}
