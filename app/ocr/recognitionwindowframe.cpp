#include "recognitionwindowframe.h"

#include <zorlocalstorage.h>
#include <zordialog.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorimageview.h>
#include <zorpixelratio.h>
#include <zorresourcepicture.h>
#include <zorrotatinglabel.h>
#include <zorwidgetutils.h>
#include <zormonitors.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNoLimit = 16777215;

QWidget *styledWidget(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setAttribute(Qt::WA_StyledBackground);
    return widget;
}

QFrame *styledFrame(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

// A named widget with a box layout without margins; a negative spacing
// keeps the style's.
template <class Layout>
Layout *namedBox(QWidget **widget, const QString &name, int spacing = -1)
{
    *widget = new QWidget;
    (*widget)->setObjectName(name);
    auto *layout = new Layout(*widget);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

ZorImageView *imageView(const QString &name)
{
    auto *view = new ZorImageView;
    view->setObjectName(name);
    view->setDotBackgroundEnabled(true);
    view->setDragMode(QGraphicsView::ScrollHandDrag);
    return view;
}

void setSpacing(QWidget *widget, int spacing)
{
    if (widget && widget->layout())
        widget->layout()->setSpacing(spacing);
}

// The available area of the monitor at a point: RandR monitors count.
QRect availableAt(const QPoint &point)
{
    return ZorMonitors::at(point).available;
}

} // namespace

namespace RecognitionFrameMath {

int scaled(double value, double ratio)
{
    return int(std::lround(value * std::max(ratio, 0.01)));
}

int handleWidth(bool imageShown, double ratio)
{
    if (!imageShown || ratio <= 0.01)
        return 0;
    return int(std::lround(17 * ratio));
}

bool imageAbove(const QImage &image)
{
    return !image.isNull()
           && ZorWidget::ResolveAdaptiveImagePlacement(image.size(), 1.0 / 3.0) == ZorWidget::Stacked;
}

double zoomInTarget(double zoom, double maximumZoom)
{
    const long percent = std::lround(zoom * 100);
    const long limit = std::max(1L, long(std::floor(maximumZoom * 100)));
    return double(std::min(percent + 10, limit)) / 100.0;
}

double zoomOutTarget(double zoom)
{
    const long percent = std::lround(zoom * 100);
    return double(percent < 12 ? 1 : percent - 10) / 100.0;
}

QRect scaleAboutCursor(const QRect &inner, double oldRatio, double newRatio, const QPoint &cursor)
{
    const double old = std::max(oldRatio, 0.01);
    const int width = std::max(1, int(std::lround(inner.width() / old * newRatio)));
    const int height = std::max(1, int(std::lround(inner.height() / old * newRatio)));
    const int left = int(std::lround(cursor.x() - double(cursor.x() - inner.left()) * width / std::max(inner.width(), 1)));
    const int top = int(std::lround(cursor.y() - double(cursor.y() - inner.top()) * height / std::max(inner.height(), 1)));
    return QRect(left, top, width, height);
}

} // namespace RecognitionFrameMath

using RecognitionFrameMath::scaled;

RecognitionFrameMetrics RecognitionFrameMetrics::textWindow()
{
    RecognitionFrameMetrics metrics;
    metrics.bodyName = QStringLiteral("ocrBodyWidget");
    metrics.splitterName = QStringLiteral("ocrContentSplitter");
    metrics.showImageKey = QStringLiteral("Ocr.ShowOriginalImage");
    metrics.loadingText = QObject::tr("Recognizing text, please wait...");
    metrics.spinnerResource = QStringLiteral(":/ZorOcrUI/transBall");
    metrics.loadingSize = QSize(824, 612);
    metrics.minimumBeside = QSize(520, 360);
    metrics.minimumAbove = QSize(560, 440);
    metrics.vChromeEstimate = 210;
    metrics.imageMinimumWidth = 270;
    metrics.imageToolbar = true;
    return metrics;
}

RecognitionFrameMetrics RecognitionFrameMetrics::tableWindow()
{
    RecognitionFrameMetrics metrics;
    metrics.bodyName = QStringLiteral("tableRecBodyWidget");
    metrics.splitterName = QStringLiteral("tableRecContentSplitter");
    metrics.showImageKey = QStringLiteral("TableRec.ShowOriginalImage");
    metrics.loadingText = QObject::tr("AI is recognizing the table, please wait...");
    metrics.spinnerResource = QStringLiteral(":/ZorTableRecDialog/transBall");
    metrics.loadingSize = QSize(960, 720);
    metrics.minimumBeside = QSize(620, 420);
    metrics.minimumAbove = QSize(620, 480);
    metrics.vChromeEstimate = 170;
    return metrics;
}

RecognitionWindowFrame::RecognitionWindowFrame(ZorDialog *dialog, RecognitionFrameMetrics metrics)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_metrics(std::move(metrics))
    , m_pixelRatio(dialog->currentPixelRatio())
{
}

void RecognitionWindowFrame::build(QWidget *resultFrame, const QList<ZorFlatButton *> &actionButtons, QWidget *bottomRow)
{
    m_body = styledWidget(m_metrics.bodyName, nullptr);
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildLoadingPane();
    buildContentPane(resultFrame, actionButtons, bottomRow);
    layout->addWidget(m_loadingPane);
    layout->addWidget(m_contentPane);
    m_loadingPane->hide();
    m_contentPane->hide();
    m_dialog->setMainWidget(m_body);
    m_dialog->installEventFilter(this);
    m_dialog->showTopmostButton(true);
    m_dialog->showMaximizeButton(true);

    // First size: the default size on the screen under the cursor, centred.
    const QRect area = availableAt(QCursor::pos());
    updateWindowSizeConstraints(m_pixelRatio, area);
    QSize size = ZorWidget::LimitSizeToArea(contentDefaultSize(m_pixelRatio), area, 0).expandedTo(m_minimumSize);
    m_dialog->resize(size);
    if (!area.isEmpty())
        m_dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    refreshLayoutForRatio(m_pixelRatio);
}

void RecognitionWindowFrame::buildLoadingPane()
{
    QVBoxLayout *layout = namedBox<QVBoxLayout>(&m_loadingPane, QStringLiteral("loadingWidget"));
    QWidget *outer = nullptr;
    QHBoxLayout *outerLayout = namedBox<QHBoxLayout>(&outer, QStringLiteral("loadingStatusOuterWidget"), 0);
    QWidget *block = nullptr;
    QHBoxLayout *blockLayout = namedBox<QHBoxLayout>(&block, QStringLiteral("loadingStatusBlock"));
    auto *spinner = new RotatingLabel;
    spinner->setObjectName(QStringLiteral("loadingIconLabel"));
    spinner->setAlignment(Qt::AlignCenter);
    m_spinner = spinner;
    auto *text = new QLabel(m_metrics.loadingText);
    text->setObjectName(QStringLiteral("loadingTextLabel"));
    blockLayout->addWidget(spinner, 0, Qt::AlignVCenter);
    blockLayout->addWidget(text, 0, Qt::AlignVCenter);
    outerLayout->addStretch();
    outerLayout->addWidget(block, 0, Qt::AlignCenter);
    outerLayout->addStretch();
    layout->addWidget(outer);
    QFrame *imageFrame = styledFrame(QStringLiteral("loadingImageFrame"), nullptr);
    auto *imageLayout = new QVBoxLayout(imageFrame);
    imageLayout->setSpacing(0);
    m_loadingImageView = imageView(QStringLiteral("loadingImageView"));
    imageLayout->addWidget(m_loadingImageView);
    layout->addWidget(imageFrame, 1);

    m_spinnerAnimation = new QVariantAnimation(m_dialog);
    m_spinnerAnimation->setDuration(3000);
    m_spinnerAnimation->setStartValue(0.0);
    m_spinnerAnimation->setEndValue(360.0);
    m_spinnerAnimation->setLoopCount(-1);
    connect(m_spinnerAnimation, &QVariantAnimation::valueChanged, spinner, [spinner](const QVariant &value) {
        spinner->angle = value.toDouble();
        spinner->update();
    });
}

void RecognitionWindowFrame::buildContentPane(QWidget *resultFrame, const QList<ZorFlatButton *> &actionButtons,
                                              QWidget *bottomRow)
{
    QVBoxLayout *layout = namedBox<QVBoxLayout>(&m_contentPane, QStringLiteral("contentWidget"));
    QWidget *actionRow = nullptr;
    QHBoxLayout *rowLayout = namedBox<QHBoxLayout>(&actionRow, QStringLiteral("contentActionRow"), 0);
    QWidget *block = nullptr;
    QHBoxLayout *blockLayout = namedBox<QHBoxLayout>(&block, QStringLiteral("actionButtonBlock"));
    m_actionButtons = actionButtons;
    for (ZorFlatButton *button : actionButtons) {
        m_actionTexts << button->text();
        blockLayout->addWidget(button);
    }
    m_actionBlock = block;
    m_showOriginal = new QCheckBox(tr("Show original image"));
    m_showOriginal->setObjectName(QStringLiteral("showOriginalCheckBox"));
    m_showOriginal->setFocusPolicy(Qt::NoFocus);
    m_showOriginal->setCursor(Qt::PointingHandCursor);
    m_showOriginal->setChecked(LocalStorage.get(m_metrics.showImageKey, true).toBool());
    connect(m_showOriginal, &QCheckBox::toggled, this, [this](bool checked) {
        LocalStorage.set(m_metrics.showImageKey, checked);
        updateOriginalImageVisibility();
    });
    rowLayout->addWidget(block, 0, Qt::AlignVCenter);
    rowLayout->addStretch();
    rowLayout->addWidget(m_showOriginal, 0, Qt::AlignVCenter);
    layout->addWidget(actionRow);

    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(m_metrics.splitterName);
    m_splitter->setChildrenCollapsible(false);
    m_resultFrame = resultFrame;
    m_imageFrame = styledFrame(QStringLiteral("imageFrame"), nullptr);
    m_imageFrame->setMinimumWidth(m_metrics.imageMinimumWidth);
    auto *imageLayout = new QVBoxLayout(m_imageFrame);
    imageLayout->setSpacing(0);
    m_originalImageView = imageView(QStringLiteral("originalImageView"));
    imageLayout->addWidget(m_originalImageView, 1);
    if (m_metrics.imageToolbar) {
        m_originalImageView->setTextSelectable(true);
        imageLayout->addWidget(buildImageToolbar());
    }
    m_splitter->addWidget(m_resultFrame);
    m_splitter->addWidget(m_imageFrame);
    ZorWidget::RefreshSplitterHandles(m_splitter, m_pixelRatio);
    layout->addWidget(m_splitter, 1);
    if (bottomRow)
        layout->addWidget(bottomRow);
}

QWidget *RecognitionWindowFrame::buildImageToolbar()
{
    QWidget *toolbar = styledWidget(QStringLiteral("ocrImageToolbar"), nullptr);
    toolbar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(toolbar);
    auto makeButton = [toolbar](const QString &name, QChar glyph, const QString &tip) {
        auto *button = new ZorIconButton(toolbar);
        button->setObjectName(name);
        button->setIconChar(glyph);
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_copyImageButton = makeButton(QStringLiteral("ocrImageCopyButton"), QChar(0xE607), tr("Copy image"));
    ZorIconButton *zoomIn = makeButton(QStringLiteral("ocrImageZoomInButton"), QChar(0xE6D0), tr("Zoom in"));
    ZorIconButton *zoomOut = makeButton(QStringLiteral("ocrImageZoomOutButton"), QChar(0xE6D2), tr("Zoom out"));
    m_zoomLabel = new QLabel(toolbar);
    m_zoomLabel->setObjectName(QStringLiteral("ocrImageZoomLabel"));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_zoomModeButton = makeButton(QStringLiteral("ocrImageZoomModeButton"), QChar(0xE6CF), tr("Fit to window"));
    for (QWidget *widget : {static_cast<QWidget *>(m_copyImageButton), static_cast<QWidget *>(zoomIn),
                            static_cast<QWidget *>(zoomOut), static_cast<QWidget *>(m_zoomLabel),
                            static_cast<QWidget *>(m_zoomModeButton)})
        layout->addWidget(widget);
    layout->addStretch(1);

    auto viewportCentre = [this] {
        const QRect rect = m_originalImageView->viewport()->rect();
        return QPointF((rect.width() - 1) / 2, (rect.height() - 1) / 2);
    };
    connect(zoomIn, &QAbstractButton::clicked, this, [this, viewportCentre] {
        m_originalImageView->scaleAtPoint(viewportCentre(),
                                          RecognitionFrameMath::zoomInTarget(m_originalImageView->currentScale(),
                                                                             m_originalImageView->maximumScale()));
    });
    connect(zoomOut, &QAbstractButton::clicked, this, [this, viewportCentre] {
        m_originalImageView->scaleAtPoint(viewportCentre(),
                                          RecognitionFrameMath::zoomOutTarget(m_originalImageView->currentScale()));
    });
    connect(m_zoomModeButton, &QAbstractButton::clicked, this, [this] {
        if (m_zoomOffersFit)
            m_originalImageView->fitInView(true);
        else
            m_originalImageView->resetViewTransform(1.0);
        m_zoomOffersFit = !m_zoomOffersFit;
        m_zoomModeButton->setIconChar(m_zoomOffersFit ? QChar(0xE6CF) : QChar(0xE6CE));
        m_zoomModeButton->setToolTip(m_zoomOffersFit ? tr("Fit to window") : tr("Actual size"));
    });
    connect(m_originalImageView, &ZorImageView::zoomLevelChanged, this, [this](int) { updateZoomLabel(); });
    updateZoomLabel();
    return toolbar;
}

void RecognitionWindowFrame::updateZoomLabel()
{
    if (m_zoomLabel)
        m_zoomLabel->setText(QStringLiteral("%1%").arg(std::lround(m_originalImageView->currentScale() * 100)));
}

void RecognitionWindowFrame::setImage(const QImage &image)
{
    m_image = image;
    if (image.isNull())
        return;
    m_loadingImageView->setImage(image);
    m_originalImageView->setImage(image);
}

bool RecognitionWindowFrame::imageShown() const
{
    return !m_image.isNull() && (!m_showOriginal || m_showOriginal->isChecked());
}

bool RecognitionWindowFrame::isLoading() const
{
    return m_loadingPane && m_loadingPane->isVisibleTo(m_dialog) && !m_contentPane->isVisibleTo(m_dialog);
}

void RecognitionWindowFrame::showLoading()
{
    m_contentPane->hide();
    m_loadingPane->show();
    if (m_spinnerAnimation->state() != QAbstractAnimation::Running)
        m_spinnerAnimation->start();
    const QPoint centre = m_dialog->frameGeometry().center();
    const QRect area = availableAt(centre);
    const QSize size = ZorWidget::LimitSizeToArea(
        QSize(scaled(m_metrics.loadingSize.width(), m_pixelRatio), scaled(m_metrics.loadingSize.height(), m_pixelRatio)),
        area, 0);
    m_dialog->setFixedSize(size);
    const QPoint topLeft = centre - QPoint(size.width() / 2, size.height() / 2);
    m_dialog->move(ZorWidget::BoundTopLeftToArea(topLeft, size, area, 0));
    QTimer::singleShot(0, this, &RecognitionWindowFrame::fitImageViews);
}

void RecognitionWindowFrame::showContent()
{
    m_loadingPane->hide();
    m_spinnerAnimation->stop();
    m_dialog->setMinimumSize(m_minimumSize);
    m_dialog->setMaximumSize(kNoLimit, kNoLimit);
    m_contentPane->show();
    updateOriginalImageVisibility();
    if (m_firstContentShowPending) {
        m_firstContentShowPending = false;
        const QPoint centre = m_dialog->frameGeometry().center();
        // The whole window, shadow margin too, within the available area: a
        // window manager keeps a window's edges on the screen, which would
        // push a body hanging its shadow over the edge off the other side.
        const QRect area = availableAt(centre);
        const QSize size = ZorWidget::LimitSizeToArea(contentDefaultSize(m_pixelRatio).expandedTo(m_minimumSize), area, 0);
        m_dialog->resize(size);
        const QPoint topLeft = centre - QPoint(size.width() / 2, size.height() / 2);
        m_dialog->move(ZorWidget::BoundTopLeftToArea(topLeft, size, area, 0));
    }
    QTimer::singleShot(0, this, [this] {
        updateOriginalImageVisibility();
        fitImageViews();
    });
}

void RecognitionWindowFrame::hidePanes()
{
    m_loadingPane->hide();
    m_contentPane->hide();
    m_spinnerAnimation->stop();
    m_dialog->setMinimumSize(m_minimumSize);
    m_dialog->setMaximumSize(kNoLimit, kNoLimit);
}

void RecognitionWindowFrame::fitImageViews()
{
    if (m_image.isNull())
        return;
    for (ZorImageView *view : {m_loadingImageView, m_originalImageView}) {
        const double minimum = view->minimumScale(), maximum = view->maximumScale();
        view->setScaleRange(minimum, 1.0);
        view->fitInView(true);
        view->setScaleRange(minimum, maximum);
    }
    updateZoomLabel();
}

QSize RecognitionWindowFrame::minimumSizeFor(double ratio, const QRect &area) const
{
    const QSize base = RecognitionFrameMath::imageAbove(m_image) ? m_metrics.minimumAbove : m_metrics.minimumBeside;
    QSize wanted(scaled(base.width(), ratio), scaled(base.height(), ratio));
    wanted.setWidth(std::max(wanted.width(), fullActionRowWidth() + horizontalChrome()));
    return ZorWidget::LimitSizeToArea(wanted, area, 0);
}

// The action row with every button's text: the buttons, the gaps between
// them and the check box.
int RecognitionWindowFrame::fullActionRowWidth() const
{
    if (!m_actionBlock)
        return 0;
    int width = 0;
    int shown = 0;
    for (int i = 0; i < m_actionButtons.size(); ++i) {
        ZorFlatButton *button = m_actionButtons.at(i);
        if (button->isHidden())
            continue;
        const QString shownText = button->text();
        if (shownText == m_actionTexts.at(i)) {
            width += button->sizeHint().width();
        } else {
            button->setText(m_actionTexts.at(i));
            width += button->sizeHint().width();
            button->setText(shownText);
        }
        ++shown;
    }
    if (shown > 1)
        width += (shown - 1) * std::max(0, m_actionBlock->layout()->spacing());
    if (m_showOriginal && !m_showOriginal->isHidden())
        width += m_showOriginal->sizeHint().width();
    return width;
}

// Buttons show their text when the whole row fits the window; in a window
// narrower than that (a screen too narrow for the row) they show their glyph
// alone, the text as a tip, so that no button is cut.
void RecognitionWindowFrame::updateActionTexts(int windowWidth)
{
    const bool whole = fullActionRowWidth() + horizontalChrome() <= windowWidth;
    for (int i = 0; i < m_actionButtons.size(); ++i) {
        ZorFlatButton *button = m_actionButtons.at(i);
        const QString text = whole ? m_actionTexts.at(i) : QString();
        if (button->text() != text) {
            button->setText(text);
            button->setToolTip(whole ? QString() : m_actionTexts.at(i));
        }
    }
}

void RecognitionWindowFrame::updateWindowSizeConstraints(double ratio, QRect area)
{
    if (area.isEmpty())
        area = availableAt(m_dialog->frameGeometry().center());
    m_minimumSize = minimumSizeFor(ratio, area);
    m_dialog->setMinimumSize(m_minimumSize);
    updateActionTexts(std::max(m_dialog->width(), m_minimumSize.width()));
}

bool RecognitionWindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dialog && event->type() == QEvent::Resize)
        updateActionTexts(static_cast<QResizeEvent *>(event)->size().width());
    return QObject::eventFilter(watched, event);
}

