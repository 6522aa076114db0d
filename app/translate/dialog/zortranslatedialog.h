#pragma once

// The translation window: translates a text, an image, or text already
// recognised in a pin through the AI translation service, shows a waiting
// box, then the source and translated panes with language selectors, copy,
// speech, rating and re-translation (and, for an image, the translated image
// beside them), or an error page that offers Retry for a transient failure.
// Callers open it through openText/openImage or construct it and call
// BindTranslateDialogConfiguration; it deletes itself when closed.

#include "zortranslatefailure.h"
#include "zortranslatespeech.h"

#include <zordialog.h>
#include <zorocrparams.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVector>

class GradientBorderFrame;
class ImageTranslateResultWidget;
class TranslateSegmentRecognizer;
class QAbstractAnimation;
class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScreen;
class QSplitter;
class QTextEdit;
class QVariantAnimation;
class RotatingLabel;
class TranslateToolbarComboBox;
class ZorFlatButton;
class ZorIconButton;
class ZorNetworkReply;
class ZorToggleButton;

class ZorTranslateDialog : public ZorDialog
{
    Q_OBJECT
public:
    struct ImageParams
    {
        QImage image;
        QString targetLanguage;
        // Completed from the OCR language setting by ConfigureImageToTextParams.
        ZorOcr::ZorOcrParams ocrParams;
        QString fallbackLanguage;
        StringListPair *sourceSpeechCache = nullptr;
        StringListPair *translatedSpeechCache = nullptr;
        // The caches are written only while this object lives.
        QPointer<QObject> speechCacheOwner;
    };
    struct TextParams
    {
        QString text;
        QString targetLanguage;
        QString fallbackLanguage;
        StringListPair *sourceSpeechCache = nullptr;
        StringListPair *translatedSpeechCache = nullptr;
        QPointer<QObject> speechCacheOwner;
    };

    // Text recognised in a pin, possibly translated before: "v3" recognition
    // JSON with the pin's image shows the translated image too.
    struct OcrTextParams
    {
        QJsonObject recognitionJson;
        QImage image;
        QString targetLanguage;
        QString fallbackLanguage;
        StringListPair *sourceSpeechCache = nullptr;
        StringListPair *translatedSpeechCache = nullptr;
        QPointer<QObject> speechCacheOwner;
    };

    explicit ZorTranslateDialog(const TextParams &params, QWidget *parent = nullptr);
    // Shows the stored translation when it fits the current languages, else
    // translates the recognised text again.
    explicit ZorTranslateDialog(const OcrTextParams &params, QWidget *parent = nullptr);
    // Image mode: recognises the image segment by segment, then translates
    // its blocks and shows the translated image beside the texts.
    explicit ZorTranslateDialog(const ImageParams &params, QWidget *parent = nullptr);
    ~ZorTranslateDialog() override;

    // Places a new window a step down and right of the translation windows
    // already open: each centres itself and would cover another exactly.
    static void placeApartFromOthers(ZorTranslateDialog *dialog);
    // Open a window that deletes itself on close; true when shown.
    static bool openText(const TextParams &params);
    // Checks the size first, completes the recognition parameters.
    static bool openImage(const ImageParams &params);

    // False, after telling the user, for images over 30000 pixels high or
    // 8000 wide.
    static bool validateImageForTranslation(const QImage &image, QWidget *parent);
    // The message for an image too large to translate; empty when it fits.
    static QString imageSizeProblem(const QSize &size);
    static constexpr int kMaxWidth = 8000;
    static constexpr int kMaxHeight = 30000;

    // The owner pin is closing: speech results no longer reach its caches.
    void clearSourcePin();

