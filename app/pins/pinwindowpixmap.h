#pragma once

// The image pin: shows one picture, keeps the untouched source next to its
// meta file and rebuilds what it shows from that file. Its row in table
// PinImageItem holds the picture size and the captured window's title and
// process.

#include "pindatabase.h"
#include "pinwindow.h"
#include "pinwindowrouteentry.h"

#include <QBrush>
#include <QGraphicsItem>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>

class PinSourceSave;
class PinWindowPixmapOcrTable;
class QMimeData;

class PixmapPinData
{
public:
    // Reads the row of that id, or inserts it.
    explicit PixmapPinData(int id);
    void setValue(const QString &column, const QVariant &value) { m_data.setValue(column, value); }
    QVariant value(const QString &column) const { return m_data.value(column); }
    // Writes pending changes; failed writes stay pending.
    void update();

private:
    int m_id;
    DataItem m_data;
    bool m_inserted = false;
};

class PinGraphicsPixmapItem : public QGraphicsItem
{
public:
    PinGraphicsPixmapItem(const QPixmap &picture, const QBrush &brush, double radius);
    void setPicture(const QPixmap &picture);
    QPixmap picture() const { return m_picture; }
    void setRadius(double radius);
    void setBrush(const QBrush &brush);
    QBrush brush() const { return m_brush; }
    double radius() const { return m_radius; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPixmap m_picture;
    QBrush m_brush;
    double m_radius = 0.0;
};

class PinWindowPixmap : public PinWindow
{
    Q_OBJECT
public:
    static constexpr const char *kImageDevicePixelRatio = "ImageDevicePixelRatio";
    static constexpr const char *kImageDisplayMode = "ImageDisplayMode";
    static constexpr const char *kImageBorderParams = "ImageBorderParams";
    static constexpr const char *kColorMatrix = "ColorMatrix";
    // Set while "Grayscale" is applied: the next one resets the colours,
    // after a restart too.
    static constexpr const char *kImageGrayscale = "ImageGrayscale";
    static constexpr const char *kTransparentLayer = "TransparentLayer";
    static constexpr int kCheckerboardSide = 12;
    static constexpr int kSmallSide = 24;
    static constexpr int kManyImages = 16;

    PinWindowPixmap(const QPixmap &pixmap, const QPoint *capturePos);
    explicit PinWindowPixmap(PinDataItem &row);
    ~PinWindowPixmap() override;

    static PinWindowRouteEntry pinWindowRouteEntry();
    static PinWindowPixmap *fromQPixmap(const QPixmap &pixmap, const QPoint *capturePos);
    static PinWindowPixmap *fromDataItem(PinDataItem &row);
    static PinWindowPixmap *fromQMimeData(const QMimeData *mime);
    // The question before pinning many or tiny images; true to go on. Tests
    // answer it.
    using Confirm = std::function<bool(const QString &title, const QString &message, const QString &rememberKey)>;
    static void setConfirmForTests(Confirm confirm);
    static int livePins();

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("Image"); }
    void saveData() override;
    void setBorderRadius(double radius) override;
    QPixmap loadSourcePixmap();
    QPixmap displayedPixmap() const { return m_picture; }
    void refreshPixmap();
    PixmapPinData *pixmapPinData() const { return m_pixmapData.get(); }
    bool isSourceSaved() const;
    // The source picture with its device pixel ratio, as QR and table
    // recognition read it.
    QImage sourceImageForRecognition();
    PinWindowPixmapOcrTable *ocrTableAddOn() const { return m_ocrTable; }

    // Squares of 12 logical pixels in the theme's two greys.
    static QBrush checkerboardBrush(double pixelRatio, bool dark);
    // The brush under the picture's transparent parts.
    QBrush transparentLayerBrush() const;
    void refreshTransparentLayer();
    bool hasAlphaLayer() const { return m_picture.hasAlphaChannel(); }

public Q_SLOTS:
    void combineColorMatrix(const ColorMatrix &matrix);
    void resetColorMatrix();
    void imgProcessGrayscale();
    void imgProcessReverseColor();
    void imgProcessAddBrightness(double value);
    void resetAllProcessing();
    void rotateToLeft();
    void rotateToRight();
    void horizontalFlip();
    void verticalFlip();
    void qrcodeRecognition();
    void ocrTable();
    // A thumbnail becomes a pin of what it shows, in its place.
    void cutOut();

protected:
    void beforeDeleteFiles() override;
    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;

private:
    void initPixmapPinData();
    void onSourceSaved(bool ok);

    QPixmap m_picture;
    PinGraphicsPixmapItem *m_item = nullptr;
    std::unique_ptr<PixmapPinData> m_pixmapData;
    std::shared_ptr<PinSourceSave> m_sourceSave;
    // The picture as pinned, kept until its source file is written.
    QPixmap m_unsavedSource;
    QPointer<QMenu> m_processingMenu;
    QPointer<QMenu> m_transparentLayerMenu;
    QPointer<QMenu> m_recognitionMenu;
    PinWindowPixmapOcrTable *m_ocrTable = nullptr;
};