int RecognitionWindowFrame::horizontalChrome() const
{
    if (m_splitter && m_splitter->isVisibleTo(m_dialog) && m_splitter->width() > 0)
        return std::max(0, m_dialog->width() - m_splitter->width());
    return 86;
}

int RecognitionWindowFrame::verticalChrome() const
{
    if (m_splitter && m_splitter->isVisibleTo(m_dialog) && m_splitter->height() > 0)
        return std::max(0, m_dialog->height() - m_splitter->height());
    return m_metrics.vChromeEstimate;
}

QSize RecognitionWindowFrame::contentDefaultSize(double ratio) const
{
    if (contentDefaultSizeRule)
        return contentDefaultSizeRule(ratio);
    const double r = std::max(ratio, 0.01);
    const QRect area = availableAt(QCursor::pos());
    const QSize avail = area.isEmpty() ? QSize(1920, 1080) : area.size();
    // The whole window, its shadow margin too, within the available area.
    const int shadow = m_dialog->outerShadowMargin().left();
    const int maxW = avail.width(), maxH = avail.height();
    const int hChrome = horizontalChrome(), vChrome = verticalChrome();
    const int minText = scaled(200, r);
    const int preferred = preferredResultWidth ? preferredResultWidth() : minText;
    auto heightFor = [this, r](int width) {
        return resultHeightForWidth ? resultHeightForWidth(width) : scaled(180, r);
    };
    if (!imageShown()) {
        const int maxText = std::max(1, std::max(1, 3 * avail.width() / 4 + 2 * shadow) - hChrome);
        const int width = std::min(maxText, std::max(minText, std::min(maxText, preferred)));
        return QSize(width + hChrome, vChrome + std::min(heightFor(width), std::max(1, maxH - vChrome)));
    }
    const QSizeF logical = ZorWidget::LogicalImageSize(m_image);
    const double iw = std::max(1.0, logical.width()), ih = std::max(1.0, logical.height());
    const int b = std::max(1, scaled(10, r));
    const int hm = ZorWidget::HorizontalLayoutMargins(m_imageFrame);
    const int vm = ZorWidget::VerticalLayoutMargins(m_imageFrame);
    const QWidget *toolbar = m_imageFrame->findChild<QWidget *>(QStringLiteral("ocrImageToolbar"));
    const int tb = toolbar ? toolbar->sizeHint().height() : 0;
    const int h = RecognitionFrameMath::handleWidth(true, ratio);
    int imagePaneW = int(std::lround(iw)) + 2 * b + hm;
    if (RecognitionFrameMath::imageAbove(m_image)) {
        const int room = std::max(1, maxH - (vChrome + h));
        double scale = std::min(1.0, std::max(1, maxW - hChrome - (2 * b + hm)) / iw);
        const int imageH = std::max(1, int(std::lround(ih * scale))) + 2 * b + vm + tb;
        imagePaneW = std::max(1, int(std::lround(iw * scale))) + 2 * b + hm;
        const int textH = heightFor(imagePaneW);
        const int content = imageH + textH;
        if (content > room) {
            const int keep = std::max(1, room - (2 * b + vm + tb) - std::min(textH, room / 2));
            scale = std::min(scale, keep / ih);
            imagePaneW = std::max(1, int(std::lround(iw * scale))) + 2 * b + hm;
        }
        return QSize(std::min(maxW, hChrome + imagePaneW), std::min(maxH, vChrome + h + std::min(content, room)));
    }
    const int cap = std::max(minText, std::min(std::max(3 * avail.width() / 5, minText), imagePaneW));
    const int textWidth = std::max(minText, std::min(cap, preferred));
    const int imageH = int(std::lround(ih)) + 2 * b + vm + tb;
    const int textH = heightFor(textWidth);
    const QSize natural(textWidth + hChrome + imagePaneW + h, vChrome + std::max(imageH, textH));
    if (natural.width() <= maxW && natural.height() <= maxH)
        return natural;
    const int W = std::max(1, maxW - h - hChrome);
    const double share = std::min(0.5, double(textWidth) / (imagePaneW + textWidth));
    const int t = std::max(minText, std::min(std::max(minText, W - scaled(270, r)), int(std::lround(share * W))));
    const int imageDisplayW = std::max(1, std::max(scaled(270, r), W - t) - (2 * b + hm));
    const int shownH = int(std::lround(imageDisplayW * ih / iw)) + 2 * b + vm + tb;
    return QSize(maxW, std::min(maxH, vChrome + std::max(shownH, textH)));
}

