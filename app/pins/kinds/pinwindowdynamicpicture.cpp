#include "pinwindowdynamicpicture.h"

#include "dynamicimagedecodethread.h"
#include "pingraphicview.h"
#include "picturemimedata.h"
#include "trigergraphicscene.h"
#include "zorapngdecoder.h"
#include "zorffmpeglibraries.h"
#include "zorimagedecode.h"
#include "zorlogsanitizer.h"
#include "zorsettings.h"
#include "zortoastsmessage.h"
#include "zortraymessage.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

bool overTheCap(const QSize &size)
{
    return size.isValid() && qint64(size.width()) * size.height() > kZorMaxDecodedPixels;
}

struct MovieInfo
{
    QImage first;
    int delay = 1;
    int frames = 0;
};

template <typename Decoder> MovieInfo readMovieInfoFramewise(const QString &path)
{
    MovieInfo info;
    Decoder decoder(path);
    int index = 0;
    if (decoder.isValid() && decoder.readNextFrame(&info.first, &info.delay, &index))
        info.frames = decoder.frameCount();
    return info;
}

// The first frame, its delay and the frame count; WebP and animated PNG
// through their own decoders.
MovieInfo readMovieInfo(const QString &path)
{
    switch (animatedKindOf(path)) {
    case AnimatedKind::Webp:
        return readMovieInfoFramewise<AnimatedWebpDecoder>(path);
    case AnimatedKind::Apng:
        return readMovieInfoFramewise<ZorApngDecoder>(path);
    default:
        break;
    }
    MovieInfo info;
    // Asked of a reader of its own: asking the size first moves some
    // handlers (TIFF) past their page count.
    if (overTheCap(ZorDecodedPictureSize(path)) || !ZorGifWithinAnimationBudget(path))
        return info;
    QImageReader reader(path);
    info.frames = reader.imageCount();
    info.first = reader.read();
    info.delay = std::max(1, reader.nextImageDelay());
    return info;
}

template <typename Decoder> QImage readFrameAtFramewise(const QString &path, int index, int *delay)
{
    QImage image;
    Decoder decoder(path);
    int frame = 0;
    for (int i = 0; i <= index; ++i) {
        if (!decoder.readNextFrame(&image, delay, &frame))
            return QImage();
    }
    return image;
}

// Frame `index` read from the file, with its delay; null when it fails.
QImage readFrameAt(const QString &path, int index, int *delay)
{
    *delay = 1;
    switch (animatedKindOf(path)) {
    case AnimatedKind::Webp:
        return readFrameAtFramewise<AnimatedWebpDecoder>(path, index, delay);
    case AnimatedKind::Apng:
        return readFrameAtFramewise<ZorApngDecoder>(path, index, delay);
    default:
        break;
    }
    QImage image;
    QImageReader reader(path);
    if (index == 0 || reader.jumpToImage(index)) {
        image = reader.read();
    } else {
        reader.setFileName(path);
        for (int i = 0; i <= index; ++i) {
            const QImage next = reader.read();
            if (next.isNull())
                break;
            image = next;
        }
    }
    *delay = std::max(1, reader.nextImageDelay());
    return image;
}

} // namespace

PinGraphicsDynamicItem::PinGraphicsDynamicItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
}

PinGraphicsDynamicItem::~PinGraphicsDynamicItem()
{
    if (m_timer)
        m_timer->stop();
    m_playing = false;
    m_clock.invalidate();
    if (m_decoder)
        m_decoder->stop();
}

bool PinGraphicsDynamicItem::load(const QString &path)
{
    const MovieInfo info = readMovieInfo(path);
    m_totalFrames = info.frames;
    m_image = info.first;
    if (m_image.isNull() || m_totalFrames < 1) {
        qWarning() << "[PinGraphicsDynamicItem::load] Invalid movie file:" << ZorLogSanitizer::SafePathForLog(path);
        m_image = QImage();
        return false;
    }
    m_path = path;
    m_currentFrame = 0;
    m_delay = std::max(1, info.delay);
    const double ratio = m_image.devicePixelRatio() > 0 ? m_image.devicePixelRatio() : 1.0;
    prepareGeometryChange();
    m_width = qRound(m_image.width() / ratio);
    m_height = qRound(m_image.height() / ratio);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PinGraphicsDynamicItem::onMovieFrameTimeout);
    createDecodeThread(1);
    update();
    return true;
}

