// The translation window's sizes: every margin, spacing and control size at
// the screen's pixel ratio, the minimum size of the mode, the one fit to the
// translated image, and the pane layout rerun when the original text is
// shown or hidden or a result arrives.

#include "zorimagetranslateresultwidget.h"
#include "zormonitors.h"
#include "zorresourcepicture.h"
#include "zortranslatedialog.h"
#include "zortranslatedialogwidgets.h"

#include <zorbelicon.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorpixelratio.h>
#include <zorrotatinglabel.h>
#include <zortogglebutton.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

void setLayoutMetrics(QWidget *widget, const QMargins &margins, int spacing)
{
    if (!widget || !widget->layout())
        return;
    widget->layout()->setContentsMargins(margins);
    widget->layout()->setSpacing(spacing);
}

void activateLayout(QWidget *widget)
{
    if (widget && widget->layout())
        widget->layout()->activate();
}

void processLayoutRequests()
{
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

void ZorTranslateDialog::applyPixelRatio(double ratio)
{
    const double r = ratio;
    auto px = [r](double value) { return nearestPixels(value * r); };
    refreshStyleSheet(r);
    updateToolbarComboWidths();

    // The window's container gives the body its margins.
    const QMargins none;
    setLayoutMetrics(m_translateBodyWidget, none, px(16));
    const QMargins pane(px(16), px(16), px(16), px(8));
    setLayoutMetrics(m_contentWidget, none, px(8));
    setLayoutMetrics(m_translatedSection, none, px(16));
    setLayoutMetrics(m_sourceGroupFrame, pane, px(16));
    setLayoutMetrics(m_translatedGroupFrame, pane, px(16));
    if (m_translateBodyWidget)
        setLayoutMetrics(m_translateBodyWidget->findChild<QWidget *>(QStringLiteral("waitingContentBlock")), none,
                         px(8));
    setLayoutMetrics(m_waitingFrame, QMargins(px(16), px(16), px(16), px(16)), 0);
    setLayoutMetrics(m_imageTranslationSection, QMargins(px(1), px(1), px(1), px(1)), 0);
    if (m_imageTranslationSection)
        setLayoutMetrics(m_imageTranslationSection->findChild<QWidget *>(QStringLiteral("imageTranslationModeWrapper")),
                         QMargins(0, px(12), 0, 0), 0);
    if (m_contentWidget) {
        const struct
        {
            const char *name;
            QMargins margins;
            int spacing;
        } children[] = {{"translateToolbarWidget", none, px(12)},
                        {"imageTranslationToolbar", QMargins(px(16), px(16), px(16), px(16)), px(16)},
                        {"sourceButtonBlock", none, px(8)},
                        {"translatedButtonBlock", none, px(8)},
                        {"ratingWidget", none, px(16)},
                        {"ratingIconsBlock", none, px(8)}};
        for (const auto &child : children)
            setLayoutMetrics(m_contentWidget->findChild<QWidget *>(QLatin1String(child.name)), child.margins,
                             child.spacing);
        // The gap that keeps the rating text off the character count.
        auto *bottom = m_contentWidget->findChild<QWidget *>(QStringLiteral("translatedBottomBlock"));
        QLayoutItem *gap = bottom && bottom->layout() ? bottom->layout()->itemAt(1) : nullptr;
        if (gap && gap->spacerItem()) {
            gap->spacerItem()->changeSize(px(16), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
            bottom->layout()->invalidate();
        }
    }

    if (m_contentSplitter) {
        m_contentSplitter->setHandleWidth(m_showOriginalText ? px(17) : 0);
        ZorWidget::RefreshSplitterHandles(m_contentSplitter, r);
    }
    if (m_imageTranslationSplitter) {
        m_imageTranslationSplitter->setHandleWidth(px(17));
        ZorWidget::RefreshSplitterHandles(m_imageTranslationSplitter, r);
    }

    if (m_errorIconLabel) {
        const int icon = px(128);
        m_errorIconLabel->setPixmap(
            ZorbelIcon::Icon(QChar(0xE70D), QColor(QStringLiteral("#FF5555")), icon).pixmap(icon, icon));
    }
    if (m_sourceCharacterCountLabel)
        updateCharacterCounts();
    if (m_waitingTextLabel)
        m_waitingTextLabel->setText(tr("AI translating, please wait..."));
    if (m_errorTextLabel) {
        m_errorTextLabel->updateGeometry();
        m_errorTextLabel->adjustSize();
        activateLayout(m_errorWidget);
    }

    if (m_waitingIconLabel) {
        const int icon = px(24);
        m_waitingIconLabel->setFixedSize(icon, icon);
        m_waitingIconLabel->picture = ZorResourcePicture::pixmapForScreen(
            QStringLiteral(":/ZorTranslateEngine/transBall"), QSize(icon, icon), devicePixelRatioF());
    }
    if (m_languageSwapButton)
        m_languageSwapButton->setFixedSize(px(34), px(34));
    for (ZorFlatButton *button : {m_translateSettingsButton, m_translateRetryButton}) {
        if (button)
            button->setPixelRatio(r);
    }
    if (m_imageTranslationModeToggle)
        m_imageTranslationModeToggle->setPixelRatio(r);
    if (m_imageResultView) {
        m_imageResultView->setPixelRatio(r);
        m_imageResultView->fitTopReserve = px(12) + px(34);
    }

    if (m_imageMode) {
        if (m_contentSplitter)
            m_contentSplitter->setMinimumWidth(px(300));
        if (m_imageTranslationSection)
            m_imageTranslationSection->setMinimumWidth(px(300));
    }
    placeRetranslateMask();
    updateMinimumSize(QRect(), r);
    if (!m_rescalingForPixelRatio) {
        refreshTextEditHeights();
        if ((m_contentWidget && m_contentWidget->isVisible()) || (m_errorWidget && m_errorWidget->isVisible()))
            adjustSizeToContent();
    }
}

void ZorTranslateDialog::refreshTextEditHeights()
{
    if (m_autoFitTextHeights) {
        fitTextEditHeight(m_sourceTextEdit);
        fitTextEditHeight(m_translatedTextEdit);
    } else {
        updateTextEditMinimumHeights();
    }
}

void ZorTranslateDialog::updateMinimumSize(QRect area, double ratio)
{
    const QSize minimum = scaledSize(m_imageMode ? minimumImageSize() : minimumTextSize(), ratio);
    if (area.isEmpty())
        area = ZorMonitors::holdingMost(frameGeometry()).available;
    const QSize bounded = area.isEmpty() ? minimum : minimum.boundedTo(area.size());
    m_minimumDialogWidth = bounded.width();
    m_minimumDialogHeight = bounded.height();
    setMinimumSize(bounded);
}

void ZorTranslateDialog::fitToImageOnce()
{
    if (m_imageFittedOnce || !m_imageMode || m_sourceImage.isNull() || !m_imageTranslationSection
        || !m_imageTranslationSection->isVisible() || !m_imageResultView || !m_imageResultView->viewport())
        return;
    activateLayout(m_translateBodyWidget);
    activateLayout(m_contentWidget);
    processLayoutRequests();
    const QSize viewport = m_imageResultView->viewport()->size();
    // Not laid out yet: a later call tries again.
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return;

    const double dpr = std::max(m_sourceImage.devicePixelRatio(), 1.0);
    const int imageWidth = int(std::ceil(m_sourceImage.width() / dpr));
    const int imageHeight = int(std::ceil(m_sourceImage.height() / dpr));
    const int pad = std::max(nearestPixels(10 * m_pixelRatio), 1);
    const int chromeWidth = std::max(width() - viewport.width(), 0);
    const int chromeHeight = std::max(height() - viewport.height(), 0);
    QSize wanted(chromeWidth + imageWidth + 2 * pad,
                 chromeHeight + imageHeight + 2 * pad + m_imageResultView->fitTopReserve);
    wanted = wanted.expandedTo(QSize(m_minimumDialogWidth, m_minimumDialogHeight));

    const QRect area = ZorMonitors::holdingMost(frameGeometry()).available;
    if (!area.isEmpty()) {
        const QSize available = area.size();
        if (wanted.width() > available.width() || wanted.height() > available.height())
            wanted = available;
    }

    // The text panes keep their width; the image pane takes what is added.
    int textWidth = 0;
    const bool textsShown = m_contentSplitter && m_contentSplitter->isVisible();
    if (m_imageTranslationSplitter && textsShown) {
        const QList<int> sizes = m_imageTranslationSplitter->sizes();
        textWidth = sizes.isEmpty() ? m_contentSplitter->width() : sizes.first();
    }
    resize(wanted);
    activateLayout(m_contentWidget);
    processLayoutRequests();
    if (m_imageTranslationSplitter && textWidth > 0 && textsShown) {
        const int total = std::max(m_imageTranslationSplitter->width() - m_imageTranslationSplitter->handleWidth(), 1);
        const int first = std::max(std::min(total, textWidth), m_contentSplitter->minimumWidth());
        const int second = std::max(total - first, 1);
        m_imageTranslationSplitter->setSizes({first, second});
    }
    if (!area.isEmpty())
        moveCentredOnScreen(this, area.center());
    m_imageFittedOnce = true;
}

void ZorTranslateDialog::fitImageAfterResult()
{
    fitToImageOnce();
    if (m_mode == RecognisedTextMode)
        relayoutContent(true);
    if (m_imageResultView) {
        m_imageResultView->fitImageOnFirstShow();
        initZoomModeState();
    }
}

void ZorTranslateDialog::relayoutContent(bool keepSize)
{
    if (!m_contentWidget || !m_contentWidget->isVisible())
        return;
    QSize remembered;
    bool ownsAutoFit = false;
    if (keepSize) {
        remembered = size();
        m_autoFitTextHeights = true;
        ownsAutoFit = true;
    } else if (!m_autoFitTextHeights) {
        m_autoFitTextHeights = true;
        ownsAutoFit = true;
    }
    updateTextEditMinimumHeights();
    updateContentSplitter();

    QWidget *const tree[] = {m_sourceGroupFrame,    m_translatedGroupFrame, m_translatedSection, m_contentWidget,
                             m_translateBodyWidget, container(),            this};
    for (QWidget *widget : tree) {
        if (!widget)
            continue;
        if (widget->layout())
            widget->layout()->invalidate();
        widget->updateGeometry();
    }
    processLayoutRequests();
    activateLayout(container());
    activateLayout(this);

    if (m_showOriginalText)
        fitTextEditHeight(m_sourceTextEdit);
    fitTextEditHeight(m_translatedTextEdit);
    auto activatePanes = [this] {
        activateLayout(m_translateBodyWidget);
        activateLayout(m_translatedSection);
        activateLayout(m_translatedGroupFrame);
        if (m_showOriginalText)
            activateLayout(m_sourceGroupFrame);
        processLayoutRequests();
    };
    activatePanes();

    if (keepSize && remembered.isValid()) {
        resize(remembered);
        updateContentSplitter();
        activateLayout(container());
        activateLayout(this);
        activateLayout(m_translateBodyWidget);
        processLayoutRequests();
        if (m_contentSplitter && m_showOriginalText)
            m_contentSplitterSizes = m_contentSplitter->sizes();
        restoreContentSplitterSizes();
        m_autoFitTextHeights = false;
        updateTextEditMinimumHeights();
        activatePanes();
        activateLayout(container());
        activateLayout(this);
        processLayoutRequests();
    } else {
        adjustSizeToContent();
    }

    if (ownsAutoFit) {
        m_autoFitTextHeights = false;
        updateTextEditMinimumHeights();
        if (!keepSize)
            keepFittedSplit();
        restoreSplitterSizes();
        activateLayout(m_translateBodyWidget);
    }
}

void ZorTranslateDialog::updateTextEditMinimumHeights()
{
    const int h = nearestPixels(30 * screenPixelRatioAt(mapToGlobal(rect().center())));
    for (QTextEdit *edit : {m_sourceTextEdit, m_translatedTextEdit}) {
        if (edit) {
            edit->setMinimumHeight(h);
            edit->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
    for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame), static_cast<QWidget *>(m_translatedGroupFrame),
                            m_translatedSection}) {
        if (widget)
            widget->setMinimumHeight(0);
    }
}

void ZorTranslateDialog::restoreContentSplitterSizes()
{
    if (!m_contentSplitter || m_contentSplitter->count() < 2 || !m_showOriginalText || height() > minimumHeight()
        || m_contentSplitterSizes.isEmpty())
        return;
    const QSignalBlocker blocker(m_contentSplitter);
    m_contentSplitter->setSizes(m_contentSplitterSizes);
}

void ZorTranslateDialog::onContentSplitterMoved()
{
    if (height() > minimumHeight()) {
        // The user took over the pane sizes.
        if (m_autoFitTextHeights) {
            updateTextEditMinimumHeights();
            m_autoFitTextHeights = false;
        }
        m_contentSplitterSizes = m_contentSplitter->sizes();
        return;
    }
    // A window that cannot grow keeps its split.
    if (!m_contentSplitterSizes.isEmpty()) {
        const QSignalBlocker blocker(m_contentSplitter);
        m_contentSplitter->setSizes(m_contentSplitterSizes);
    }
}
