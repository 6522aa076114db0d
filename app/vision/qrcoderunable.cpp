#include "qrcoderunable.h"

#include "zorqrcode.h"

#include <QDebug>
#include <QPixmap>

QRCodeRunable::QRCodeRunable(const QPixmap &pixmap, const QPoint &offset)
    : m_image(pixmap.toImage())
    , m_offset(offset)
{
    setAutoDelete(true);
}

void QRCodeRunable::run()
{
    if (m_image.isNull()) {
        qWarning() << "QRCodeRunable: Image is null!";
        emit finished(QString());
        return;
    }
    QRCodeResult result = DecodeQRCode(m_image);
    if (!m_offset.isNull())
        result.translate(m_offset);
    emit finished(result.toJson());
}
