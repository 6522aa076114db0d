#include "pinwindowpixmap.h"

#include "clipmetadata.h"
#include "imagecolortransform.h"
#include "keypassmenu.h"
#include "sceneexport.h"
#include "zorcolordesc.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorstyletheme.h"
#include "mimedataimagehelper.h"
#include "pindatabase.h"
#include "pingraphicview.h"
#include "pinpictureprefetch.h"
#include "pinsourcesave.h"
#include "zorcapturelibraries.h"
#include "zorformularecdialog.h"
#include "zortranslate.h"
#include "zortranslatedialog.h"
#include "pinwindowpixmapocrtable.h"
#include "ocrlanguageconfig.h"
#include "ocrlanguagemenu.h"
#include "zorfloattextlayeritem.h"
#include "zorocrobject.h"
#include "qrcoderecdialog.h"
#include "pinfilebatch.h"
#include "pinwindowmanager.h"
#include "trigergraphicscene.h"
#include "zorimagedecode.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zormemoryutils.h"
#include "zormsgbox.h"
#include "zorsettings.h"
#include "zortoastsmessage.h"
#include "zortranslucency.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QActionGroup>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::atomic<int> gLivePins{0};

PinWindowPixmap::Confirm &confirmHook()
{
    static PinWindowPixmap::Confirm confirm;
    return confirm;
}

// Asks once, unless the user asked not to be asked again.
bool confirmPin(const QString &title, const QString &message, const QString &rememberKey)
{
    if (LocalStorage.get(rememberKey, false).toBool())
        return true;
    if (confirmHook())
        return confirmHook()(title, message, rememberKey);
    ZorMsgBox box;
    box.setTitle(title);
    box.setMessage(message);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(PinWindowPixmap::tr("Remember my choice and don't ask again"));
    box.setButton(ZorMsgBox::Confirm, PinWindowPixmap::tr("Continue"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, PinWindowPixmap::tr("Cancel"), ZorMsgBox::Normal);
    const bool go = box.exec() == 1;
    if (go && box.isNotAskAgainChecked()) {
        LocalStorage.set(rememberKey, true);
        LocalStorage.save();
    }
    return go;
}

bool isImageFile(const QString &path)
{
    return QImageReader(path).canRead();
}

int roundAway(double value)
{
    return int(std::lround(value));
}

} // namespace

PixmapPinData::PixmapPinData(int id)
    : m_id(id)
{
    QSqlQuery query = PinDataQuery::query();
    if (query.exec(QStringLiteral("SELECT * FROM PinImageItem WHERE id = %1").arg(id)) && query.next()) {
        m_data.setValue(QStringLiteral("WinTitle"), query.value(QStringLiteral("WinTitle")).toString());
        m_data.setValue(QStringLiteral("ProcessName"), query.value(QStringLiteral("ProcessName")).toString());
        m_data.commitChanges();
        m_inserted = true;
        return;
    }
    m_data.setValue(QStringLiteral("id"), id);
    if (id >= 0 && PinDataQuery::entry()->addNewItemToTable(QStringLiteral("PinImageItem"), m_data.changes()) >= 0) {
        m_data.commitChanges();
        m_inserted = true;
    }
}

void PixmapPinData::update(int rowId)
{
    if (m_id < 0)
        m_id = rowId;
    if (!m_data.hasChanges() || m_id < 0)
        return;
    if (!m_inserted) {
        m_data.setValue(QStringLiteral("id"), m_id);
        if (PinDataQuery::entry()->addNewItemToTable(QStringLiteral("PinImageItem"), m_data.changes()) >= 0) {
            m_data.commitChanges();
            m_inserted = true;
        }
        return;
    }
    if (PinDataQuery::entry()->updateItemInTable(QStringLiteral("PinImageItem"), m_id, m_data.changes()))
        m_data.commitChanges();
}

PinGraphicsPixmapItem::PinGraphicsPixmapItem(const QPixmap &picture, const QBrush &brush, double radius)
    : m_picture(picture)
    , m_brush(brush)
    , m_radius(radius)
{
}

void PinGraphicsPixmapItem::setPicture(const QPixmap &picture)
{
    prepareGeometryChange();
    m_picture = picture;
    update();
}

void PinGraphicsPixmapItem::setBrush(const QBrush &brush)
{
    m_brush = brush;
    update();
}

void PinGraphicsPixmapItem::setRadius(double radius)
{
    m_radius = radius;
    update();
}