    // Window sizes in logical pixels of the text mode and the waiting box.
    static QSize defaultTextSize() { return QSize(563, 395); }
    static QSize minimumTextSize() { return QSize(463, 385); }
    static QSize waitingSize() { return QSize(563, 172); }
    static QSize defaultImageSize() { return QSize(980, 620); }
    static QSize minimumImageSize() { return QSize(760, 480); }
    bool isImageMode() const { return m_imageMode; }
    QJsonArray translationBlocks() const { return m_translationBlocks; }
    ImageTranslateResultWidget *imageResultView() const { return m_imageResultView; }
    // The image cut into the segments recognised one after another.
    static QVector<QImage> splitImageIntoSegments(const QImage &image);
    static QSize scaledSize(const QSize &size, double ratio);
    // The first window size and the minimum size at ratio, each no larger
    // than the available area (an empty area limits nothing).
    struct WindowSizes
    {
        QSize size;
        QSize minimum;
    };
    static WindowSizes initialWindowSizes(bool imageMode, double ratio, const QRect &available);
    // The zoom percentages the image toolbar's buttons step to.
    static int zoomInPercent(double currentScale, double maximumScale);
    static int zoomOutPercent(double currentScale);
    // Display modes of the image section.
    enum DisplayMode { ShowTextAndImage = 0, ShowImageOnly = 1, ShowTextOnly = 2 };

    // Where the window is: waiting for an answer, showing one, or an error.
    enum class Page { Waiting, Content, Error };
    Page page() const;
    QString targetLanguage() const { return m_targetLanguage; }
    QString fallbackLanguage() const { return m_fallbackLanguage; }
    QString currentSourceLanguage() const;
    QJsonObject translationJson() const { return m_translationJson; }
    double pixelRatio() const { return m_pixelRatio; }
    bool showsOriginalText() const { return m_showOriginalText; }
    // Time-out of the request sent last, in ms; 0 when none is kept.
    int lastRequestTimeout() const { return m_lastRequestTimeout; }
    bool isImageShownAtActualSize() const { return m_imageAtActualSize; }

    // Moves widget so that its centre is point, inside the available area of
    // the screen there.
    static void moveCentredOnScreen(QWidget *widget, const QPoint &point);

Q_SIGNALS:
    void sigTranslateFinished(QJsonObject translateResult);
    void sigTranslateError(QString errorString);
    void sigTargetLanguageChanged(QString language);
    void sigCloseSourcePinRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onSourceLanguageChanged(int index);
    void onTargetLanguageChanged(int index);
    void onTranslateFinished(const QByteArray &responseData);
    void onTranslateError(const QString &errorString);
    void onThumbsUpClicked();
    void onThumbsDownClicked();
    void onSourceTTSClicked();
    void onTranslatedTTSClicked();
    void onSourceTTSDownloadClicked();
    void onTranslatedTTSDownloadClicked();
    void onTTSError(const QString &errorString);
    void onSpeechSaveFailed(const QString &errorText);
    void onSourceCopyClicked();
    void onTranslatedCopyClicked();
    void onSourceTextChanged();
    void onRetranslateButtonClicked();
    void onImageCopyClicked();
    void onShowOriginalTextToggled(bool checked);
    void onDisplayModeChanged(int mode);
    void onContentSplitterMoved();

private:
    enum Mode { ImageMode = 0, TextMode = 1, RecognisedTextMode = 2 };
    void resolveLanguages(const QString &target, const QString &fallback);
    void adoptOwnerCaches(const QPointer<QObject> &owner, StringListPair *source, StringListPair *translated);
    // False, after telling the user and the owner and closing, when the
    // source image is too large to translate.
    bool acceptSourceImageSize();
    void initDialog();
    void buildUi();
    void buildWaitingFrame(QWidget *body);
    void buildToolbar(QWidget *content);
    QFrame *buildPane(bool source);
    void buildErrorWidget();
    void buildImageSectionControls(QWidget *preview, QWidget *toolbar);
    void populateLanguageComboBox(QComboBox *combo, bool withAuto, const QString &code);
    void buildDisplayModeComboBox(QBoxLayout *toolbarLayout);
    void createSettingsMenu();
    QMenu *createDefaultLanguageMenu(const QString &title, QComboBox *combo, bool isSource);
    void popUpSettingsMenu();
    void setDefaultSourceLanguage(int index);
    void setDefaultTargetLanguage(int index);
    void loadShowOriginalTextSetting();
    void applyShowOriginalText(bool show);
    void updateContentSplitter();
    // Every size that follows the screen's pixel ratio.
    void applyPixelRatio(double ratio);
    // Re-lays the window out for a screen of another ratio, scaled about the
    // cursor; refused when the result would sit on a screen of yet another.
    void adaptToPixelRatio(double newRatio);
    static QRect removeShadowMargin(QRect rect, int margin);
    // The minimum window size of the mode at ratio, no larger than the
    // available area of screen (null: the screen under the window).
    // An empty area: the monitor holding most of the window.
    void updateMinimumSize(QRect area, double ratio);
    // Grows the window once so that the translated image shows at 100 %.
    void fitToImageOnce();
    // The image fitting after a result, once the window has its size.
    void fitImageAfterResult();
    // Re-runs the pane layout; keepSize keeps the window's size.
    void relayoutContent(bool keepSize);
    void updateTextEditMinimumHeights();
    // Fitted to the texts while that is on, else only their minimum heights.
    void refreshTextEditHeights();
    // Gives a window at its minimum height the split the user made.
    void restoreContentSplitterSizes();
    void updateZoomLabel();
    void updateZoomModeButton();
    void initZoomModeState();
    void toggleZoomMode();
    void zoomImageTo(int percent);
    void recordSizeForNextResult();
    void saveSplitterSizes();
    void restoreSplitterSizes();
    void normaliseRecognisedCoordinates();
    void prepareRecognisedBlocks(const QJsonObject &json);
    void resumeRecognisedTranslation();
    void updateToolbarComboWidths();
    void updateAutoDetectLabel(const QString &detectedCode);
    ZorIconButton *makeIconButton(const QString &objectName, ushort glyph, const QString &tooltip);

