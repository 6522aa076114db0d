#pragma once

#include "zorformularec_export.h"

#include <zordialog.h>

#include <QImage>
#include <QList>
#include <QPointer>

class FormulaCopyMenu;
class FormulaCountBadgeLabel;
class FixedHintZorImageView;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QVariantAnimation;
class RotatingLabel;
class SrcImageView;
class ZorFlatButton;
class ZorFormulaDisplayWidget;
class ZorFormulaListWidget;
class ZorFormulaRecInterface;
class ZorFormulaRender;

// The formula recognition window: sends a captured image to the recogniser,
// lists and shows the formulas, lets the user edit their LaTeX, copy them
// in six formats, save them and open them in a word processor.
class ZORFORMULAREC_EXPORT ZorFormulaRecDialog : public ZorDialog
{
    Q_OBJECT
public:
    struct Params
    {
    };
    enum MessageType { Success = 0, Information = 1, Warning = 2, Error = 3 };

    explicit ZorFormulaRecDialog(const Params &params, QWidget *parent = nullptr);
    ~ZorFormulaRecDialog() override;

    void recognize(const QImage &image);

    QSize defaultDialogSize(bool showOriginal) const;
    QSize minimumDialogSize(bool showOriginal) const;
    void resetContentSplitterSizes();
    void updateContentSplitterMinimums();
    void applyOriginalImageVisibility(bool visible, bool allowGrow);
    void updateFormulaListSelection(int index);
    void setLoadingIndicator(bool on);
    // The page without formulas, saying `message` (by default that none was recognised).
    void showNoFormulaPage(const QString &message = QString());
    void hideNoFormulaPage();
    void fitImageToView();
    double pixelRatio() const { return m_ratio; }
    int units(double n) const;
    const QList<ZorFormulaRender *> &formulas() const { return m_formulas; }
    bool singleWindowMode() const { return m_closeOtherWindowsOnNewRecognition; }
    int latexFormat() const { return m_latexFormat; }

    // Output and copying.
    QString latexForRender(const QString &latex) const;
    QString latexForDisplay(const QString &latex) const;
    int currentFormulaIndex() const;
    QString currentLatexForFormula(int index) const;
    QStringList selectedLatexList() const;
    QStringList selectedDisplayLatexList() const { return selectedLatexList(); }
    // Why converting the selection gave nothing: a formula's length, or else fallback.
    QString conversionFailure(const QString &fallback) const;
    QString getFormulaMathML(int index);
    bool copyCurrentFormula(int type);
    void handleCopyShortcut();
    void showMessage(MessageType type, const QString &text);
    void showCopySuccessMessage(const QString &text);
    // What an export of every formula leaves out, each named by its LaTeX:
    // the answers the typesetter refused and `unconverted`; empty when none.
    QString leftOutNotice(const QStringList &unconverted = {}) const;
    // `done` as the success toast, or, when the export of every formula
    // (`all`) left some out, as a warning that names them.
    void showExportMessage(const QString &done, bool all, const QStringList &unconverted = {});
    static void handleCopySuccessMessageClose();
    void showCopyMenu();
    void scheduleHideCopyMenu();
    bool isCopyMenuHoverActive() const;
    void updateCopyButtonIcon(int type);
    void refreshLatexEditorText();
    // The editor's LaTeX: as it was given while the user has not edited it,
    // else what he made of it.
    QString editorText() const;
    void copyEditorSelection();
    // The reason shown under the editor; empty for the parse failure text.
    void setLatexEditorInvalid(bool invalid, const QString &reason = QString());
    void initSettingsMenu();

    // Saving and export.
    void saveFormulaFile();
    bool saveFormulaImageToFile(const QString &path);
    bool saveSvgToFile(const QString &path);
    bool saveDocxToFile(const QString &path, bool openAfterSave);
    void openDocx();
    // Exports bound to no control: the selection as an image, as SVG.
    void exportGraphImage();
    void exportSvg();
    // The private folder "Open in Word" writes its documents to.
    static QString docxFolder();

