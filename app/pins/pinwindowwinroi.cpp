#include "pinwindowwinroi.h"

#include <QDebug>
#include <QMimeData>

QMimeData *PinWindowWinRoi::createMimeData(const QRect &rect)
{
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeFormat),
                  QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toLatin1());
    return mime;
}

QRect PinWindowWinRoi::regionOfMimeData(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kMimeFormat)))
        return QRect();
    const QList<QByteArray> parts = mime->data(QString::fromLatin1(kMimeFormat)).split(',');
    if (parts.size() != 4)
        return QRect();
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return QRect();
    }
    return QRect(QPoint(values[0], values[1]), QPoint(values[0] + values[2] - 1, values[1] + values[3] - 1));
}

PinWindowRouteEntry PinWindowWinRoi::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("WinRoi");
    entry.kindFlag = 4;
    entry.priority = 2.0;
    entry.fromQMimeData = [](const QMimeData *mime) -> PinWindow * {
        if (regionOfMimeData(mime).isValid())
            qWarning() << "[PinWindowWinRoi] live window regions are not available; no pin is made";
        return nullptr;
    };
    return entry;
}
