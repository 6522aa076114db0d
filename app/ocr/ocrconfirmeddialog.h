#pragma once

// The text recognition window: the image beside its recognised text, with
// copying (also hidden, in one command: recognise, copy, finish).

#include "ocrlanguageconfig.h"
#include "ocrtexthighlightmatcher.h"

#include <zordialog.h>
#include <zorocrtext.h>

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QMenu;
class QPushButton;
class QTextEdit;
class OcrSpeechJob;
class ZorSpeechPlayer;
class RecognitionWindowFrame;
class ZorFlatButton;

namespace ZorOcr {
class ZorOcrError;
class ZorOcrObject;
} // namespace ZorOcr

struct OcrConfirmedDialogParam
{
    QString text;
    ZorOcr::TextBlockList ocrResult;
    QImage image;
    QString languageCode;
    bool showLanguage = false;
    bool directCopy = false;
    int layoutType = 0;
    int punctuationType = 0;
    bool removeSpaces = false;
};

class OcrConfirmedDialog : public ZorDialog
{
    Q_OBJECT
public:
    explicit OcrConfirmedDialog(const OcrConfirmedDialogParam &param, QWidget *parent = nullptr);
    ~OcrConfirmedDialog() override;

    int exec() override;
    void accept() override;
    void reject() override;

    QString getText() const;
    bool copyCurrentTextToClipboard();
    void copyTextBeforeClose();
    void copyOriginalImageToClipboard();
    bool isDirectCopyNextTime() const;
    bool isDirectCopyOnNextTime() const { return isDirectCopyNextTime(); }
    ZorOcr::TextBlockList getOcrResult() const { return m_param.ocrResult; }
    bool hasSourceImage() const { return !m_param.image.isNull(); }
    void clearOcrObject();
    void setOcrResult(const ZorOcr::TextBlockList &result);
    // The image view's per-character selection data and the matcher, both
    // from the shown result.
    void updateImageTextSelection(const ZorOcr::TextBlockList &result);
    void updateSelectedTextHighlight();
    OcrSpeechJob *speechJob() const { return m_speech; }
    QMenu *ttsMenu() const { return m_ttsMenu; }
    void updateTTSButtonState();
    QString currentTTSLanguage() const;
    void startOcr(const ZorOcr::OcrLanguageInfo &info);
    QString languageCode() const { return m_languageCode; }
    RecognitionWindowFrame *frame() const { return m_frame; }
    QTextEdit *textEdit() const { return m_textEdit; }
    QMenu *layoutMenu() const { return m_layoutMenu; }
    QMenu *copySettingsMenu() const { return m_copySettingsMenu; }
    QMenu *languageMenu() const { return m_languageMenu; }
    int baseFontSize() const { return m_baseFontSize; }

    static void showCopySuccessToast();
    static void showNoTextDetectedToast();

Q_SIGNALS:
    void sigRemoveSpacesChanged(bool removeSpaces);
    void sigDirectCopyFinished();
    void sigRecognitionFinished(const ZorOcr::TextBlockList &result);
    void sigCloseSourcePinRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The installed language of that code, else the default one.
    static ZorOcr::OcrLanguageInfo recognitionLanguage(const QString &code);
    // startOcr() in two: the request, then what the window shows of it.
    void submitOcr(const ZorOcr::OcrLanguageInfo &info);
    void showOcrStarted();
    enum class DirectResult { Pending, Accepted, Rejected };

    void initUI();
    void onZorOcrFinished();
    void onZorOcrError(const ZorOcr::ZorOcrError &error);
    void handleCopyShortcut();
    void onBtnCopyClick();
    void updateLanguageButtonText();
    QString languageDisplayName() const;
    void initLayoutMenu();
    void initCopySettingsMenu();
    void initLanguageMenu(const QString &code);
    // Opens a menu below the anchor, kept on the anchor's screen.
    void popupMenu(QMenu *menu, const QPoint &anchor, bool modal);
    // Marks the text handled; copies it when "Copy Text on Close" is on.
    void finishText();
    void finishDirectCopy(DirectResult result);
    void setupTTSMenu();
    OcrSpeechJob *ensureSpeechJob();
    // The text pane's font size in points as styled, -1 when unknown.
    int baseTextFontSize() const;
    // The text pane's size for the chosen step at a pixel ratio.
    void applyTextFontSize(double ratio);
    void onBtnSpeakClick();
    void onTTSDownloadClicked();
    void onTTSError(const QString &message);
    static void showAudioSavedToast();
    void showTTSMenu();
    void scheduleHideTTSMenu();
    bool isTTSMenuHoverActive() const;

    OcrConfirmedDialogParam m_param;
    RecognitionWindowFrame *m_frame = nullptr;
    QTextEdit *m_textEdit = nullptr;
    ZorFlatButton *m_copyButton = nullptr;
    ZorFlatButton *m_speakButton = nullptr;
    ZorFlatButton *m_layoutButton = nullptr;
    QMenu *m_ttsMenu = nullptr;
    ZorSpeechPlayer *m_speechPlayer = nullptr;
    OcrSpeechJob *m_speech = nullptr;
    ZorFlatButton *m_copySettingsButton = nullptr;
    QMenu *m_layoutMenu = nullptr;
    QMenu *m_copySettingsMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QCheckBox *m_copyDirectly = nullptr;
    QWidget *m_languageBlock = nullptr;
    QPushButton *m_languageButton = nullptr;
    QPointer<ZorOcr::ZorOcrObject> m_ocr;
    ZorOcr::OcrLanguageInfo m_language;
    QString m_languageCode;
    int m_layoutType = 0;
    int m_punctuationType = 0;
    int m_verticalReadingOrder = 0;
    bool m_removeSpaces = false;
    bool m_copyTextOnClose = false;
    bool m_highlightSelectedText = false;
    int m_fontSizeStep = 0;
    int m_baseFontSize = -1;
    OcrTextHighlightMatcher m_matcher;
    bool m_closeAfterCopyAll = true;
    bool m_closeAfterCopySelected = false;
    bool m_recognitionFinished = false;
    bool m_textHandled = false;
    DirectResult m_directResult = DirectResult::Pending;
};

// Where a direct copy reports the text recognition feature as used (the
// tutorial's feature 3).
void SetOcrFeatureUsedReporter(std::function<void(int feature)> reporter);

// The window with the "Remove Spaces" setting applied and kept in step; the
// caller runs and deletes it.
OcrConfirmedDialog *CreateConfiguredOcrConfirmedDialog(OcrConfirmedDialogParam param, QWidget *parent = nullptr);
