#pragma once

// The image pin: shows one picture, keeps the untouched source next to its
// meta file and rebuilds what it shows from that file. Its row in table
// PinImageItem holds the picture size and the captured window's title and
// process.

#include "pindatabase.h"
#include "pinwindow.h"
#include "pinwindowroute.h"
#include "pinwindowrouteentry.h"
#include "zortranslateblock.h"
#include "zortranslatespeech.h"

#include <zorocrobject.h>
#include <zorocrtypes.h>

#include <QBrush>
#include <QGraphicsItem>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>

class PinSourceSave;
class PinWindowPixmapOcrTable;
class QAction;
class QMimeData;
class ZorFloatTextLayerItem;
class LoadingLabel;
class ZorTranslate;
class ZorTranslateDialog;
struct OcrConfirmedDialogParam;
namespace ZorOcr {
struct OcrLanguageInfo;
} // namespace ZorOcr

class PixmapPinData
{
public:
    // Reads the row of that id, or inserts it.
    explicit PixmapPinData(int id);
    void setValue(const QString &column, const QVariant &value) { m_data.setValue(column, value); }
    QVariant value(const QString &column) const { return m_data.value(column); }
    // Writes pending changes; failed writes stay pending. rowId is the pin's
    // row now: a pin made while the store refused its row gets it later.
    void update(int rowId);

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
    // The PNG a Windows program puts on the clipboard.
    static constexpr const char *kPngMimeFormat = "application/x-qt-windows-mime;value=\"PNG\"";
    // The recognised text of the picture, with the user's highlight marks
    // in its member "highlightData".
    static constexpr const char *kOcrTextJson = "OcrTextJson";
    static constexpr const char *kOcrTextSelectable = "OcrTextSelectable";
    // The text layer is shown exactly while none of these reasons holds.
    static constexpr const char *kHideOcrLayerManual = "HideOcrLayerManual";
    static constexpr const char *kHideOcrLayerMark = "HideOcrLayerMark";
    static constexpr const char *kHideOcrLayerRoiMode = "HideOcrLayerRoiMode";
    // Bits of "Show dialog when" that open the result window before a copy.
    static constexpr int kConfirmSelectedText = 2;
    static constexpr int kConfirmAllText = 4;
    // The built-in shortcut shown beside "Formula Recognition".
    static constexpr int kLatexRecognitionShortcut = 76;
    // The translated blocks of the translated picture "<base>.translate".
    static constexpr const char *kTranslateJson = "TranslateJson";
    // The feature reported when a translated picture is shown.
    static constexpr int kImageTranslationFeature = 5;
    static constexpr int kIdleBeforeRecognitionMs = 1500;
    // How often read text waits for a drag over the lines to end.
    static constexpr int kTakeReadTextRetryMs = 30;
    // A copy or selection that waits for the text longer than this shows
    // the wait mark on the pin; a quicker one never flashes it.
    static constexpr int kWaitMarkDelayMs = 200;
    // How long the pin keeps its recognition picture after its last reading:
    // the readings of a first use follow one another within it, and a pin
    // at rest holds no second copy of its picture.
    static constexpr int kRecognitionPictureKeptMs = 2000;

    PinWindowPixmap(const QPixmap &pixmap, const QPoint *capturePos);
    explicit PinWindowPixmap(PinDataItem &row);
    ~PinWindowPixmap() override;

    static PinWindowRouteEntry pinWindowRouteEntry();
    static PinWindowPixmap *fromQPixmap(const QPixmap &pixmap, const QPoint *capturePos);
    static PinWindowPixmap *fromDataItem(PinDataItem &row);
    // Null when the data holds no picture, or when the user declined it
    // (`declined` set: the pinning ends there).
    static PinWindowPixmap *fromQMimeData(const QMimeData *mime, bool *declined = nullptr);
    // The source pictures that restoring these rows will read.
    static QStringList sourceFilePaths(const QList<PinDataItem> &rows);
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
    // The picture the pin's text readings read: the source in the engine's
    // own format (RGB888), made once and shared by every reading until
    // kRecognitionPictureKeptMs have passed without one. A first use (the
    // lines, the text under the pointer, select all) reads one decoding and
    // one conversion instead of one each per reading.
    QImage recognitionPicture();
    bool holdsRecognitionPicture() const { return !m_recognitionPicture.isNull(); }
    PinWindowPixmapOcrTable *ocrTableAddOn() const { return m_ocrTable; }