void PinGraphicsDynamicItem::createDecodeThread(int startFrame)
{
    if (m_decoder) {
        m_decoder->stop();
        delete m_decoder;
        m_decoder = nullptr;
    }
    m_queue.clear();
    m_waiting = false;
    m_finished = false;
    ++m_generation;
    m_decoder = new DynamicImageDecodeThread(m_path, startFrame, m_totalFrames, m_generation, this);
    connect(m_decoder, &DynamicImageDecodeThread::sigFrameDecoded, this, &PinGraphicsDynamicItem::onFrameDecoded);
    connect(m_decoder, &DynamicImageDecodeThread::sigDecodingFinished, this,
            &PinGraphicsDynamicItem::onDecodingFinished);
    connect(m_decoder, &DynamicImageDecodeThread::sigDecodingFailed, this, &PinGraphicsDynamicItem::onDecodingFailed);
}

void PinGraphicsDynamicItem::start()
{
    if (m_image.isNull())
        return;
    m_playing = true;
    if (m_decoder && !m_decoder->isRunning() && !m_decoder->isFinished() && !m_finished)
        m_decoder->start();
    if (!m_queue.isEmpty())
        startMovieFrameTimer();
}

void PinGraphicsDynamicItem::pause()
{
    if (m_timer)
        m_timer->stop();
    m_playing = false;
    m_clock.invalidate();
    update();
}

void PinGraphicsDynamicItem::armTimer()
{
    m_timer->start(std::max(1, int(std::ceil(m_nextDue - double(m_clock.elapsed())))));
}

void PinGraphicsDynamicItem::startMovieFrameTimer()
{
    if (m_image.isNull() || !m_timer)
        return;
    m_clock.restart();
    m_nextDue = m_delay / m_speed;
    armTimer();
}

bool PinGraphicsDynamicItem::displayNextDecodedFrame()
{
    if (m_queue.isEmpty())
        return false;
    const DecodedFrame frame = m_queue.takeFirst();
    if (m_decoder)
        m_decoder->releaseFrameSlot();
    m_image = frame.image;
    m_delay = std::max(1, frame.delayMs);
    m_currentFrame = frame.frameIndex;
    m_waiting = false;
    update();
    if (m_playing) {
        if (m_clock.isValid()) {
            m_nextDue += m_delay / m_speed;
            armTimer();
        } else {
            startMovieFrameTimer();
        }
    }
    return true;
}

void PinGraphicsDynamicItem::endPlayback()
{
    m_playing = false;
    m_waiting = false;
    update();
}

void PinGraphicsDynamicItem::onMovieFrameTimeout()
{
    if (!m_playing)
        return;
    if (displayNextDecodedFrame())
        return;
    m_waiting = true;
    if (m_finished)
        endPlayback();
}

void PinGraphicsDynamicItem::onFrameDecoded(int generation, const QImage &image, int delayMs, int frameIndex)
{
    if (generation != m_generation)
        return;
    m_queue.append(DecodedFrame{image, std::max(1, delayMs), frameIndex});
    if (m_playing && !m_clock.isValid())
        startMovieFrameTimer();
    else if (m_waiting && m_playing)
        displayNextDecodedFrame();
}

void PinGraphicsDynamicItem::onDecodingFinished(int generation)
{
    if (generation != m_generation)
        return;
    m_finished = true;
    if (m_waiting && m_queue.isEmpty())
        endPlayback();
}

void PinGraphicsDynamicItem::onDecodingFailed(int generation, const QString &message)
{
    if (generation != m_generation)
        return;
    qWarning() << "[PinGraphicsDynamicItem::onDecodingFailed]" << ZorLogSanitizer::SafeTextForLog(message);
    onDecodingFinished(generation);
}

void PinGraphicsDynamicItem::stepNextFrame()
{
    if (m_totalFrames < 1)
        return;
    if (m_playing)
        pause();
    if (!displayNextDecodedFrame())
        displayMovieFrame((m_currentFrame + 1) % m_totalFrames);
}

void PinGraphicsDynamicItem::stepPrevFrame()
{
    if (m_totalFrames < 1)
        return;
    if (m_playing)
        pause();
    displayMovieFrame(m_currentFrame <= 0 ? m_totalFrames - 1 : m_currentFrame - 1);
}

bool PinGraphicsDynamicItem::displayMovieFrame(int index)
{
    int delay = 1;
    const QImage image = readFrameAt(m_path, index, &delay);
    if (image.isNull()) {
        qWarning() << "[PinGraphicsDynamicItem::displayMovieFrame] Failed to decode frame" << index
                   << ZorLogSanitizer::SafePathForLog(m_path);
        return false;
    }
    m_image = image;
    m_currentFrame = index;
    m_delay = std::max(1, delay);
    update();
    createDecodeThread((index + 1) % m_totalFrames);
    return true;
}

void PinGraphicsDynamicItem::setPlaybackSpeed(double speed)
{
    m_speed = speed;
    if (m_timer && m_timer->isActive())
        startMovieFrameTimer();
}

void PinGraphicsDynamicItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform, gSet.pinImageSmoothZoom && !m_playing);
    painter->drawImage(boundingRect(), m_image, QRectF(m_image.rect()));
}

const QStringList &PinWindowDynamicPicture::animatedSuffixes()
{
    static const QStringList suffixes{QStringLiteral("gif"), QStringLiteral("apng"), QStringLiteral("webp")};
    return suffixes;
}

bool PinWindowDynamicPicture::isDynamicImageFile(const QString &path)
{
    if (animatedSuffixes().contains(QFileInfo(path).suffix().toLower()) || ZorApngDecoder::isApng(path))
        return true;
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    return reader.imageCount() > 1 || reader.supportsAnimation();
}

PinWindowDynamicPicture::PinWindowDynamicPicture(const QString &path, const QPoint *position)
{
    QSize size = QImageReader(path).size();
    // The image kind refuses such a picture with a message.
    const QSize decoded = ZorDecodedPictureSize(path);
    if (overTheCap(decoded)) {
        setLoadError(QStringLiteral("Dynamic media too large: %1 x %2").arg(decoded.width()).arg(decoded.height()));
        return;
    }
    QString overBudget;
    if (!animationWithinBudget(path, &overBudget)) {
        m_overBudget = true;
        setLoadError(QStringLiteral("Dynamic media too large: %1").arg(overBudget));
        return;
    }
    // Its animation needs FFmpeg, loaded now for the first time: the pin
    // shows the first frame without it, and the user hears why.
    if (ZorApngDecoder::isApng(path)) {
        const QString missing = ZorFfmpegLibraries::missingMessage(tr("Playing an animated PNG"));
        if (!missing.isEmpty()) {
            qWarning().noquote() << "[PinWindowDynamicPicture]" << missing;
            ShowTrayMessage(tr("Animation not played"), missing, TrayMessageType::Warning);
        }
    }
    if (size.width() < 0 || size.height() < 0)
        size = readMovieInfo(path).first.size();
    if (size.width() < 0 || size.height() < 0 || size.isEmpty()) {
        setLoadError(QStringLiteral("Failed to load dynamic media: %1").arg(path));
        return;
    }
    initWithSizeAndCapPos(size, position);
    m_mediaPath = getSaveFilePath(QFileInfo(path).suffix().toLower());
    if (QFileInfo(path).absoluteFilePath() != QFileInfo(m_mediaPath).absoluteFilePath())
        QFile::copy(path, m_mediaPath);
    if (!startItem())
        setLoadError(QStringLiteral("Failed to load saved dynamic media: %1").arg(m_mediaPath));
}

PinWindowDynamicPicture::PinWindowDynamicPicture(PinDataItem &row)
{
    initWithPinDataItem(row);
    if (!loadError().isEmpty())
        return;
    m_mediaPath = findMediaCopy();
    if (m_mediaPath.isEmpty()) {
        setLoadError(QStringLiteral("Dynamic image/video file not found"));
        return;
    }
    if (!startItem()) {
        setLoadError(QStringLiteral("Failed to load dynamic media: %1").arg(m_mediaPath), true);
        return;
    }
    afterInitWithPinDataItem();
}

QString PinWindowDynamicPicture::findMediaCopy()
{
    const QStringList recorded = windowData().getRelateFiles();
    for (const QString &suffix : animatedSuffixes()) {
        const QString path = getSaveFilePath(suffix);
        if (QFileInfo::exists(path))
            return path;
    }
    const QString base = dataItem().saveBasename();
    for (const QString &path : recorded) {
        const QFileInfo info(path);
        if (info.completeBaseName() == base && info.suffix() != QLatin1String("meta") && info.exists())
            return path;
    }
    return QString();
}

bool PinWindowDynamicPicture::startItem()
{
    m_item = new PinGraphicsDynamicItem;
    if (!m_item->load(m_mediaPath)) {
        delete m_item;
        m_item = nullptr;
        return false;
    }
    view()->graphicScene()->addItem(m_item);
    m_item->start();
    return true;
}

PinWindowRouteEntry PinWindowDynamicPicture::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("DynamicImage");
    entry.kindFlag = 1;
    entry.priority = -0.5;
    entry.fromQMimeData = [](const QMimeData *mime, bool *declined) -> PinWindow * { return fromQMimeData(mime, declined); };
    entry.fromDataItem = [](PinDataItem &row) -> PinWindow * { return fromDataItem(row); };
    return entry;
}

