#include "zorcolorpalette_p.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWheelEvent>

namespace {

std::function<qint64()> &wheelClock()
{
    static std::function<qint64()> clock;
    return clock;
}

qint64 nowMs()
{
    if (wheelClock())
        return wheelClock()();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

namespace ZorColorPaletteDetail {

QColor droppedColor(const QMimeData *mime)
{
    QColor color;
    if (mime && mime->hasText())
        color.setNamedColor(mime->text().trimmed());
    return color;
}

IndexDrag indexDragFrom(const QMimeData *mime, const ZorColorPalette *palette, int *index)
{
    if (!mime || !mime->hasFormat(kIndexFormat))
        return IndexDrag::None;
    const QByteArray source = mime->data(kPaletteFormat);
    if (!palette || source != QByteArray::number(palette->dragId()))
        return IndexDrag::None;
    const QByteArray data = mime->data(kIndexFormat);
    if (data.size() != 1)
        return IndexDrag::Malformed;
    *index = int(static_cast<qint8>(data.at(0)));
    return IndexDrag::Valid;
}

QColor getColorByDialog(const QColor &initial, QWidget *parent, const QString &title,
                        const std::function<void(const QColor &)> &live, QColorDialog::ColorDialogOptions options,
                        bool *cancelled)
{
    QColorDialog dialog(initial, parent);
    dialog.setWindowTitle(title);
    dialog.setOptions(options);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (live)
        QObject::connect(&dialog, &QColorDialog::currentColorChanged, &dialog, live);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (cancelled)
        *cancelled = !accepted;
    return accepted ? dialog.selectedColor() : initial;
}

bool wheelEventLimited(QWheelEvent *event, int gapMs)
{
    static qint64 last = -1;
    const qint64 now = nowMs();
    const bool momentum = event->phase() == Qt::ScrollMomentum;
    if (momentum || (last >= 0 && now - last < gapMs)) {
        event->accept();
        return true;
    }
    last = now;
    return false;
}

} // namespace ZorColorPaletteDetail

namespace ZorColorPaletteTesting {
void SetWheelClock(std::function<qint64()> clock)
{
    wheelClock() = std::move(clock);
}
} // namespace ZorColorPaletteTesting
