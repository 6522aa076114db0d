#include "pinwindowwinroi.h"

#include "pingraphicview.h"
#include "pinwindowroimap.h"
#include "trigergraphicscene.h"
#include "zorpixelratio.h"
#include "zorscreenpick.h"
#include "zorsettings.h"
#include "zortoastsmessage.h"

#include <QCursor>
#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

PinWindowWinRoi *PinWindowWinRoi::create(const QRect &rect)
{
    QRect adjusted;
    auto *map = new PinWindowRoiMap(rect, &adjusted);
    if (!map->isValid() || adjusted.right() < adjusted.left() || adjusted.bottom() < adjusted.top()) {
        qWarning() << "PinWindowWinRoi::create - Failed to detect window or invalid rect";
        delete map;
        return nullptr;
    }
    auto *pin = new PinWindowWinRoi(adjusted, map);
    pin->init();
    return pin;
}

QMimeData *PinWindowWinRoi::createMimeData(const QRect &rect)
{
    return CreateWindowRoiMimeData(rect);
}

QRect PinWindowWinRoi::regionOfMimeData(const QMimeData *mime)
{
    QRect region;
    return WindowRoiOfMimeData(mime, &region) ? region : QRect();
}

PinWindowWinRoi *PinWindowWinRoi::fromQMimeData(const QMimeData *mime)
{
    QRect region;
    if (!WindowRoiOfMimeData(mime, &region))
        return nullptr;
    return create(region);
}

PinWindowRouteEntry PinWindowWinRoi::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("WinRoi");
    entry.kindFlag = 4;
    entry.priority = 2.0;
    entry.fromQMimeData = [](const QMimeData *mime, bool *) -> PinWindow * { return fromQMimeData(mime); };
    return entry;
}

int PinWindowWinRoi::normalizedRotationAngle(int angle)
{
    const int rest = angle % 360;
    return rest < 0 ? rest + 360 : rest;
}

PinWindowWinRoi::PinWindowWinRoi(const QRect &rect, PinWindowRoiMap *map)
    : m_map(map)
{
    setNoStore(true);
    const QPoint capturePos = rect.topLeft();
    initWithSizeAndCapPos(rect.size(), &capturePos);
    m_creationRatio = pixelRatio();
    connect(m_map, &PinWindowRoiMap::sigSourceWindowClosed, this, &PinWindowWinRoi::onSourceWindowClosedInternal);
}

PinWindowWinRoi::~PinWindowWinRoi()
{
    stopRotatedCapture();
    delete m_map;
}

void PinWindowWinRoi::init()
{
    setThumbnailAllowed(false);
    QGraphicsScene *scene = view()->graphicScene();
    const QSize size = m_map->roiRect().size();
    QGraphicsRectItem *black = scene->addRect(QRectF(QPointF(0, 0), size), Qt::NoPen, QBrush(Qt::black));
    black->setZValue(-1);
    m_rotatedItem = scene->addPixmap(QPixmap());
    m_rotatedItem->setZValue(0);
    m_rotatedItem->setTransformationMode(Qt::FastTransformation);
    m_rotatedItem->hide();
    m_statusItem = scene->addText(QString());
    m_statusItem->setDefaultTextColor(Qt::white);
    QFont font = m_statusItem->font();
    font.setPixelSize(14);
    m_statusItem->setFont(font);
    m_statusItem->setZValue(1000);
    m_statusItem->hide();
    setMarkItemReoperateEnable(false);
    m_map->setDestWidget(view());
    m_map->start();
}

QPixmap PinWindowWinRoi::getExportPixmap(bool rawSize)
{
    if (hasDisplayTransform())
        return PinWindowTransfer::getExportPixmap(rawSize);
    return m_map ? m_map->captureRoiImage(rawSize) : QPixmap();
}

QMimeData *PinWindowWinRoi::getSpecificMimeData(QMouseEvent *, QPixmap *)
{
    return nullptr;
}

void PinWindowWinRoi::setRotationAngle(int angle)
{
    const int normalized = normalizedRotationAngle(angle);
    if (normalized == m_angle)
        return;
    m_angle = normalized;
    applyDisplayTransform();
}

void PinWindowWinRoi::setFlipState(bool horizontal, bool vertical)
{
    if (horizontal == m_flipH && vertical == m_flipV)
        return;
    m_flipH = horizontal;
    m_flipV = vertical;
    applyDisplayTransform();
}