QRectF PinGraphicsPixmapItem::boundingRect() const
{
    const double ratio = m_picture.devicePixelRatio() < 1 ? 1.0 : m_picture.devicePixelRatio();
    return QRectF(0, 0, m_picture.width() / ratio, m_picture.height() / ratio);
}

void PinGraphicsPixmapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_brush.style() != Qt::NoBrush && !(QPainterFlag::getPaintFlags(scene()) & QPainterFlag::NoTransparentLayer)) {
        painter->save();
        QPainterPath area;
        if (m_radius != 0)
            area.addRoundedRect(boundingRect(), m_radius, m_radius);
        else
            area.addRect(boundingRect());
        painter->fillPath(area, m_brush);
        painter->restore();
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, gSet.pinImageSmoothZoom);
    painter->drawPixmap(QPointF(0, 0), m_picture);
}

PinWindowPixmap::PinWindowPixmap(const QPixmap &pixmap, const QPoint *capturePos)
{
    const int live = ++gLivePins;
    const double ratio = pixmap.devicePixelRatio();
    initWithSizeAndCapPos(QSize(roundAway(pixmap.width() / ratio), roundAway(pixmap.height() / ratio)), capturePos);
    const QString path = getSaveFilePath(QStringLiteral("png"));
    const QImage image = pixmap.toImage();
    const qint64 imageBytes = qint64(image.bytesPerLine()) * image.height();
    qInfo() << "[PinWindowPixmap::PinWindowPixmap] Created image pin" << "livePins:" << live
            << "imageSize:" << image.size() << "imageBytes:" << imageBytes;
    LogMemorySnapshot(QStringLiteral("PinWindowPixmap created livePins=%1 imageBytes=%2").arg(live).arg(imageBytes));
    m_unsavedSource = pixmap;
    if (!isNoStore()) {
        m_sourceSave = PinSourceSave::start(image, path, this, [this](bool ok) { onSourceSaved(ok); });
    }
    m_picture = pixmap;
    windowData().setDouble(QString::fromLatin1(kImageDevicePixelRatio), ratio);
    view()->graphicScene()->setSourcePixmap(pixmap);
    m_item = new PinGraphicsPixmapItem(pixmap, QBrush(), 0);
    view()->graphicScene()->addItem(m_item);
    initPixmapPinData();
    refreshTransparentLayer();
    m_ocrTable = new PinWindowPixmapOcrTable(this);
    initIdleRecognition();
    if (gSet.pinDefalutTextSelectable)
        detectTextOnItsOwn();
}

PinWindowPixmap::PinWindowPixmap(PinDataItem &row)
{
    const int live = ++gLivePins;
    m_ocrTable = new PinWindowPixmapOcrTable(this);
    initIdleRecognition();
    initWithPinDataItem(row);
    if (windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 1 && !windowData().contains(QStringLiteral("TranslateJson")))
        windowData().setInt(QString::fromLatin1(kImageDisplayMode), 0);
    if (!loadError().isEmpty())
        return;
    refreshPixmap();
    if (m_picture.isNull()) {
        setLoadError(QStringLiteral("Can't load image ") + getSaveFilePath(QStringLiteral("webp")), loadErrorKeepsFiles());
        return;
    }
    qInfo() << "[PinWindowPixmap::PinWindowPixmap] Restored image pin" << "livePins:" << live
            << "imageSize:" << m_picture.size()
            << "imageBytes:" << std::max(1, (m_picture.depth() + 7) / 8) * m_picture.width() * m_picture.height();
    afterInitWithPinDataItem();
    initPixmapPinData();
    refreshTransparentLayer();
    restoreOcrResult();
    restoreTranslation();
    refreshTextLayer();
}

PinWindowPixmap::~PinWindowPixmap()
{
    delete m_processingMenu.data();
    delete m_transparentLayerMenu.data();
    delete m_recognitionMenu.data();
    delete m_translateMenu.data();
    if (m_translateDialog)
        m_translateDialog->clearSourcePin();
    clearOcrObject();
    m_textLayer.reset();
    if (m_item)
        m_item->setPicture(QPixmap());
    const QSize size = m_picture.size();
    const qint64 imageBytes = qint64(std::max(1, (m_picture.depth() + 7) / 8)) * size.width() * size.height();
    m_picture = QPixmap();
    const int live = --gLivePins;
    qInfo() << "[PinWindowPixmap::~PinWindowPixmap] Released image pin resources" << "livePins:" << live
            << "imageSize:" << size << "imageBytes:" << imageBytes;
    ScheduleMemoryPressureRelief(
        QStringLiteral("PinWindowPixmap destroyed livePins=%1 imageBytes=%2").arg(live).arg(imageBytes));
    saveData();
}