    // How a reading of the picture runs: the pin's own, which nobody waits
    // on, finds the lines alone on the background runner (the lowest
    // priority, one thread); a user's finds the lines, or reads all the
    // text, at the user's priority on the user's threads.
    enum class Reading { Unasked, LinesNow, TextNow };
    // Text recognition of the picture: one request at a time on the OCR
    // runner; a result or error of a request that is no longer the current
    // one is dropped.
    void detectText(const ZorOcr::OcrLanguageInfo &info, Reading reading = Reading::TextNow);
    void clearOcrObject();
    void setOcrResult(const ZorOcr::TextBlockList &list);
    const ZorOcr::TextBlockList &ocrResult() const { return m_ocrResult; }
    // The pin's own recognition finds the lines and leaves their text to be
    // read on first use: the pointer over them, a selection, a copy. The
    // block nearest the pointer is read first, then the rest.
    bool isTextUnread() const;
    // Selected blocks hold lines whose text is not read yet.
    bool isSelectionUnread() const;
    bool isReadingText() const { return m_textReading != nullptr; }
    // The text being read is the rest after the part the pointer wanted,
    // which nobody waits for: on the background runner, at the lowest
    // priority on one thread, until a use waits for it.
    bool isReadingTextUnasked() const { return m_textReading && m_textReadingUnasked; }
    // A request runs, or the pin waits to be idle before its own one.
    bool isRecognising() const { return m_ocrObject != nullptr || m_idleRecognition.isActive(); }
    // The pin's own reading is still to come or runs in the background.
    bool isReadingUnasked() const { return m_idleRecognition.isActive() || (m_ocrObject && m_ocrUnasked); }
    // 1 recognising, 2 text found, 3 nothing found, 0 never recognised.
    int getOcrState() const;
    void refreshTextLayer();
    void refreshOcrLayerVisual();
    void addHideOcrLayerReason(const QString &reason, bool add);
    QStringList hideOcrLayerReasons() const { return m_hideOcrLayerReasons.values(); }
    ZorFloatTextLayerItem *textLayer() const { return m_textLayer.get(); }
    QJsonObject getOcrTextHighlightData() const;
    void setOcrTextHighlightData(const QJsonObject &data);
    void handleBubbleMenuCloseButtonClick();
    QAction *actionOcr();
    QAction *actionOcrCopy();
    QAction *actionOcrSelectAll();
    QAction *actionOcrSelectable();
    QPixmap getExportPixmap(bool rawSize) override;