void RecognitionWindowFrame::applySplitterPlacement()
{
    if (!m_splitter || !m_resultFrame || !m_imageFrame)
        return;
    const bool above = RecognitionFrameMath::imageAbove(m_image);
    const Qt::Orientation orientation = above ? Qt::Vertical : Qt::Horizontal;
    if (m_splitter->orientation() != orientation)
        m_splitter->setOrientation(orientation);
    QWidget *first = above ? m_imageFrame : m_resultFrame;
    if (m_splitter->indexOf(first) != 0)
        m_splitter->insertWidget(0, first);
}

void RecognitionWindowFrame::updateOriginalImageVisibility()
{
    m_showOriginal->setVisible(!m_image.isNull());
    const bool shown = imageShown();
    m_imageFrame->setVisible(shown);
    applySplitterPlacement();
    m_splitter->setHandleWidth(RecognitionFrameMath::handleWidth(shown, m_pixelRatio));
    if (!shown)
        return;
    if (shownSplitterSizesRule) {
        const QSignalBlocker blocker(m_splitter);
        m_splitter->setSizes(shownSplitterSizesRule());
        return;
    }
    // The result gets its preferred width (or height above the image).
    const bool above = RecognitionFrameMath::imageAbove(m_image);
    const int room = (above ? m_splitter->height() : m_splitter->width()) - m_splitter->handleWidth();
    if (room <= 0)
        return;
    const int result = above ? std::min(room / 2, resultHeightForWidth ? resultHeightForWidth(m_splitter->width())
                                                                       : room / 2)
                             : std::max(scaled(200, m_pixelRatio),
                                        std::min(room - scaled(270, m_pixelRatio),
                                                 preferredResultWidth ? preferredResultWidth() : room / 2));
    const QSignalBlocker blocker(m_splitter);
    m_splitter->setSizes(above ? QList<int>{std::max(1, room - result), std::max(1, result)}
                               : QList<int>{std::max(1, result), std::max(1, room - result)});
}