int PinWindowPixmap::livePins()
{
    return gLivePins;
}

void PinWindowPixmap::setConfirmForTests(Confirm confirm)
{
    confirmHook() = std::move(confirm);
}

PinWindowRouteEntry PinWindowPixmap::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("Image");
    entry.kindFlag = 1;
    entry.priority = 0.0;
    entry.fromQMimeData = [](const QMimeData *mime, bool *declined) -> PinWindow * {
        return fromQMimeData(mime, declined);
    };
    entry.readsInBackground = [](const QMimeData *mime, const PinWindowRoute::PinMade &made) {
        return startReadingFiles(mime, made);
    };
    entry.fromDataItem = [](PinDataItem &row) -> PinWindow * { return fromDataItem(row); };
    return entry;
}

bool PinWindowPixmap::startReadingFiles(const QMimeData *mime, const PinWindowRoute::PinMade &made)
{
    if (mime->hasFormat(QStringLiteral("Art::Text ClipFormat")) || mime->hasFormat(QString::fromLatin1(kPngMimeFormat))
        || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    if (urls.size() == 1) {
        if (!urls.first().isLocalFile())
            return false;
        const QString path = urls.first().toLocalFile();
        const QFileInfo info(path);
        // An empty or missing file leaves the picture the data may also hold.
        if (!info.exists() || info.size() <= 0 || !isImageFile(path))
            return false;
        readFileInBackground(path, mime, [made](std::shared_ptr<QMimeData> decoded) {
            if (decoded)
                PinWindowRoute::instance()->LoadPinWindowFromMimeDataThen(decoded.get(), made);
        });
        return true;
    }
    QList<QUrl> images;
    QList<QUrl> others;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        if (isImageFile(url.toLocalFile()))
            images.append(url);
        else
            others.append(url);
    }
    if (images.isEmpty())
        return false;
    // Declined, the files are still files.
    if (images.size() >= kManyImages
        && !confirmPin(tr("Performance Warning"),
                       tr("You are about to pin %1 images at once.\nThis may cause system lag.\nDo you "
                          "want to continue?")
                           .arg(images.size()),
                       QStringLiteral("ManyImagesContinue")))
        return false;
    // One pin per picture, then one for the other files, made in file order
    // and placed apart; the caller gets the first pin, as it would the one.
    const std::shared_ptr<PinFileBatch> batch = PinFileBatch::create(images.size() + (others.isEmpty() ? 0 : 1), made);
    for (int i = 0; i < images.size(); ++i) {
        QMimeData single;
        single.setUrls({images.at(i)});
        readFileInBackground(images.at(i).toLocalFile(), &single, [batch, i](std::shared_ptr<QMimeData> decoded) {
            if (!decoded) {
                batch->arrived(i, {});
                return;
            }
            batch->arrived(i, [decoded](const PinWindowRoute::PinMade &placed) {
                PinWindowRoute::instance()->LoadPinWindowFromMimeDataThen(decoded.get(), placed);
            });
        });
    }
    if (!others.isEmpty()) {
        batch->arrived(images.size(), [others](const PinWindowRoute::PinMade &placed) {
            QMimeData rest;
            rest.setUrls(others);
            PinWindowRoute::instance()->LoadPinWindowFromMimeDataThen(&rest, placed);
        });
    }
    return true;
}

