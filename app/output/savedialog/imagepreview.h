#pragma once

// The left side of the save dialog: a zoomable view of the source image, of
// the image as the chosen settings encode it, or of the PDF pages stacked
// top to bottom; a busy badge while work runs; the switch between source and
// encoded; and the zoom and resolution read-out.

#include "zorimageview.h"

#include <QGraphicsItem>
#include <QImage>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QGraphicsItemGroup;
class QGraphicsPixmapItem;
class QLabel;
class ZorToggleButton;

// Draws one image at its logical size (pixels over pixel ratio).
class ZorImagePreviewImageItem : public QGraphicsItem
{
public:
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QImage m_image;
};

class ZorImagePreviewSourceImageItem : public ZorImagePreviewImageItem
{
};

class ZorImagePreviewEncodeImageItem : public ZorImagePreviewImageItem
{
};

// The spinning badge; it keeps its size whatever the view's zoom.
class ZorImagePreviewEncodeLoading : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)
public:
    explicit ZorImagePreviewEncodeLoading(double scale, QGraphicsItem *parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer.isActive(); }
    int angle() const { return m_angle; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public Q_SLOTS:
    void onAnimationUpdate();

private:
    double m_scale = 1.0;
    int m_angle = 0;
    QTimer m_timer;
};

class ZorImagePreview : public ZorImageView
{
    Q_OBJECT
public:
    enum PreviewMode { SourcePreview = 0, EncodedPreview = 1 };
    Q_ENUM(PreviewMode)

    explicit ZorImagePreview(QWidget *parent = nullptr);

    static bool isImageTransparent(const QImage &image);
    void setSourceImage(const QImage &image);
    void setEncodedImage(const QImage &image);
    void setPreviewMode(PreviewMode mode);
    PreviewMode previewMode() const { return m_mode; }
    void setPdfPreviewMode(bool enabled, const QVector<QImage> &pages = {});
    bool isPdfPreviewMode() const { return m_pdf; }
    int pdfPageCount() const { return m_pages.size(); }
    QVector<QGraphicsPixmapItem *> pdfPageItems() const { return m_pages; }
    void showEncodingAnimation();
    void hideEncodingAnimation();
    bool isEncodingAnimationVisible() const;
    void updateVisibleItems();
    void updateLoadingItemGeometry();
    // Follows the dialog to a screen of another pixel ratio.
    void applyPixelRatio(double ratio);

    ZorImagePreviewSourceImageItem *sourceItem() const { return m_sourceItem; }
    ZorImagePreviewEncodeImageItem *encodedItem() const { return m_encodedItem; }
    ZorImagePreviewEncodeLoading *loadingItem() const { return m_loadingItem; }

protected:
    QGraphicsItem *currentViewItem() const override;
    double minimumScaleForCurrentItem() const override;
    void onViewTransformChanged() override;
    void onViewportGeometryChanged() override;

private:
    void initScene();
    void constrainCurrentItemToViewport();
    QPointF viewportCentreInScene() const;

    ZorImagePreviewSourceImageItem *m_sourceItem = nullptr;
    ZorImagePreviewEncodeImageItem *m_encodedItem = nullptr;
    ZorImagePreviewEncodeLoading *m_loadingItem = nullptr;
    QGraphicsItemGroup *m_pageGroup = nullptr;
    QVector<QGraphicsPixmapItem *> m_pages;
    PreviewMode m_mode = SourcePreview;
    bool m_pdf = false;
    bool m_constraining = false;
    bool m_hasAcceptedCentre = false;
    QPointF m_acceptedCentre;
    QSize m_lastEncodedSize;
};

class ZorImagePreviewMode : public QWidget
{
    Q_OBJECT
public:
    using PreviewMode = ZorImagePreview::PreviewMode;

    explicit ZorImagePreviewMode(QWidget *parent = nullptr);
    void setPreviewMode(PreviewMode mode);
    PreviewMode previewMode() const;

Q_SIGNALS:
    void previewModeChanged(ZorImagePreview::PreviewMode mode);

private Q_SLOTS:
    void onModeChanged(int index);

private:
    ZorToggleButton *m_toggle = nullptr;
};

class ZorSaveImageStatusBar : public QWidget
{
    Q_OBJECT
public:
    using PreviewMode = ZorImagePreview::PreviewMode;

    explicit ZorSaveImageStatusBar(QWidget *parent = nullptr);
    void setPreviewMode(PreviewMode mode);
    void setZoomLevel(int percent);
    void setOriginalResolution(const QSize &size);
    void setOutputResolution(const QSize &size);
    QString zoomText() const;
    QString resolutionText() const;

private:
    void updateDisplayText();

    QLabel *m_zoomLabel = nullptr;
    QLabel *m_resolutionLabel = nullptr;
    PreviewMode m_mode = ZorImagePreview::SourcePreview;
    int m_zoom = 100;
    QSize m_original{-1, -1};
    QSize m_output{-1, -1};
};