    // Pixel ratio.
    void onPixelRatioChanged(double newRatio);
    void updateQSS(double ratio);
    void refreshWholeLayoutForDpi(double oldRatio, double newRatio);
    void refreshFormulaMenusForDpi(double ratio);
    void updateErrorPageIconSize();
    void updateFormulaCountBadgeShape();

Q_SIGNALS:
    void sigCloseSourcePinRequested();

public Q_SLOTS:
    void onFormulaRenderChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class SvgWrite { Written, NothingToDraw, CannotBegin };
    // Every formula with a layout, stacked in one SVG picture.
    SvgWrite writeAllFormulasSvg(const QString &path, bool allowEmpty);
    QImage selectionImage();
    void buildWidgets();
    QWidget *buildLoadingPage(QWidget *parent);
    QWidget *buildNoFormulaPage(QWidget *parent);
    void onRecognizeFinished(const QStringList &latexList);
    void onRecognizeError(const QString &message);
    // A failure for want of a sign-in offers Sign in and Retry instead of Close.
    void setSignInOffered(bool offered);
    void deleteFormula(int index);
    void deleteAllFormulas();
    // Copy, Save and Open in Word act on formulas: they are live only with some.
    void updateActionButtons();
    void onOriginalToggled(bool checked);
    void onCopyRequested(int type);
    void onLatexEdited();
    void setListColumnVisible(bool visible);
    bool isSingleSelection() const;
    // The Word math of the selection; each formula of all that gives none is
    // added to `unconverted`.
    QStringList ommlOfSelection(bool *stopped, QStringList *unconverted);
    QString defaultFileName(const QString &suffix) const;
    void styleMenu(QMenu *menu, double ratio);
    void loadTransBall();

    double m_ratio = 1.0;
    bool m_applyingRatio = false;
    QImage m_sourceImage;
    QList<ZorFormulaRender *> m_formulas;
    // The recognised answers the typesetter refused, named by every export of all formulas.
    QStringList m_untypeset;
    // What the last Word export left out (leftOutNotice), for the notice after it.
    QString m_docxLeftOut;
    ZorFormulaRecInterface *m_recognizer = nullptr;

    bool m_removeSpacesEnabled = true;
    bool m_closeOtherWindowsOnNewRecognition = false;
    bool m_closeAfterCopyCurrentFormat = false;
    bool m_closeAfterCopySelectedText = false;
    int m_latexFormat = 2;

    QWidget *m_body = nullptr;
    QWidget *m_stack = nullptr;
    QWidget *m_mainPage = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_noFormulaPage = nullptr;
    QWidget *m_actionRow = nullptr;
    ZorFlatButton *m_btnCopy = nullptr;
    ZorFlatButton *m_btnSave = nullptr;
    ZorFlatButton *m_btnOpenDocx = nullptr;
    ZorFlatButton *m_btnSettings = nullptr;
    QCheckBox *m_cBoxOriginal = nullptr;
    QWidget *m_listColumn = nullptr;
    QFrame *m_listFrame = nullptr;
    QLabel *m_listLabel = nullptr;
    FormulaCountBadgeLabel *m_badge = nullptr;
    ZorFormulaListWidget *m_list = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_midWidget = nullptr;
    QSplitter *m_splitter2 = nullptr;
    QFrame *m_latexFrame = nullptr;
    QFrame *m_editorFrame = nullptr;
    QPlainTextEdit *m_editor = nullptr;
    // The LaTeX the editor was given and what it shows of it (few marks on
    // each character): while it shows that unedited, its copies and the
    // render read the given LaTeX.
    QString m_editorGivenText;
    QString m_editorShownText;
    QLabel *m_latexErrorLabel = nullptr;
    ZorFormulaDisplayWidget *m_display = nullptr;
    QWidget *m_srcPane = nullptr;
    SrcImageView *m_viewOriginal = nullptr;
    RotatingLabel *m_loadingIcon = nullptr;
    FixedHintZorImageView *m_loadingView = nullptr;
    QVariantAnimation *m_rotation = nullptr;
    QLabel *m_noFormulaIcon = nullptr;
    QLabel *m_noFormulaText = nullptr;
    QPushButton *m_noFormulaClose = nullptr;
    QPushButton *m_noFormulaSignIn = nullptr;
    QPushButton *m_noFormulaRetry = nullptr;
    FormulaCopyMenu *m_copyMenu = nullptr;
    QMenu *m_settingsMenu = nullptr;
};

// Closes every formula window but the one to keep.
ZORFORMULAREC_EXPORT void CloseOtherFormulaRecDialogs(ZorFormulaRecDialog *keep);
// Formulas as a notice lists them: one a line, each cut to 80 characters.
QString FormulaNamesShown(const QStringList &latexList);