    void showWaitingState();
    // keepRecordedSize: a retryable failure keeps the size recorded for its request.
    void leaveWaitingState(bool keepRecordedSize = false);
    void startTextTranslation();
    void startImageTranslation();
    void recognizeNextSegment();
    void onSegmentRecognized();
    void onSegmentRecognitionError(const QString &errorText);
    void sendImageTranslationRequest(bool omitFallbackLanguage);
    void sendTranslationRequest(const QString &endpoint, const QByteArray &body, int timeoutMs);
    void showImageResult(const QJsonObject &merged);
    void selectShownTargetLanguage(const QString &dstLang);
    void showRetranslatedImageText(const QJsonObject &response);
    void requestSourcePinCloseIfWanted();
    void buildImageSection(QSplitter *splitter);
    void retranslateText(bool explicitRequest);
    void swapLanguages();
    void sendLastRequest();
    void retryLastTranslation();
    void clearLastRequest();
    bool canRetryLastRequest() const;
    void onTranslationReplyError(ZorNetworkReply *reply, const QString &errorString);
    void showTranslationResult(const QJsonObject &result);
    void showTranslationError(const TranslateFailure &failure);
    // Ends the request in flight (or the recognition) at once.
    void cancelWait();
    // One failure: reported, and shown beside the result the window keeps
    // or, before any result, on the error page. notifyOwner: the owner
    // hears of it (not when the user cancelled).
    void reportFailure(const QString &errorString, const TranslateFailure &failure, bool notifyOwner);
    void showFailureBesideResult(const TranslateFailure &failure);
    void buildErrorBar(QBoxLayout *contentLayout);
    void openSignIn();
    // "up to 30 s" for the wait of the request in flight.
    QString waitingText() const;
    void showFallbackLanguageTip(const QString &detected, const QString &fallback);
    void copyPaneText(QTextEdit *edit, const QString &side);
    void updateCharacterCounts();
    void updateRetranslateMask();
    void placeRetranslateMask();
    void fitTextEditHeight(QTextEdit *edit);
    void adjustSizeToContent();
    void growForFittedPanes();
    void lowerFittedHeights(int excess);
    // The tallest the window may grow to fit its texts: the screen's height.
    int screenHeightLimit() const;
    void keepFittedSplit();
    void fadeOutRating();
    QString ratingValue() const;
    void trackDialogEvent(const QString &name, const QJsonObject &properties);