void RecognitionWindowFrame::refreshLayoutForRatio(double ratio)
{
    const double r = std::max(ratio, 0.01);
    m_dialog->refreshStyleSheet(r);
    if (restyle)
        restyle(r);
    for (ZorFlatButton *button : m_actionButtons)
        button->setPixelRatio(r);
    setSpacing(m_loadingPane, scaled(16, r));
    setSpacing(m_loadingPane->findChild<QWidget *>(QStringLiteral("loadingStatusBlock")), scaled(8, r));
    if (QWidget *frame = m_loadingPane->findChild<QWidget *>(QStringLiteral("loadingImageFrame")))
        frame->layout()->setContentsMargins(scaled(4, r), scaled(4, r), scaled(4, r), scaled(4, r));
    setSpacing(m_contentPane, scaled(16, r));
    setSpacing(m_contentPane->findChild<QWidget *>(QStringLiteral("actionButtonBlock")), scaled(8, r));
    m_imageFrame->setMinimumWidth(scaled(m_metrics.imageMinimumWidth, r));
    if (m_metrics.imageToolbar) {
        const int one = scaled(1, r);
        m_imageFrame->layout()->setContentsMargins(one, one, one, one);
        if (QWidget *toolbar = m_imageFrame->findChild<QWidget *>(QStringLiteral("ocrImageToolbar"))) {
            toolbar->layout()->setContentsMargins(scaled(16, r), scaled(16, r), scaled(16, r), scaled(16, r));
            toolbar->layout()->setSpacing(scaled(16, r));
        }
    } else {
        m_imageFrame->layout()->setContentsMargins(0, 0, 0, 0);
    }
    applySplitterPlacement();
    m_splitter->setHandleWidth(RecognitionFrameMath::handleWidth(imageShown(), ratio));
    ZorWidget::RefreshSplitterHandles(m_splitter, r);
    const int spinnerSize = scaled(24, r);
    m_spinner->setFixedSize(spinnerSize, spinnerSize);
    static_cast<RotatingLabel *>(m_spinner)->picture = ZorResourcePicture::pixmapForScreen(
        m_metrics.spinnerResource, QSize(spinnerSize, spinnerSize), m_dialog->devicePixelRatioF());
    m_spinner->update();
    for (ZorImageView *view : {m_loadingImageView, m_originalImageView}) {
        view->setPixelRatio(r);
        view->setViewBorderMargin(std::max(1, scaled(1, r)));
        view->rebuildDotBackgroundBrush();
        view->refreshDotBackground();
    }
    updateWindowSizeConstraints(r);
    if (m_dialog->layout())
        m_dialog->layout()->activate();
    m_body->layout()->activate();
}