void PinWindowPixmap::readFileInBackground(const QString &path, const QMimeData *mime,
                                           const std::function<void(std::shared_ptr<QMimeData>)> &decodedThen)
{
    // What the pin keeps of the data besides the file: its text and where it
    // came from.
    auto decoded = std::make_shared<QMimeData>();
    if (mime->hasText())
        decoded->setText(mime->text());
    if (mime->hasHtml())
        decoded->setHtml(mime->html());
    const QString metaFormat = QString::fromLatin1(kClipMetaDataMimeFormat);
    if (mime->hasFormat(metaFormat))
        decoded->setData(metaFormat, mime->data(metaFormat));
    const QString name = QFileInfo(path).fileName();
    const auto done = [decoded, name, decodedThen](QImage image, bool tooLarge) {
        if (image.isNull()) {
            decodedThen(nullptr);
            qWarning().noquote() << "[PinWindowPixmap::readFileInBackground]"
                                 << (tooLarge ? "picture over the cap:" : "unreadable picture:")
                                 << ZorLogSanitizer::SafeTextForLog(name);
            if (tooLarge) {
                showTooLarge(name);
                return;
            }
            ZorToastsMessage::Params params;
            params.type = ZorToastsMessage::Error;
            params.message = tr("%1 could not be read as a picture").arg(name);
            ZorToastsMessage::showMessage(params);
            return;
        }
        // A picture of 1.5 to 3 times the usual density shows at its size.
        if (image.devicePixelRatio() == 1 && image.dotsPerMeterX() > 0) {
            const double ratio = image.dotsPerMeterX() * 0.0254 / 72;
            if (ratio >= 1.5 && ratio <= 3)
                image.setDevicePixelRatio(ratio);
        }
        decoded->setImageData(image);
        decodedThen(decoded);
    };
    ZorDecodeImageFileCappedInBackground(path, kZorMaxDecodedPixels, QCoreApplication::instance(), done);
}

void PinWindowPixmap::showTooLarge(const QString &what)
{
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Error;
    params.message = tr("%1 is too large to pin: pictures up to %2 million pixels can be pinned")
                         .arg(what)
                         .arg(kZorMaxDecodedPixels / 1000000);
    ZorToastsMessage::showMessage(params);
}

PinWindowPixmap *PinWindowPixmap::fromQPixmap(const QPixmap &pixmap, const QPoint *capturePos)
{
    return new PinWindowPixmap(pixmap, capturePos);
}

PinWindowPixmap *PinWindowPixmap::fromDataItem(PinDataItem &row)
{
    return static_cast<PinWindowPixmap *>(restoredOrNull(new PinWindowPixmap(row), row));
}

PinWindowPixmap *PinWindowPixmap::fromQMimeData(const QMimeData *mime, bool *declined)
{
    if (mime->hasFormat(QStringLiteral("Art::Text ClipFormat")))
        return nullptr;
    QImage image;
    bool tooLarge = false;
    const QString pngFormat = QString::fromLatin1(kPngMimeFormat);
    if (mime->hasFormat(pngFormat)) {
        image = ZorDecodeImageCapped(mime->data(pngFormat), kZorMaxDecodedPixels, &tooLarge);
    } else if (mime->hasUrls()) {
        // Picture files are read in the background (startReadingFiles); other
        // local files are no image pin. A single empty or missing file leaves
        // the picture the data may also hold.
        const QList<QUrl> urls = mime->urls();
        const bool anyLocal = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
        if (urls.size() == 1 && anyLocal) {
            const QFileInfo info(urls.first().toLocalFile());
            if (info.exists() && info.size() > 0)
                return nullptr;
            qWarning() << "[PinWindowPixmap::fromQMimeData] local file invalid or empty, trying imageData fallback"
                       << "exists:" << info.exists() << "size:" << info.size();
        } else if (anyLocal) {
            return nullptr;
        }
    }
    if (image.isNull() && !tooLarge)
        image = MimeDataImageHelper::ExtractImageFromMimeData(mime, &tooLarge);
    if (tooLarge)
        showTooLarge(tr("The picture"));
    if (image.isNull())
        return nullptr;
    if ((image.width() < kSmallSide || image.height() < kSmallSide)
        && !confirmPin(tr("Size Warning"),
                       tr("Width or height is less than 24 pixels.\nSome subsequent operations may have "
                          "errors.\nDo you want to continue pinning?"),
                       QStringLiteral("SmallImageContinue"))) {
        if (declined)
            *declined = true;
        return nullptr;
    }

    const ClipMetaData meta = GetClipMetaDataToMimeData(mime);
    QPixmap pixmap = QPixmap::fromImage(image);
    const double strength = meta.borderParams.value(QStringLiteral("strength")).toDouble(0.0);
    if (meta.devicePixelRatio > 1)
        pixmap.setDevicePixelRatio(meta.devicePixelRatio);
    PinWindowPixmap *pin = nullptr;
    if (!meta.hasPastePos()) {
        pin = new PinWindowPixmap(pixmap, nullptr);
    } else {
        const int shift = roundAway(strength);
        const QPoint capture = meta.pastePos - QPoint(shift, shift);
        pin = new PinWindowPixmap(pixmap, &capture);
    }
    // A picture pinned where it was copied stands on its source's device
    // pixels (a border around it is not of the source).
    if (meta.hasPasteDevicePos() && strength == 0 && gSet.pinPosition == 0) {
        const QRectF exact = zorExactLogicalFromDevice(QRect(meta.pasteDevicePos, image.size()));
        const QSizeF logical = QSizeF(image.size()) / pixmap.devicePixelRatio();
        if (std::fabs(exact.width() - logical.width()) < 1e-3 && std::fabs(exact.height() - logical.height()) < 1e-3)
            pin->placeOnDevicePixels(exact);
    }
    if (meta.borderRadius > 0)
        pin->setBorderRadius(strength + meta.borderRadius);
    if (!meta.processName.isEmpty())
        pin->m_pixmapData->setValue(QStringLiteral("ProcessName"), meta.processName);
    if (!meta.winTitle.isEmpty())
        pin->m_pixmapData->setValue(QStringLiteral("WinTitle"), meta.winTitle);
    if (!meta.borderParams.isEmpty())
        pin->windowData().setJsonObject(QString::fromLatin1(kImageBorderParams), meta.borderParams);
    pin->setMimeHtml(mime->hasHtml() ? mime->html() : QString());
    pin->setMimeText(mime->hasText() ? mime->text() : QString());
    return pin;
}

