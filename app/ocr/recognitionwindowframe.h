#pragma once

// The frame of the recognition windows (text and table): a body with a
// loading pane and a content pane that holds the result beside or above the
// original image in a splitter, with the sizes that follow the screen's
// pixel ratio. Each window gives its own metrics and result pane.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QSplitter;
class QVariantAnimation;
class QVBoxLayout;
class ZorDialog;
class ZorFlatButton;
class ZorIconButton;
class ZorImageView;

struct RecognitionFrameMetrics
{
    QString bodyName;
    QString splitterName;
    QString showImageKey;
    QString loadingText;
    QString spinnerResource;
    QSize loadingSize;
    QSize minimumBeside;
    QSize minimumAbove;
    int vChromeEstimate = 0;
    int imageMinimumWidth = 0;
    bool imageToolbar = false;

    static RecognitionFrameMetrics textWindow();
    static RecognitionFrameMetrics tableWindow();
};

namespace RecognitionFrameMath {
// round(value × ratio), the ratio raised to at least 0.01.
int scaled(double value, double ratio);
// 0 without a shown image; the 17-pixel gap otherwise (0 at a ratio ≤ 0.01).
int handleWidth(bool imageShown, double ratio);
bool imageAbove(const QImage &image);
// The zoom the zoom buttons ask for, from the view's zoom and its maximum.
double zoomInTarget(double zoom, double maximumZoom);
double zoomOutTarget(double zoom);
// The body rectangle `inner` laid out at `oldRatio`, scaled to `newRatio`
// about the cursor.
QRect scaleAboutCursor(const QRect &inner, double oldRatio, double newRatio, const QPoint &cursor);
} // namespace RecognitionFrameMath

class RecognitionWindowFrame : public QObject
{
    Q_OBJECT
public:
    RecognitionWindowFrame(ZorDialog *dialog, RecognitionFrameMetrics metrics);

    // Builds the body around the window's result pane, action buttons and
    // (optional) bottom row, and installs it as the dialog's main widget.
    void build(QWidget *resultFrame, const QList<ZorFlatButton *> &actionButtons, QWidget *bottomRow);
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    QWidget *body() const { return m_body; }
    QWidget *loadingPane() const { return m_loadingPane; }
    QWidget *contentPane() const { return m_contentPane; }
    QSplitter *splitter() const { return m_splitter; }
    QWidget *imageFrame() const { return m_imageFrame; }
    QCheckBox *showOriginalCheckBox() const { return m_showOriginal; }
    ZorImageView *loadingImageView() const { return m_loadingImageView; }
    ZorImageView *originalImageView() const { return m_originalImageView; }
    ZorIconButton *copyImageButton() const { return m_copyImageButton; }
    QLabel *zoomLabel() const { return m_zoomLabel; }
    double pixelRatio() const { return m_pixelRatio; }
    bool imageShown() const;

    // The loading pane at its fixed size, centred where the window was.
    void showLoading();
    // The content pane, sized to the content's default size the first time.
    void showContent();
    // Neither pane, for a window's own final pane; size and place stay.
    void hidePanes();
    bool isLoading() const;

    // At least the metrics' minimum, and wide enough for the whole action
    // row, within the area.
    QSize minimumSizeFor(double ratio, const QRect &area) const;
    // An empty area: the one of the monitor at the window's centre.
    void updateWindowSizeConstraints(double ratio, QRect area = QRect());
    QSize storedMinimumSize() const { return m_minimumSize; }
    QSize contentDefaultSize(double ratio) const;
    void updateOriginalImageVisibility();
    void applySplitterPlacement();
    // Rebuilds metrics and style for a new ratio when the window moves to a
    // screen of another ratio.
    void onPixelRatioChanged(double ratio);
    void refreshLayoutForRatio(double ratio);
    void handleMove();

    // Measures the window's result pane wants for the default size.
    std::function<int()> preferredResultWidth;
    std::function<int(int width)> resultHeightForWidth;
    // Extra restyling a window needs after the frame's (menus, fonts).
    std::function<void(double ratio)> restyle;
    // A window with sizing rules of its own: its default window size at a
    // ratio, and the splitter's sizes while the picture shows. Without them
    // the frame sizes the result for lines of text.
    std::function<QSize(double ratio)> contentDefaultSizeRule;
    std::function<QList<int>()> shownSplitterSizesRule;

    // Window size less the splitter's while the content shows; estimates
    // (86 wide, the window's own height) otherwise.
    int horizontalChrome() const;
    int verticalChrome() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLoadingPane();
    void buildContentPane(QWidget *resultFrame, const QList<ZorFlatButton *> &actionButtons, QWidget *bottomRow);
    QWidget *buildImageToolbar();
    void updateZoomLabel();
    void fitImageViews();
    int fullActionRowWidth() const;
    void updateActionTexts(int windowWidth);

    ZorDialog *m_dialog;
    RecognitionFrameMetrics m_metrics;
    double m_pixelRatio = 1.0;
    bool m_ratioChanging = false;
    bool m_firstContentShowPending = true;
    bool m_zoomOffersFit = true;
    QSize m_minimumSize;
    QImage m_image;

    QWidget *m_body = nullptr;
    QWidget *m_loadingPane = nullptr;
    QWidget *m_contentPane = nullptr;
    QLabel *m_spinner = nullptr;
    QVariantAnimation *m_spinnerAnimation = nullptr;
    ZorImageView *m_loadingImageView = nullptr;
    ZorImageView *m_originalImageView = nullptr;
    QCheckBox *m_showOriginal = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_resultFrame = nullptr;
    QWidget *m_imageFrame = nullptr;
    ZorIconButton *m_copyImageButton = nullptr;
    ZorIconButton *m_zoomModeButton = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QList<ZorFlatButton *> m_actionButtons;
    QStringList m_actionTexts; // each button's text, while it shows its glyph alone too
    QWidget *m_actionBlock = nullptr;
};