void RecognitionWindowFrame::handleMove()
{
    if (m_ratioChanging)
        return;
    const int margin = m_dialog->outerShadowMargin().left();
    const QRect visible = margin > 0 ? m_dialog->frameGeometry().adjusted(margin, margin, -margin, -margin)
                                     : m_dialog->frameGeometry();
    QRect desktop;
    for (const ZorMonitor &monitor : ZorMonitors::all())
        desktop |= monitor.geometry;
    const QRect onDesktop = visible & desktop;
    const double ratio = getPixelRatio((onDesktop.isEmpty() ? visible : onDesktop).center());
    if (std::abs(ratio - m_pixelRatio) >= 0.01)
        onPixelRatioChanged(ratio);
}

void RecognitionWindowFrame::onPixelRatioChanged(double ratio)
{
    if (ratio <= 0 || m_ratioChanging)
        return;
    const double old = std::max(m_pixelRatio, 0.01);
    if (std::abs(ratio - old) < 0.01)
        return;
    m_ratioChanging = true;
    const int margin = m_dialog->outerShadowMargin().left();
    const QRect inner = margin > 0 ? m_dialog->frameGeometry().adjusted(margin, margin, -margin, -margin)
                                   : m_dialog->frameGeometry();
    if (inner.isEmpty()) {
        m_ratioChanging = false;
        return;
    }
    const QRect target = RecognitionFrameMath::scaleAboutCursor(inner, old, ratio, QCursor::pos());
    if (std::abs(getPixelRatio(target.center()) - ratio) >= 0.01 && !QGuiApplication::screens().isEmpty()
        && QGuiApplication::screenAt(target.center())) {
        m_ratioChanging = false;
        return;
    }
    const bool loadingOnly = isLoading();
    m_pixelRatio = ratio;
    m_dialog->setUpdatesEnabled(false);
    refreshLayoutForRatio(ratio);
    const int newMargin = m_dialog->outerShadowMargin().left();
    QRect geometry = target.adjusted(-newMargin, -newMargin, newMargin, newMargin);
    if (loadingOnly) {
        const QSize fixed(scaled(m_metrics.loadingSize.width(), ratio), scaled(m_metrics.loadingSize.height(), ratio));
        m_dialog->setFixedSize(fixed);
        geometry.setSize(fixed);
    } else {
        m_dialog->setMinimumSize(m_minimumSize);
        m_dialog->setMaximumSize(kNoLimit, kNoLimit);
    }
    m_dialog->setGeometry(geometry);
    m_dialog->syncDragOffsetToCursor();
    m_ratioChanging = false;
    m_dialog->setUpdatesEnabled(true);
    m_dialog->update();
}