void PinWindowPixmap::initPixmapPinData()
{
    if (m_pixmapData)
        return;
    // The checkerboard's colours follow the theme.
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &PinWindowPixmap::refreshTransparentLayer,
            Qt::UniqueConnection);
    m_pixmapData = std::make_unique<PixmapPinData>(dataItem().ID());
    m_pixmapData->setValue(QStringLiteral("Width"), m_picture.width());
    m_pixmapData->setValue(QStringLiteral("Height"), m_picture.height());
}

bool PinWindowPixmap::isSourceSaved() const
{
    return !m_sourceSave || m_sourceSave->isFinished();
}

void PinWindowPixmap::onSourceSaved(bool ok)
{
    if (ok) {
        m_unsavedSource = QPixmap();
        return;
    }
    // The pin keeps working from the picture in memory; the pin store
    // writes the picture once the folder takes it, or keeps it for the next
    // start, and tells the user why it waits.
    const QByteArray bytes = m_sourceSave ? m_sourceSave->unsavedBytes() : QByteArray();
    if (!bytes.isEmpty()) {
        PinDataQuery::keepFile(m_sourceSave->path(), bytes);
        return;
    }
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Error;
    params.message = tr("The pinned picture could not be saved; it will not come back after a restart");
    ZorToastsMessage::showMessage(params);
}

QStringList PinWindowPixmap::sourceFilePaths(const QList<PinDataItem> &rows)
{
    // As loadSourcePixmap() picks them: the PNG file, else the WebP one.
    QStringList paths;
    for (const PinDataItem &row : rows) {
        if (row.type() != QLatin1String("Image") || row.saveBasename().isEmpty())
            continue;
        const QString png = savedFilePath(row.saveBasename(), QStringLiteral("png"));
        paths.append(QFileInfo::exists(png) ? png : savedFilePath(row.saveBasename(), QStringLiteral("webp")));
    }
    return paths;
}

QPixmap PinWindowPixmap::loadSourcePixmap()
{
    // Until its file is written the source is the picture in memory.
    if (!m_unsavedSource.isNull())
        return m_unsavedSource;
    QString path = getSaveFilePath(QStringLiteral("png"));
    if (!QFileInfo::exists(path))
        path = getSaveFilePath(QStringLiteral("webp"));
    if (!QFileInfo::exists(path)) {
        setLoadError(QStringLiteral("image file %1 not exists").arg(path));
        return QPixmap();
    }
    if (!QFile(path).open(QIODevice::ReadOnly)) {
        setFileLoadError(QStringLiteral("image file %1 cannot be read").arg(path), path);
        return QPixmap();
    }
    // Straight from the reader: QPixmap's own loader goes through the
    // pixmap cache, which costs several times the decoding of a large file.
    QImage image = PinPicturePrefetch::read(path);
    if (image.isNull()) {
        setFileLoadError(QStringLiteral("image file %1 does not decode").arg(path), path);
        return QPixmap();
    }
    image.setDevicePixelRatio(windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0));
    return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