    TranslateSpeech *speech();
    QString speechLanguage(TranslateSpeech::Side side) const;
    void speak(TranslateSpeech::Side side);
    void saveSpeech(TranslateSpeech::Side side);
    void updateTTSButtonStates();

    QWidget *m_translateBodyWidget = nullptr;
    GradientBorderFrame *m_waitingFrame = nullptr;
    RotatingLabel *m_waitingIconLabel = nullptr;
    QLabel *m_waitingTextLabel = nullptr;
    QVariantAnimation *m_waitingAnimation = nullptr;
    QWidget *m_contentWidget = nullptr;
    TranslateToolbarComboBox *m_sourceLanguageComboBox = nullptr;
    TranslateToolbarComboBox *m_displayModeComboBox = nullptr;
    ZorFlatButton *m_translateSettingsButton = nullptr;
    QMenu *m_translateSettingsMenu = nullptr;
    QMenu *m_defaultSourceMenu = nullptr;
    QMenu *m_defaultTargetMenu = nullptr;
    QAction *m_showOriginalAction = nullptr;
    QAction *m_windowTopmostAction = nullptr;
    QAction *m_autoCloseAction = nullptr;
    QCheckBox *m_showOriginalCheckBox = nullptr;
    TranslateToolbarComboBox *m_targetLanguageComboBox = nullptr;
    ZorIconButton *m_languageSwapButton = nullptr;
    QSplitter *m_contentSplitter = nullptr;
    QFrame *m_sourceGroupFrame = nullptr;
    QFrame *m_translatedGroupFrame = nullptr;
    QWidget *m_translatedSection = nullptr;
    QTextEdit *m_sourceTextEdit = nullptr;
    QTextEdit *m_translatedTextEdit = nullptr;
    ZorIconButton *m_sourceCopyButton = nullptr;
    ZorIconButton *m_sourceTTSButton = nullptr;
    QMenu *m_sourceTTSMenu = nullptr;
    QLabel *m_sourceCharacterCountLabel = nullptr;
    ZorIconButton *m_translatedCopyButton = nullptr;
    ZorIconButton *m_translatedTTSButton = nullptr;
    QMenu *m_translatedTTSMenu = nullptr;
    QLabel *m_translatedCharacterCountLabel = nullptr;
    QWidget *m_ratingWidget = nullptr;
    ZorIconButton *m_thumbsUpButton = nullptr;
    ZorIconButton *m_thumbsDownButton = nullptr;
    QWidget *m_retranslateMaskWidget = nullptr;
    QPushButton *m_retranslateButton = nullptr;
    QWidget *m_errorWidget = nullptr;
    QLabel *m_errorIconLabel = nullptr;
    QLabel *m_errorTextLabel = nullptr;
    ZorFlatButton *m_translateRetryButton = nullptr;
    ZorFlatButton *m_errorSignInButton = nullptr;
    ZorFlatButton *m_waitingCancelButton = nullptr;
    // A failure after a result: shown above the panes, which keep the result.
    QFrame *m_errorBar = nullptr;
    QLabel *m_errorBarText = nullptr;
    ZorFlatButton *m_errorBarRetryButton = nullptr;
    ZorFlatButton *m_errorBarSignInButton = nullptr;
    bool m_resultShown = false;

