#include "pdfexport.h"

#include "zorfileutils.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDevice>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPdfDpi = 300;

QString tq(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Keeps the source's pixels alive as long as a strip looks at them.
void releaseSource(void *info)
{
    delete static_cast<QImage *>(info);
}

QImage stripView(const QImage &image, int top, int height)
{
    auto *keep = new QImage(image);
    return QImage(keep->constScanLine(top), keep->width(), height, keep->bytesPerLine(), keep->format(),
                  releaseSource, keep);
}

// Discards what is written and counts it: a size estimate without holding
// the document.
class ZorCountingDevice : public QIODevice
{
public:
    ZorCountingDevice() { open(QIODevice::WriteOnly); }
    qint64 count() const { return m_count; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        m_count += length;
        return length;
    }

private:
    qint64 m_count = 0;
};

QString pdfFailure(QIODevice *device, const QString &stepMessage)
{
    if (auto *file = qobject_cast<QFileDevice *>(device)) {
        if (file->error() != QFileDevice::NoError && file->error() != QFileDevice::UnspecifiedError)
            return GetSaveFileErrorMessage(file->error(), file->errorString());
    }
    QString text = stepMessage.trimmed();
    if (text.isEmpty())
        text = device->errorString().trimmed();
    if (text.isEmpty())
        text = tq("The PDF could not be generated. Please try again.");
    return text;
}

} // namespace

ZorPdfSettings::ZorPdfSettings(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pdfSettingsBlock"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QWidget *sizeBlock = nullptr;
    m_sizeGroup = addOptionBlock(QStringLiteral("pdfPageSize"), tr("Page Size"),
                                 {tr("A4 Paper"), tr("A3 Paper"), tr("Original Size")}, 0, &sizeBlock);
    m_orientationGroup = addOptionBlock(QStringLiteral("pdfOrientation"), tr("Orientation"),
                                        {tr("Landscape"), tr("Portrait")}, 0, &m_orientationBlock);
    m_marginGroup = addOptionBlock(QStringLiteral("pdfMargins"), tr("Margins"),
                                   {tr("None"), tr("Normal"), tr("Narrow"), tr("Moderate"), tr("Wide")}, 3,
                                   &m_marginBlock);
    m_modeGroup = addOptionBlock(QStringLiteral("pdfPageMode"), tr("Paging"), {tr("Single Page"), tr("Multi-Page")},
                                 0, &m_modeBlock);
    m_modeBlock->hide();
    connect(m_sizeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        updateDependentOptionStates(PageSize(id));
        emit pageSizeChanged(PageSize(id));
    });
    connect(m_orientationGroup, &QButtonGroup::idClicked, this,
            [this](int id) { emit orientationChanged(Orientation(id)); });
    connect(m_marginGroup, &QButtonGroup::idClicked, this,
            [this](int id) { emit marginPresetChanged(MarginPreset(id)); });
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int id) { emit pageModeChanged(PageMode(id)); });
    setPageSize(PageA4);
    setOrientation(Portrait);
    setMarginPreset(MarginNormal);
    setPageMode(SinglePage);
}

QButtonGroup *ZorPdfSettings::addOptionBlock(const QString &name, const QString &caption,
                                             const QStringList &options, int columns, QWidget **block)
{
    *block = new QWidget(this);
    (*block)->setObjectName(name + QStringLiteral("Block"));
    auto *blockLayout = new QVBoxLayout(*block);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(12);
    auto *label = new QLabel(caption, *block);
    label->setObjectName(name + QStringLiteral("Label"));
    blockLayout->addWidget(label);
    auto *toggle = new QWidget(*block);
    toggle->setObjectName(name + QStringLiteral("Toggle"));
    blockLayout->addWidget(toggle);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    QGridLayout *grid = nullptr;
    QHBoxLayout *row = nullptr;
    if (columns > 0) {
        grid = new QGridLayout(toggle);
        grid->setSpacing(8);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->setContentsMargins(0, 0, 0, 0);
    } else {
        row = new QHBoxLayout(toggle);
        row->setSpacing(8);
        row->setContentsMargins(0, 0, 0, 0);
    }
    for (int i = 0; i < options.size(); ++i) {
        auto *button = new QPushButton(options.at(i), toggle);
        button->setCheckable(true);
        button->setProperty("NoWindowDrag", true);
        group->addButton(button, i);
        if (grid)
            grid->addWidget(button, i / columns, i % columns);
        else
            row->addWidget(button);
    }
    if (row)
        row->addStretch();
    layout()->addWidget(*block);
    return group;
}