void PinWindowPixmap::refreshPixmap()
{
    const QString modeKey = QString::fromLatin1(kImageDisplayMode);
    const bool translated = windowData().contains(modeKey) && windowData().getInt(modeKey) == 1 && getTranslateState() == 2;
    const QPixmap picture = translated ? loadTranslatePixmap() : loadSourcePixmap();
    if (picture.isNull()) {
        const QString text = QStringLiteral("Can't load image ") + getSaveFilePath(QStringLiteral("png"));
        qCritical().noquote() << text;
        setLoadError(text, loadErrorKeepsFiles());
        return;
    }
    m_picture = picture;
    if (windowData().contains(QString::fromLatin1(kColorMatrix))) {
        QImage image = picture.toImage();
        ImageColorTransform(image, windowData().getColorMatrix(QString::fromLatin1(kColorMatrix)));
        m_picture = QPixmap::fromImage(image);
    }
    view()->graphicScene()->setSourcePixmap(m_picture);
    if (m_item) {
        m_item->setPicture(m_picture);
    } else {
        m_item = new PinGraphicsPixmapItem(m_picture, QBrush(),
                                           windowData().getDouble(QString::fromLatin1(kWinBorderRadius), 0.0));
        view()->graphicScene()->addItem(m_item);
    }
    refreshTextLayer();
}

void PinWindowPixmap::saveData()
{
    PinWindow::saveData();
    if (m_pixmapData && !isNoStore())
        m_pixmapData->update(dataItem().ID());
}

void PinWindowPixmap::setBorderRadius(double radius)
{
    PinWindow::setBorderRadius(radius);
    if (m_item)
        m_item->setRadius(radius);
    refreshTransparentLayer();
}

void PinWindowPixmap::beforeDeleteFiles()
{
    if (m_sourceSave)
        m_sourceSave->cancel();
}

void PinWindowPixmap::rotateToLeft()
{
    setRotateAngle(-90);
}

void PinWindowPixmap::rotateToRight()
{
    setRotateAngle(90);
}

void PinWindowPixmap::horizontalFlip()
{
    setFlip(-1, 1);
}

void PinWindowPixmap::verticalFlip()
{
    setFlip(1, -1);
}

QBrush PinWindowPixmap::checkerboardBrush(double pixelRatio, bool dark)
{
    const int side = int(pixelRatio * double(kCheckerboardSide));
    if (dark)
        return genTransparentGridBrush(side, QColor(0x47, 0x47, 0x47), QColor(0x32, 0x32, 0x32));
    return genTransparentGridBrush(side, Qt::white, QColor(0xc0, 0xc0, 0xc0));
}

QBrush PinWindowPixmap::transparentLayerBrush() const
{
    if (windowData().contains(QString::fromLatin1(kWinBorderRadius)))
        return QBrush();
    switch (windowData().getInt(QString::fromLatin1(kTransparentLayer), gSet.pinImageTransparentLayer)) {
    case 2:
        return checkerboardBrush(pixelRatio(), ZorStyleTheme::instance()->themeMode == ZorStyleTheme::Dark);
    case 1:
        return QBrush(QColor(0, 0, 0, 1));
    case 0:
        return QBrush();
    default:
        return m_item ? m_item->brush() : QBrush();
    }
}

void PinWindowPixmap::refreshTransparentLayer()
{
    if (!m_item || (m_item->radius() <= 0 && !m_item->picture().hasAlphaChannel()))
        return;
    m_item->setBrush(transparentLayerBrush());
}

void PinWindowPixmap::onPixelRatioAdopted()
{
    refreshTransparentLayer();
}

void PinWindowPixmap::combineColorMatrix(const ColorMatrix &matrix)
{
    const QString key = QString::fromLatin1(kColorMatrix);
    const ColorMatrix combined = windowData().contains(key) ? windowData().getColorMatrix(key) * matrix : matrix;
    if (!windowData().contains(key) || windowData().getColorMatrix(key) != combined)
        windowData().setColorMatrix(key, combined);
    refreshPixmap();
}

void PinWindowPixmap::resetColorMatrix()
{
    windowData().remove(QString::fromLatin1(kImageGrayscale));
    windowData().remove(QString::fromLatin1(kColorMatrix));
    refreshPixmap();
}

void PinWindowPixmap::imgProcessGrayscale()
{
    if (windowData().getBool(QString::fromLatin1(kImageGrayscale))) {
        resetColorMatrix();
        return;
    }
    combineColorMatrix(ColorMatrix::grayscale());
    windowData().setBool(QString::fromLatin1(kImageGrayscale), true);
}