    double m_pixelRatio = 1.0;
    bool m_rescalingForPixelRatio = false;
    bool m_imageFittedOnce = false;
    bool m_fitImageOnShow = false;
    QList<int> m_contentSplitterSizes;
    // The split the panes had while they took the heights of their texts.
    QList<int> m_fittedSplitterSizes;
    int m_minimumDialogWidth = 0;
    int m_minimumDialogHeight = 0;
    bool m_autoFitTextHeights = true;
    bool m_closeReported = false;
    QPoint m_waitingCentre;
    // Added wherever the window centres itself.
    QPoint m_cascade;
    bool m_showOriginalText = true;
    QList<int> m_contentSplitterSizesBeforeRequest;
    QList<int> m_imageSplitterSizesBeforeRequest;
    // The window's size before an explicit re-request, given back with its result.
    bool m_keepSizeForNextResult = false;
    QSize m_recordedDialogSize = QSize(-1, -1);
    double m_recordedLogicalWidth = -1.0;
    double m_recordedLogicalHeight = -1.0;

    QString m_defaultSourceLanguage = QStringLiteral("auto");
    QString m_defaultTargetLanguage;
    QString m_sourceLanguage = QStringLiteral("auto");
    QString m_targetLanguage;
    QString m_fallbackLanguage;
    QJsonObject m_translationJson;
    QString m_lastTranslatedText;

    Mode m_mode = TextMode;
    bool m_imageMode = false;
    QImage m_sourceImage;
    ZorOcr::ZorOcrParams m_ocrParams;
    QPointer<TranslateSegmentRecognizer> m_recognizer;
    QVector<QImage> m_imageSegments;
    QVector<int> m_segmentOffsets;
    int m_currentSegment = -1;
    QJsonArray m_translationBlocks;
    bool m_retranslatingImageText = false;
    bool m_lastRequestImageText = false;
    QSplitter *m_imageTranslationSplitter = nullptr;
    QWidget *m_imageTranslationSection = nullptr;
    ImageTranslateResultWidget *m_imageResultView = nullptr;
    ZorIconButton *m_imageTranslationCopyButton = nullptr;
    ZorIconButton *m_imageTranslationZoomInButton = nullptr;
    ZorIconButton *m_imageTranslationZoomOutButton = nullptr;
    QLabel *m_imageTranslationZoomLabel = nullptr;
    ZorIconButton *m_imageTranslationZoomModeButton = nullptr;
    ZorToggleButton *m_imageTranslationModeToggle = nullptr;
    bool m_zoomModeInitialised = false;
    bool m_imageAtActualSize = true;

    QPointer<ZorNetworkReply> m_translateReply;
    QString m_lastRequestEndpoint;
    QByteArray m_lastRequestBody;
    int m_lastRequestTimeout = 0;
    bool m_retryAllowed = false;

    TranslateSpeech *m_speech = nullptr;
    StringListPair m_initialSourceSpeech;
    StringListPair m_initialTranslatedSpeech;
    QPointer<QObject> m_speechCacheOwner;
    StringListPair *m_ownerSourceSpeechCache = nullptr;
    StringListPair *m_ownerTranslatedSpeechCache = nullptr;
    QAbstractAnimation *m_sourceSpeechPulse = nullptr;
    QAbstractAnimation *m_translatedSpeechPulse = nullptr;
    QAbstractAnimation *m_ratingFadeAnimation = nullptr;
};

// Fills the recognition models and language of params.ocrParams from the OCR
// language setting.
void ConfigureImageToTextParams(ZorTranslateDialog::ImageParams &params);
// A target language picked as the default in the dialog becomes the
// translation target-language setting, saved at once. Null does nothing.
void BindTranslateDialogConfiguration(ZorTranslateDialog *dialog);
// The recognised-text mode's coordinate scaling: the first two numbers of
// every point (an array of two or more) times factor; other elements kept.
QJsonArray scaleJsonPointArray(const QJsonArray &points, double factor);
// Every element of the array member key times factor (a non-number counts as 0).
void scaleJsonNumberArray(QJsonObject *object, const QString &key, double factor);