void ZorPdfSettings::checkButton(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

ZorPdfSettings::PageSize ZorPdfSettings::pageSize() const
{
    return m_sizeGroup->checkedId() < 0 ? PageA4 : PageSize(m_sizeGroup->checkedId());
}

ZorPdfSettings::Orientation ZorPdfSettings::orientation() const
{
    return m_orientationGroup->checkedId() < 0 ? Portrait : Orientation(m_orientationGroup->checkedId());
}

ZorPdfSettings::MarginPreset ZorPdfSettings::marginPreset() const
{
    return m_marginGroup->checkedId() < 0 ? MarginNormal : MarginPreset(m_marginGroup->checkedId());
}

ZorPdfSettings::PageMode ZorPdfSettings::pageMode() const
{
    return m_modeGroup->checkedId() < 0 ? SinglePage : PageMode(m_modeGroup->checkedId());
}

void ZorPdfSettings::setPageSize(PageSize size)
{
    checkButton(m_sizeGroup, size);
    updateDependentOptionStates(size);
}

void ZorPdfSettings::setOrientation(Orientation orientation)
{
    checkButton(m_orientationGroup, orientation);
}

void ZorPdfSettings::setMarginPreset(MarginPreset preset)
{
    checkButton(m_marginGroup, preset);
}

void ZorPdfSettings::setPageMode(PageMode mode)
{
    checkButton(m_modeGroup, mode);
}

void ZorPdfSettings::updateDependentOptionStates(PageSize size)
{
    const bool original = size == PageOriginal;
    if (original) {
        checkButton(m_orientationGroup, Portrait);
        checkButton(m_marginGroup, MarginNone);
        checkButton(m_modeGroup, SinglePage);
    }
    for (QButtonGroup *group : {m_orientationGroup, m_marginGroup, m_modeGroup})
        for (QAbstractButton *button : group->buttons())
            button->setEnabled(!original);
    updateOptionBlockVisibility(size);
}

void ZorPdfSettings::updateOptionBlockVisibility(PageSize size)
{
    const bool original = size == PageOriginal;
    m_orientationBlock->setVisible(!original);
    m_marginBlock->setVisible(!original);
    m_modeBlock->setVisible(!original && m_paginationVisible);
}

void ZorPdfSettings::setPaginationVisible(bool visible)
{
    m_paginationVisible = visible;
    updateOptionBlockVisibility(pageSize());
}

bool ZorPdfSettings::isPaginationVisible() const
{
    return m_modeBlock->isVisibleTo(this);
}

QMarginsF ZorPdfSettings::getMarginsForPreset(MarginPreset preset)
{
    switch (preset) {
    case MarginNone:
        return QMarginsF();
    case MarginNormal:
        return QMarginsF(31.8, 25.4, 31.8, 25.4);
    case MarginNarrow:
        return QMarginsF(12.7, 12.7, 12.7, 12.7);
    case MarginModerate:
        return QMarginsF(19.1, 25.4, 19.1, 25.4);
    case MarginWide:
        return QMarginsF(50.8, 25.4, 50.8, 25.4);
    }
    return QMarginsF();
}

QPageLayout ZorPdfSettings::getPageLayout(const QSize &imageSize, double dpiX, double dpiY) const
{
    QPageSize page(QPageSize::A4);
    if (pageSize() == PageA3) {
        page = QPageSize(QPageSize::A3);
    } else if (pageSize() == PageOriginal && imageSize.width() >= 1 && imageSize.height() >= 1 && dpiX > 0
               && dpiY > 0) {
        page = QPageSize(QSizeF(imageSize.width() / dpiX * 25.4, imageSize.height() / dpiY * 25.4),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    }
    const QPageLayout::Orientation turn =
        orientation() == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(page, turn, QMarginsF(), QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(getMarginsForPreset(marginPreset()));
    return layout;
}

QVector<QImage> SplitImageForPdfPages(const QImage &image, const QPageLayout &pageLayout, bool paginate)
{
    if (image.isNull())
        return {};
    if (!paginate)
        return {image};
    const QRect printable = pageLayout.paintRectPixels(kPdfDpi);
    const double aspect = printable.height() < 1 ? 0.0 : double(printable.width()) / printable.height();
    const int stripHeight = aspect > 0 ? std::max(1, int(std::lround(image.width() / aspect))) : image.height();
    if (stripHeight >= image.height())
        return {image};
    QVector<QImage> strips;
    for (int top = 0; top < image.height(); top += stripHeight)
        strips << stripView(image, top, std::min(stripHeight, image.height() - top));
    return strips;
}

QVector<QRectF> PdfStripPlacements(const QPageLayout &pageLayout, const QVector<QImage> &strips, int resolution)
{
    const QRect paint = pageLayout.paintRectPixels(resolution);
    QVector<QRectF> placements;
    if (strips.isEmpty() || paint.width() < 1 || paint.height() < 1)
        return placements;
    int widest = 0;
    int tallest = 0;
    for (const QImage &strip : strips) {
        widest = std::max(widest, strip.width());
        tallest = std::max(tallest, strip.height());
    }
    const double scale =
        widest > 0 && tallest > 0 ? std::min(double(paint.width()) / widest, double(paint.height()) / tallest) : 1.0;
    for (const QImage &strip : strips) {
        const double width = strip.width() * scale;
        const double height = strip.height() * scale;
        const double x = paint.left() + (paint.width() - width) / 2;
        const double y = strips.size() == 1 ? paint.top() + (paint.height() - height) / 2 : paint.top();
        placements << QRectF(x, y, width, height);
    }
    return placements;
}

QVector<QImage> RenderPdfPageImages(const QPageLayout &pageLayout, const QVector<QImage> &strips, int resolution)
{
    const QRect full = pageLayout.fullRectPixels(resolution);
    const QVector<QRectF> placements = PdfStripPlacements(pageLayout, strips, resolution);
    if (placements.isEmpty() || full.width() <= 0 || full.height() <= 0)
        return strips;
    QVector<QImage> pages;
    for (int i = 0; i < strips.size(); ++i) {
        QImage page(full.size(), QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        if (!strips.at(i).isNull()) {
            QPainter painter(&page);
            painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
            painter.drawImage(placements.at(i), strips.at(i));
        }
        pages << page;
    }
    return pages;
}

bool WritePdfDocument(QIODevice *device, const QPageLayout &pageLayout, const QVector<QImage> &strips,
                      QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!device)
        return fail(tq("The PDF output device is unavailable."));
    if (strips.isEmpty())
        return fail(tq("Source image is empty"));
    QPdfWriter writer(device);
    if (pageLayout.isValid())
        writer.setPageLayout(pageLayout);
    writer.setResolution(kPdfDpi);
    const int resolution = writer.resolution();
    const QPageLayout layout = writer.pageLayout();
    const QVector<QRectF> placements = PdfStripPlacements(layout, strips, resolution);
    if (placements.size() != strips.size())
        return fail(pdfFailure(device, tq("Failed to render PDF pages.")));
    const QPointF origin = layout.paintRectPixels(resolution).topLeft();
    QPainter painter;
    if (!painter.begin(&writer))
        return fail(pdfFailure(device, tq("Failed to start PDF rendering.")));
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    for (int i = 0; i < strips.size(); ++i) {
        if (i > 0 && !writer.newPage()) {
            painter.end();
            return fail(pdfFailure(device, tq("Failed to create a new PDF page.")));
        }
        if (strips.at(i).isNull()) {
            painter.end();
            return fail(pdfFailure(device, tq("Failed to render PDF pages.")));
        }
        // The painter's origin is the printable area's corner.
        painter.drawImage(placements.at(i).translated(-origin), strips.at(i));
    }
    if (!painter.end())
        return fail(pdfFailure(device, tq("Failed to finish PDF rendering.")));
    return true;
}

qint64 EstimatePdfDocumentSize(const QPageLayout &pageLayout, const QVector<QImage> &strips, QString *error)
{
    ZorCountingDevice counter;
    if (!WritePdfDocument(&counter, pageLayout, strips, error))
        return -1;
    return counter.count();
}

ZorPdfRefreshResult RunZorPdfRefreshTask(const ZorPdfRefreshTask &task)
{
    ZorPdfRefreshResult result;
    const QVector<QImage> strips = SplitImageForPdfPages(task.image, task.pageLayout, task.paginate);
    result.pages = RenderPdfPageImages(task.pageLayout, strips, kPdfPreviewDpi);
    result.estimatedSize = EstimatePdfDocumentSize(task.pageLayout, strips, &result.errorMessage);
    return result;
}

ZorPdfRefreshWorker::ZorPdfRefreshWorker(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<ZorPdfRefreshResult>("ZorPdfRefreshResult");
    qRegisterMetaType<QVector<QImage>>("QVector<QImage>");
}

ZorPdfRefreshWorker::~ZorPdfRefreshWorker()
{
    stop();
    wait();
}

void ZorPdfRefreshWorker::requestRefresh(const ZorPdfRefreshTask &task)
{
    m_requests.post(task);
}

void ZorPdfRefreshWorker::stop()
{
    m_requests.stop();
}

void ZorPdfRefreshWorker::run()
{
    ZorPdfRefreshTask task;
    while (m_requests.take(task))
        emit refreshFinished(task.generation, RunZorPdfRefreshTask(task));
}