void PinWindowPixmap::imgProcessReverseColor()
{
    combineColorMatrix(ColorMatrix::invert());
}

void PinWindowPixmap::imgProcessAddBrightness(double value)
{
    combineColorMatrix(ColorMatrix::brightness(float(value)));
}

void PinWindowPixmap::resetAllProcessing()
{
    resetTransform();
    setWindowOpacity(double(float(gSet.pinDefaultTransparency) / 100.0f), true);
    resetColorMatrix();
}

void PinWindowPixmap::addTypeSpMenu(QContextMenuEvent *, QMenu *menu)
{
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    auto insert = [menu, &first](QAction *action) { menu->insertAction(first, action); };
    auto subMenu = [this](const QString &title, QWidget *parent) {
        auto *sub = new KeyPassMenu(title, this, parent);
        ZorWidget::PrepareThemedMenu(sub, true);
        return sub;
    };
    if (!m_processingMenu) {
        m_processingMenu = subMenu(tr("Image Processing"), nullptr);
        auto add = [this](QMenu *target, const QString &text, int hint, std::function<void()> run) {
            QAction *action = target->addAction(text);
            addHotkeyTipsToAction(action, hint, QStringLiteral("Image"));
            connect(action, &QAction::triggered, this, std::move(run));
        };
        add(m_processingMenu, tr("Rotate to the Right"), 1, [this] { rotateToRight(); });
        add(m_processingMenu, tr("Rotate to the left"), 0, [this] { rotateToLeft(); });
        add(m_processingMenu, tr("Horizontal Flip"), 2, [this] { horizontalFlip(); });
        add(m_processingMenu, tr("Vertical Flip"), 3, [this] { verticalFlip(); });
        add(m_processingMenu, tr("Grayscale"), 4, [this] { imgProcessGrayscale(); });
        add(m_processingMenu, tr("Reverse Color"), 5, [this] { imgProcessReverseColor(); });
        QMenu *opacity = subMenu(tr("Opacity"), m_processingMenu);
        add(opacity, tr("Increased by %1%").arg(10), 10, [this] { addOpacity(0.1); });
        add(opacity, tr("Reduced by %1%").arg(10), 11, [this] { addOpacity(-0.1); });
        m_processingMenu->addMenu(opacity);
        QMenu *brightness = subMenu(tr("Adjust Brightness"), m_processingMenu);
        add(brightness, tr("Increased by %1%").arg(10), 6, [this] { combineColorMatrix(ColorMatrix::brightness(0.1f)); });
        add(brightness, tr("Reduced by %1%").arg(10), 7, [this] { combineColorMatrix(ColorMatrix::brightness(-0.1f)); });
        m_processingMenu->addMenu(brightness);
        add(m_processingMenu, tr("Reset All Processing"), 8, [this] { resetAllProcessing(); });
    }
    // The recognition entries follow the recognition state, so they are
    // built again for every menu.
    delete m_recognitionMenu.data();
    m_recognitionMenu = subMenu(tr("Recognition"), nullptr);
    const int state = getOcrState();
    const bool showsPicture = windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 0;
    if (state == 2) {
        m_recognitionMenu->addAction(actionOcrSelectAll());
    } else if (state == 3) {
        m_recognitionMenu->addAction(tr("No text detected"))->setEnabled(false);
    } else {
        m_recognitionMenu->addAction(actionOcr());
    }
    QMenu *languages = subMenu(tr("Recognition Language"), m_recognitionMenu);
    auto *languageMenu = new OcrLanguageMenu(m_ocrResult.lang, languages, this);
    languageMenu->setParent(languages);
    connect(languageMenu, &OcrLanguageMenu::sigLanguageChanged, this, [this](const ZorOcr::OcrLanguageInfo &info) {
        detectText(info);
        showTips(tr("Detecting..."));
    });
    m_recognitionMenu->addMenu(languages);
    m_ocrTable->addMenuAction(m_recognitionMenu);
    QAction *formula = m_recognitionMenu->addAction(tr("Formula Recognition"));
    addHotkeyTipsToAction(formula, kLatexRecognitionShortcut, QString());
    connect(formula, &QAction::triggered, this, &PinWindowPixmap::latexRecongnition);
    QAction *qrcode = m_recognitionMenu->addAction(tr("QR Code Recognition"));
    addHotkeyTipsToAction(qrcode, 13, QStringLiteral("Image"));
    connect(qrcode, &QAction::triggered, this, &PinWindowPixmap::qrcodeRecognition);
    QAction *separator = new QAction(menu);
    separator->setSeparator(true);
    if (isDisplayRoiMode()) {
        auto *cut = new QAction(tr("Cut out"), menu);
        connect(cut, &QAction::triggered, this, &PinWindowPixmap::cutOut);
        insert(cut);
    }
    if (state == 2) {
        if (m_hideOcrLayerReasons.isEmpty() && m_textLayer && m_textLayer->hasSelectedText())
            rightMenuAddAction(menu, actionOcrCopy(), first);
        rightMenuAddAction(menu, actionOcrSelectable(), first);
    }
    if (showsPicture)
        insert(m_recognitionMenu->menuAction());
    addTranslateMenu(menu, first);
    insert(m_processingMenu->menuAction());
    if (!hasAlphaLayer() || windowData().contains(QString::fromLatin1(kWinBorderRadius))) {
        insert(separator);
        return;
    }
    if (!m_transparentLayerMenu) {
        m_transparentLayerMenu = subMenu(tr("Transparent Layer"), nullptr);
        auto *group = new QActionGroup(m_transparentLayerMenu);
        const int current = windowData().getInt(QString::fromLatin1(kTransparentLayer), gSet.pinImageTransparentLayer);
        const QStringList texts{tr("Ignore Mouse"), tr("Accepting Mouse"), tr("Checkerboard Image")};
        for (int value = 0; value < texts.size(); ++value) {
            QAction *action = m_transparentLayerMenu->addAction(texts[value]);
            action->setCheckable(true);
            action->setChecked(value == current);
            action->setProperty("TransparentLayer", value);
            group->addAction(action);
        }
        connect(group, &QActionGroup::triggered, this, [this](QAction *action) {
            const int value = action->property("TransparentLayer").toInt();
            const QString key = QString::fromLatin1(kTransparentLayer);
            if (windowData().contains(key) && windowData().getInt(key) == value)
                return;
            windowData().setInt(key, value);
            refreshTransparentLayer();
        });
    }
    insert(m_transparentLayerMenu->menuAction());
    insert(separator);
}