    // Translation of the picture. 1 translating, 2 translated picture
    // present, 3 the service found nothing to translate, 0 none.
    int getTranslateState();
    const TranslateBlockList &translateResult() const { return m_translateResult; }
    // 0 the picture, 1 its translation.
    void setImageDisplayMode(int mode);
    // The translated picture as the service delivered it; null when missing.
    QPixmap loadTranslatePixmap();
    QAction *actionTranslate();
    // The last result the translation window reported for this pin.
    QJsonObject imageToTextResult() const { return m_imageToTextResult; }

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
    void setTextSelectable(bool enable);
    bool isTextSelectable() const;
    bool selectAllText();
    void copyOcrText() override;
    void copyFloatSelectedText();
    void copyFloatAllText();
    void setMarkEnable(bool enable) override;
    void onDefaultCopy() override;
    bool isTranslateState() override;
    void translate(bool checked) override;
    void translateImageToText();
    void translateImageToTextLanguage(const QString &language, const QString &fallbackLanguage = QString());
    void translateTo(const QString &language);
    void latexRecongnition();
    // A thumbnail becomes a pin of what it shows, in its place.
    void cutOut();

protected:
    void beforeDeleteFiles() override;
    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;
    void onMouseActionCopyText(int code, QMouseEvent *event) override;
    bool hasTextAt(const QPoint &viewportPos) const override;
    void onPointerOverText(const QPoint &viewportPos) override;
    void onPointerOverContent(const QPoint &globalPos) override;
    void clearTextSelection() override;
    // Thumbnail mode hides the text layer unless text stays selectable there.
    void onDisplayModeApplied(int mode) override;
    // The checkerboard's squares follow the screen's scale.
    void onPixelRatioAdopted() override;

private Q_SLOTS:
    void onOcrFinish();
    void onOcrError(const ZorOcr::ZorOcrError &error);
    void onTextRead();
    void onTextReadError(const ZorOcr::ZorOcrError &error);
    void onTranslateFinish();

private:
    // Local picture files are read on the worker pool, each becoming a pin of
    // its own (or a message) once read; true when the data was such files.
    // `made`, when set, gets the (first) pin once there is one.
    static bool startReadingFiles(const QMimeData *mime, const PinWindowRoute::PinMade &made);
    // One picture file: read on the worker pool, then pinned with the data's
    // text and origin, or refused with a message.
    // Hands on the data for the pin once the picture decoded, null when not.
    static void readFileInBackground(const QString &path, const QMimeData *mime,
                                     const std::function<void(std::shared_ptr<QMimeData>)> &decodedThen);
    // Says that a picture (`what`: its name) is over the cap.
    static void showTooLarge(const QString &what);
    // Drops the request that sent a late answer; false when it is the current one.
    bool dropStaleOcrSender();
    void endOcrRequest(const char *reason);
    // True while the text (or the selected text) is unread: `step` then runs
    // once more is read (the reading starts), and tells again.
    bool deferUntilTextRead(const std::function<void()> &step, bool selectionOnly = false);
    // Indices of the blocks the next reading takes: the unread block nearest
    // the scene point alone, or every unread block.
    // Lines of one block of m_ocrResult to read, by index.
    struct LinesToRead
    {
        int block = 0;
        QVector<int> lines;
    };
    // The unread lines, block by block; near a pointer, only the block
    // under it or the nearest, and of a block of several lines the line
    // under the pointer, so that the text there comes within a moment.
    QVector<LinesToRead> linesToRead(const QPointF &nearScenePos) const;
    // Who wants the text read: the user, who waits for it, or the pin
    // itself, for a use that may come.
    enum class TextWanted { ByTheUser, Unasked };
    // A reading for the user takes over an unasked one that runs: the
    // user's priority and threads, the part they want first.
    void startReadingText(const QPointF &nearScenePos = QPointF(qQNaN(), qQNaN()),
                          TextWanted wanted = TextWanted::ByTheUser);
    // The recognition picture is kept kRecognitionPictureKeptMs from now.
    void keepRecognitionPictureAWhile();
    // An unread line lies under the scene point.
    bool isUnreadLineAt(const QPointF &scenePos) const;
    // Stores a result in the picture's pixels and rebuilds the layer.
    void applyOcrResult(const ZorOcr::TextBlockList &list);
    void endTextReading(const char *reason);
    // Cancels the reading and forgets what waited for it.
    void dropTextReading();
    // The read text takes the place of its blocks, once no drag is under way
    // on them; the selection made meanwhile is made again on the text, marks
    // stay, the steps that waited run, and the rest is read next.
    void takeReadText();
    // The pin's own reading, still to come or in the background, goes to
    // the user's priority and threads (`reading`: what the user wants).
    void readForTheUser(Reading reading);
    // Once the lines are found: a select all that came before them, and
    // the copy that waited on it.
    void selectWhatWaited();
    void dropWaitsForLines();
    // The steps that waited for the text are forgotten.
    void dropStepsAfterReading();
    // The wait mark shows while a copy or a selection the user made waits
    // for the text.
    void refreshWaitMark();
    void showWaitMark();
    void showOcrResult();
    // The stored form of the result and its marks is made from them when
    // the pin's data is written: a 1080p screen's text held as a JSON
    // document too took half a megabyte more.
    void keepOcrDocument(bool changed);
    // A restored pin takes its stored result back (highlights included) and
    // recognises again only when that is missing, unreadable or in another
    // language than the one chosen now.
    void restoreOcrResult();
    void detectTextOnItsOwn();
    void initIdleRecognition();
    void showOcrConfirmedDialog(const OcrConfirmedDialogParam &param, int flag, bool connectResult);
    // A restored pin takes its stored translation back, in logical pixels.
    void restoreTranslation();
    void dropTranslation();
    TranslateBlockList storedTranslation() const;
    void storeTranslation();
    void openTranslateDialog(ZorTranslateDialog *dialog);
    void addTranslateMenu(QMenu *menu, QAction *before);
    ZorOcr::LayoutType textLayout() const;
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
    ZorOcr::ZorOcrObject *m_ocrObject = nullptr;
    // Unasked recognition waits until the pin has rested on screen this
    // long, so that it never competes with the pinning and moving itself.
    QTimer m_idleRecognition;
    ZorOcr::ZorOcrObject *m_textReading = nullptr;
    ZorOcr::TextBlockList m_readText;
    QVector<LinesToRead> m_readingLines; // in the reading's order
    QTimer m_takeReadText;
    QList<std::function<void()>> m_afterReading;
    bool m_textReadingUnasked = false; // m_textReading runs on the background runner
    QImage m_recognitionPicture;
    QTimer m_dropRecognitionPicture;
    // m_ocrObject is the pin's own reading, on the background runner.
    bool m_ocrUnasked = false;
    bool m_selectAllWaits = false;
    bool m_copyWaits = false; // Ctrl+C after a select all that waits
    QTimer m_waitMarkDelay;
    QPointer<LoadingLabel> m_waitMark;
    // Where the pointer was as the pin was made: a pin made under it (a
    // capture pinned over itself) is not the user's until it moves.
    QPoint m_pointerAtPinning;
    ZorOcr::TextBlockList m_ocrResult;
    // The marks on the text, stored with it under kOcrTextJson.
    QJsonObject m_ocrHighlights;
    std::unique_ptr<ZorFloatTextLayerItem> m_textLayer;
    QSet<QString> m_hideOcrLayerReasons;
    QPointer<QAction> m_actionOcr;
    QPointer<QAction> m_actionOcrCopy;
    QPointer<QAction> m_actionOcrSelectAll;
    QPointer<QAction> m_actionOcrSelectable;
    TranslateBlockList m_translateResult;
    ZorTranslate *m_translator = nullptr;
    QPointer<ZorTranslateDialog> m_translateDialog;
    QJsonObject m_imageToTextResult;
    StringListPair m_sourceSpeech;
    StringListPair m_translatedSpeech;
    QPointer<QAction> m_actionTranslate;
    QPointer<QMenu> m_translateMenu;
};
