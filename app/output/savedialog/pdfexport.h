#pragma once

// Saving as PDF: the page options block of the save dialog, the page
// arithmetic (layout, strips of a tall image, placement on pages), the
// writer, the size estimate and the background refresh of the preview.

#include "latestrequest.h"

#include <QImage>
#include <QMarginsF>
#include <QMetaType>
#include <QPageLayout>
#include <QRectF>
#include <QThread>
#include <QVector>
#include <QWidget>

class QButtonGroup;
class QIODevice;
class QPushButton;

class ZorPdfSettings : public QWidget
{
    Q_OBJECT
public:
    enum PageSize { PageA4 = 0, PageA3 = 1, PageOriginal = 2 };
    enum Orientation { Landscape = 0, Portrait = 1 };
    enum MarginPreset { MarginNone = 0, MarginNormal = 1, MarginNarrow = 2, MarginModerate = 3, MarginWide = 4 };
    enum PageMode { SinglePage = 0, MultiPage = 1 };

    explicit ZorPdfSettings(QWidget *parent = nullptr);

    PageSize pageSize() const;
    Orientation orientation() const;
    MarginPreset marginPreset() const;
    PageMode pageMode() const;
    void setPageSize(PageSize size);
    void setOrientation(Orientation orientation);
    void setMarginPreset(MarginPreset preset);
    void setPageMode(PageMode mode);

    void setPaginationVisible(bool visible);
    bool isPaginationVisible() const;
    static QMarginsF getMarginsForPreset(MarginPreset preset);
    QPageLayout getPageLayout(const QSize &imageSize, double dpiX, double dpiY) const;

Q_SIGNALS:
    void pageSizeChanged(ZorPdfSettings::PageSize size);
    void orientationChanged(ZorPdfSettings::Orientation orientation);
    void marginPresetChanged(ZorPdfSettings::MarginPreset preset);
    void pageModeChanged(ZorPdfSettings::PageMode mode);

private:
    QButtonGroup *addOptionBlock(const QString &name, const QString &caption, const QStringList &options,
                                 int columns, QWidget **block);
    void updateDependentOptionStates(PageSize size);
    void updateOptionBlockVisibility(PageSize size);
    static void checkButton(QButtonGroup *group, int id);

    QButtonGroup *m_sizeGroup = nullptr;
    QButtonGroup *m_orientationGroup = nullptr;
    QButtonGroup *m_marginGroup = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    QWidget *m_orientationBlock = nullptr;
    QWidget *m_marginBlock = nullptr;
    QWidget *m_modeBlock = nullptr;
    bool m_paginationVisible = false;
};

// The image alone, or with paginate its consecutive strips as tall as the
// printable area's shape allows (views of the image, not copies).
QVector<QImage> SplitImageForPdfPages(const QImage &image, const QPageLayout &pageLayout, bool paginate);
// Where each strip is drawn on its page, in pixels at resolution: one common
// scale filling the printable area; one strip centred, several from the top.
QVector<QRectF> PdfStripPlacements(const QPageLayout &pageLayout, const QVector<QImage> &strips, int resolution);
// Full white page images at resolution with the strips placed.
QVector<QImage> RenderPdfPageImages(const QPageLayout &pageLayout, const QVector<QImage> &strips, int resolution);
// The document at 300 dpi, one page per strip, drawn page by page.
bool WritePdfDocument(QIODevice *device, const QPageLayout &pageLayout, const QVector<QImage> &strips,
                      QString *error);
// The byte size WritePdfDocument produces, -1 on failure.
qint64 EstimatePdfDocumentSize(const QPageLayout &pageLayout, const QVector<QImage> &strips, QString *error);

// Preview pages are drawn at this resolution: enough for the screen, a
// quarter of the memory of print resolution.
constexpr int kPdfPreviewDpi = 150;

struct ZorPdfRefreshTask
{
    int generation = 0;
    QImage image;
    QPageLayout pageLayout;
    bool paginate = false;
};

struct ZorPdfRefreshResult
{
    QVector<QImage> pages;
    qint64 estimatedSize = -1;
    QString errorMessage;
};
Q_DECLARE_METATYPE(ZorPdfRefreshResult)

ZorPdfRefreshResult RunZorPdfRefreshTask(const ZorPdfRefreshTask &task);

class ZorPdfRefreshWorker : public QThread
{
    Q_OBJECT
public:
    explicit ZorPdfRefreshWorker(QObject *parent = nullptr);
    ~ZorPdfRefreshWorker() override;
    void requestRefresh(const ZorPdfRefreshTask &task);
    void stop();

Q_SIGNALS:
    void refreshFinished(int generation, const ZorPdfRefreshResult &result);

protected:
    void run() override;

private:
    ZorLatestRequest<ZorPdfRefreshTask> m_requests;
};