void PinWindowPixmap::cutOut()
{
    PinWindowRoute *route = PinWindowRoute::instance();
    if (!isDisplayRoiMode() || !route)
        return;
    QMimeData mime;
    mime.setImageData(getExportPixmap(false).toImage());
    ClipMetaData meta;
    meta.pastePos = getContentRect().topLeft();
    SetClipMetaDataToMimeData(&mime, &meta);
    if (!route->LoadPinWindowFromMimeData(&mime))
        return;
    QTimer::singleShot(0, this, [this] { actionDestory()->trigger(); });
}

QImage PinWindowPixmap::sourceImageForRecognition()
{
    QPixmap source = loadSourcePixmap();
    // Its file gone or unreadable: the picture the pin shows is read.
    if (source.isNull()) {
        qWarning("[PinWindowPixmap::sourcePixmapForRecognition] Failed to load source image, fallback to current pixmap");
        source = m_picture;
    }
    QImage image = source.toImage();
    image.setDevicePixelRatio(source.devicePixelRatio());
    return image;
}

void PinWindowPixmap::qrcodeRecognition()
{
    // Without the reader the user is told why, not that no code was found.
    if (!QRCodeReaderLoaded())
        return;
    const QImage picture = sourceImageForRecognition();
    if (DecodeQRCode(picture).isEmpty()) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::Warning;
        params.message = tr("No QR code content detected");
        params.duration = 2000;
        ZorToastsMessage::showMessage(params, this);
        return;
    }
    QRCodeRecDialog dialog(this);
    dialog.recognize(picture);
    dialog.exec();
}

void PinWindowPixmap::latexRecongnition()
{
    if (!ZorFormulaRecLoaded())
        return;
    auto *dialog = new ZorFormulaRecDialog(ZorFormulaRecDialog::Params(), nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // By name: the formula library loads with the first recognition.
    connect(dialog, SIGNAL(sigCloseSourcePinRequested()), this, SLOT(closePinNoConfirm()));
    dialog->recognize(sourceImageForRecognition());
    showAbovePin(dialog);
}

void PinWindowPixmap::ocrTable()
{
    m_ocrTable->ocrTable();
}