PinWindowDynamicPicture *PinWindowDynamicPicture::fromFilePath(const QString &path, const QPoint *position,
                                                               bool *overBudget)
{
    auto *pin = new PinWindowDynamicPicture(path, position);
    if (overBudget)
        *overBudget = pin->m_overBudget;
    if (pin->loadError().isEmpty())
        return pin;
    qWarning().noquote() << "[PinWindowDynamicPicture::fromFilePath]" << pin->loadError();
    // Nothing of a pin that cannot play stays behind (row, meta file, copy):
    // the image kind gets the file.
    pin->saveData();
    PinDataItem row = pin->dataItem();
    pin->setNoStore(true);
    delete pin;
    if (row.ID() >= 0)
        row.deleteItself();
    return nullptr;
}

PinWindowDynamicPicture *PinWindowDynamicPicture::fromQMimeData(const QMimeData *mime, bool *refused)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return nullptr;
    const QUrl url = mime->urls().first();
    if (!url.isLocalFile())
        return nullptr;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile() || !isDynamicImageFile(path))
        return nullptr;
    bool overBudget = false;
    PinWindowDynamicPicture *pin = fromFilePath(path, nullptr, &overBudget);
    if (overBudget) {
        // Its first frame alone is not what the user pinned either.
        *refused = true;
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Error;
        params.message = tr("%1 is too large to pin: its frames would take more memory than an animation may use")
                             .arg(QFileInfo(path).fileName());
        ZorToastsMessage::showMessage(params);
    }
    return pin;
}

PinWindowDynamicPicture *PinWindowDynamicPicture::fromDataItem(PinDataItem &row)
{
    return static_cast<PinWindowDynamicPicture *>(restoredOrNull(new PinWindowDynamicPicture(row), row));
}

void PinWindowDynamicPicture::togglePlayPause()
{
    if (!m_item)
        return;
    if (m_item->isPlaying())
        m_item->pause();
    else
        m_item->resume();
}

void PinWindowDynamicPicture::nextFrame()
{
    if (m_item)
        m_item->stepNextFrame();
}

void PinWindowDynamicPicture::prevFrame()
{
    if (m_item)
        m_item->stepPrevFrame();
}

void PinWindowDynamicPicture::speedUp()
{
    if (m_item)
        m_item->setPlaybackSpeed(std::min(m_item->playbackSpeed() * PinGraphicsDynamicItem::kSpeedStep,
                                          PinGraphicsDynamicItem::kMaxSpeed));
}

void PinWindowDynamicPicture::speedDown()
{
    if (m_item)
        m_item->setPlaybackSpeed(std::max(m_item->playbackSpeed() / PinGraphicsDynamicItem::kSpeedStep,
                                          PinGraphicsDynamicItem::kMinSpeed));
}

void PinWindowDynamicPicture::resetSpeed()
{
    if (m_item)
        m_item->setPlaybackSpeed(1.0);
}

void PinWindowDynamicPicture::onDefaultCopy()
{
    actionCopyImage()->trigger();
}

void PinWindowDynamicPicture::addTypeSpMenu(QContextMenuEvent *, QMenu *menu)
{
    // No annotation on a moving picture.
    menu->removeAction(actionMark());
    menu->removeAction(actionHideMark());
    setupPlaybackActions(menu);
}

void PinWindowDynamicPicture::setupPlaybackActions(QMenu *menu)
{
    const bool playing = m_item && m_item->isPlaying();
    menu->addAction(playing ? tr("Pause") : tr("Play"), this, &PinWindowDynamicPicture::togglePlayPause);
    menu->addAction(tr("Next Frame"), this, &PinWindowDynamicPicture::nextFrame);
    menu->addAction(tr("Previous Frame"), this, &PinWindowDynamicPicture::prevFrame);
    menu->addSeparator();
    menu->addAction(tr("Speed Up"), this, &PinWindowDynamicPicture::speedUp);
    menu->addAction(tr("Speed Down"), this, &PinWindowDynamicPicture::speedDown);
    menu->addAction(tr("Reset Speed"), this, &PinWindowDynamicPicture::resetSpeed);
    menu->addSeparator();
    menu->addAction(tr("Speed: %1x").arg(m_item ? m_item->playbackSpeed() : 1.0, 0, 'f', 1))->setEnabled(false);
    menu->addAction(tr("Frame: %1/%2").arg(m_item ? m_item->currentFrame() + 1 : 0).arg(m_item ? m_item->totalFrames() : 0))
        ->setEnabled(false);
    menu->addSeparator();
}

QMimeData *PinWindowDynamicPicture::getSpecificMimeData(QMouseEvent *, QPixmap *pixmap)
{
    QImage picture;
    if (pixmap && !pixmap->isNull())
        picture = pixmap->toImage();
    else if (m_item && m_item->isValid())
        picture = m_item->currentImage();
    auto *mime = new PictureMimeData(picture);
    if (!m_mediaPath.isEmpty() && QFileInfo::exists(m_mediaPath))
        mime->setUrls({QUrl::fromLocalFile(m_mediaPath)});
    return mime;
}
