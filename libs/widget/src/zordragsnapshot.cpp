#include "zordragsnapshot.h"

#include "zortranslucency.h"

#include <QLabel>
#include <QPixmap>

namespace ZorWidget {

QLabel *NewDragSnapshot(const QPixmap &picture, double opacity)
{
    auto *snapshot = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    snapshot->setAttribute(Qt::WA_TranslucentBackground);
    snapshot->setPixmap(picture);
    snapshot->setWindowOpacity(opacity);
    CutToPaintedBody(snapshot);
    return snapshot;
}

} // namespace ZorWidget