void PinWindowWinRoi::applyDisplayTransform()
{
    if (hasDisplayTransform()) {
        startRotatedCapture();
        return;
    }
    stopRotatedCapture();
    restartMapper();
}

void PinWindowWinRoi::startRotatedCapture()
{
    if (!m_map || m_sourceClosed || !hasDisplayTransform())
        return;
    // No platform session delivers rotated frames of a window here.
    qWarning() << "[PinWindowWinRoi::startRotatedCapture] Rotated capture is only supported on Windows";
    resetRotation();
}

void PinWindowWinRoi::stopRotatedCapture()
{
    if (!m_rotatedItem)
        return;
    m_rotatedItem->hide();
    m_rotatedItem->setPos(0, 0);
    m_rotatedItem->setTransform(QTransform());
    m_rotatedItem->setPixmap(QPixmap());
}

void PinWindowWinRoi::restartMapper()
{
    if (m_map && !m_sourceClosed)
        m_map->start();
}

void PinWindowWinRoi::resetRotation()
{
    m_angle = 0;
    m_flipH = false;
    m_flipV = false;
    stopRotatedCapture();
    setScaleValue(std::pow(kPixelRatioZoomBase, m_creationRatio - pixelRatio()), false);
    setWindowOpacity(gSet.pinDefaultTransparency / 100.0, true);
    refreshTransform();
    restartMapper();
}

void PinWindowWinRoi::convertToImagePin()
{
    if (!m_map) {
        qWarning() << "[PinWindowWinRoi::convertToImagePin] ROI map is null";
        return;
    }
    // The mapper captures nothing here, so there is never a picture that
    // could become an image pin.
    if (getExportPixmap(true).isNull()) {
        qWarning() << "[PinWindowWinRoi::convertToImagePin] Failed to capture ROI image";
        showTips(tr("Failed to capture window content"));
    }
}

void PinWindowWinRoi::onSourceWindowClosedInternal()
{
    if (m_sourceClosed)
        return;
    m_sourceClosed = true;
    if (m_map)
        m_map->stop();
    stopRotatedCapture();
    showInlineStatusMessage(tr("The current sticker source window has been closed."));
}

// The largest font that keeps the message within a quarter of the picture's
// height, centred over it.
void PinWindowWinRoi::showInlineStatusMessage(const QString &text)
{
    if (!view() || !view()->scene() || !m_statusItem)
        return;
    const double r = std::max(getPixelRatio(QCursor::pos()), 1.0);
    const QRectF area = view()->sceneRect();
    m_statusItem->setTextWidth(std::max(area.width() - 20 * r, 1.0));
    m_statusItem->setDefaultTextColor(QColor(255, 85, 85));
    m_statusItem->setPlainText(text);
    QTextOption option = m_statusItem->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    m_statusItem->document()->setDefaultTextOption(option);
    const int largest = std::max(int(std::lround(28 * r)), 1);
    const int smallest = std::max(int(std::lround(2 * r)), 1);
    const double limit = std::max(area.height() * 0.25, 1.0);
    QFont font = m_statusItem->font();
    int chosen = largest < smallest ? largest : smallest;
    for (int size = largest; size >= smallest; --size) {
        font.setPixelSize(size);
        m_statusItem->setFont(font);
        if (m_statusItem->boundingRect().height() <= limit) {
            chosen = size;
            break;
        }
    }
    font.setPixelSize(chosen);
    m_statusItem->setFont(font);
    m_statusItem->setPos(area.x() + 10 * r, area.y() + (area.height() - m_statusItem->boundingRect().height()) / 2);
    m_statusItem->show();
}

void PinWindowWinRoi::showUnsupportedMagnifierToast()
{
    const QRect pin = geometry();
    QScreen *screen = ZorQScreenHoldingMost(pin);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Message;
    params.message = tr("Currently, window textures do not support magnifier preview");
    params.duration = 3000;
    auto *toast = new ZorToastsMessage(params);
    if (screen)
        toast->setDisplayScreen(screen);
    toast->popup();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    auto clampInto = [](int value, int low, int size, int span) {
        return size > span ? low : std::clamp(value, low, low + span - size);
    };
    const int x = pin.center().x() - toast->width() / 2;
    const int y = pin.bottom() + int(5 * (screen ? screen->devicePixelRatio() : 1.0));
    if (available.isValid())
        toast->move(clampInto(x, available.left(), toast->width(), available.width()),
                    clampInto(y, available.top(), toast->height(), available.height()));
    else
        toast->move(x, y);
}
