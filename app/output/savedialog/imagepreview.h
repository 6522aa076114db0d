#pragma once

// The left side of the save dialog: the image (source or as encoded) or the
// PDF pages fitted into the view, a busy mark while work runs, the switch
// between source and encoded, and the zoom and resolution read-out.

#include <QImage>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QLabel;
class ZorToggleButton;

enum class ZorPreviewKind { SourcePreview = 0, EncodedPreview = 1 };

class ZorImagePreview : public QWidget
{
    Q_OBJECT
public:
    explicit ZorImagePreview(QWidget *parent = nullptr);

    static bool isImageTransparent(const QImage &image);
    void setSourceImage(const QImage &image);
    void setEncodedImage(const QImage &image);
    void setPreviewMode(ZorPreviewKind kind);
    void setPdfPreviewMode(bool on, const QVector<QImage> &pages = {});
    bool isPdfPreviewMode() const { return m_pdf; }
    int pdfPageCount() const { return m_pages.size(); }
    void showEncodingAnimation();
    void hideEncodingAnimation();
    bool isEncodingAnimationVisible() const { return m_busy; }
    void setFitTopReserve(int pixels);
    int zoomPercent() const;

Q_SIGNALS:
    void zoomLevelChanged(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage shownImage() const;
    void notifyZoom();

    QImage m_source;
    QImage m_encoded;
    QVector<QImage> m_pages;
    ZorPreviewKind m_kind = ZorPreviewKind::SourcePreview;
    bool m_pdf = false;
    bool m_busy = false;
    int m_topReserve = 0;
    int m_busyPhase = 0;
    int m_lastZoom = -1;
    QTimer m_busyTimer;
};

class ZorImagePreviewMode : public QWidget
{
    Q_OBJECT
public:
    explicit ZorImagePreviewMode(QWidget *parent = nullptr);
    int mode() const;
    void setMode(int mode);

Q_SIGNALS:
    void previewModeChanged(int mode);

private:
    ZorToggleButton *m_toggle = nullptr;
};

class ZorSaveImageStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZorSaveImageStatusBar(QWidget *parent = nullptr);
    void setZoomLevel(int percent);
    void setOriginalResolution(const QSize &size);
    void setOutputResolution(const QSize &size);
    void setPreviewMode(ZorPreviewKind kind);
    QString text() const;

private:
    void refresh();

    QLabel *m_label = nullptr;
    int m_zoom = 100;
    QSize m_original;
    QSize m_output;
    ZorPreviewKind m_kind = ZorPreviewKind::SourcePreview;
};
