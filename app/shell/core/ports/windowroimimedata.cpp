#include "windowroimimedata.h"

#include <QList>
#include <QMimeData>

#include <climits>

QMimeData *CreateWindowRoiMimeData(const QRect &rect)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kWindowRoiMimeFormat),
                  QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toLatin1());
    return mime;
}

bool WindowRoiOfMimeData(const QMimeData *mime, QRect *region)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kWindowRoiMimeFormat)))
        return false;
    const QList<QByteArray> parts = mime->data(QString::fromLatin1(kWindowRoiMimeFormat)).split(',');
    if (parts.size() != 4)
        return false;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return false;
    }
    // Edges beyond the integer range would overflow: no such region.
    const qint64 right = qint64(values[0]) + values[2] - 1;
    const qint64 bottom = qint64(values[1]) + values[3] - 1;
    if (right < INT_MIN || right > INT_MAX || bottom < INT_MIN || bottom > INT_MAX)
        return false;
    if (region)
        *region = QRect(QPoint(values[0], values[1]), QPoint(int(right), int(bottom)));
    return true;
}
