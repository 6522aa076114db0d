#pragma once

// The table recognition window: sends an image of a table to the table
// recognition service, shows the workbook it returns in an editable grid
// beside the image, and copies, saves, prints or opens it. It keeps its
// workbook in a file: the pin's own, or a new temporary one.

#include "zortablerecselection.h"
#include "zortablerecsizing.h"

#include <zordialog.h>

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QVariant>
#include <QVector>

class QActionGroup;
class QLabel;
class QMenu;
class QPrinter;
class RecognitionWindowFrame;
class ZorFlatButton;
class ZorNetworkReply;
class ZorTableRecExcelTableView;
class ZorTableRecUndoManager;
class ZorTableRecWorkbook;
struct ZorTableRecClearedCell;

struct ZorTableRecDialogParam
{
    QImage image;
    QByteArray tableData;
    QString tableFilePath;
    bool recognize = false;
};

class ZorTableRecDialog : public ZorDialog
{
    Q_OBJECT
public:
    using TableSelectionState = ZorTableRecSelectionState;

    explicit ZorTableRecDialog(const ZorTableRecDialogParam &param, QWidget *parent = nullptr);
    ~ZorTableRecDialog() override;

    // False, after the refusal box on `parent`, for an image the service
    // does not take.
    static bool validateImageForTableRecognition(const QImage &image, QWidget *parent);

    void startRecognition();
    void abortRecognition();
    bool setTableData(const QByteArray &bytes);
    QByteArray parseTableData(const QByteArray &body) const;
    bool loadTableFile(const QString &path);
    QString tableFilePath() const { return m_tableFilePath; }
    QByteArray currentTableData() const;
    bool saveToFile(const QString &path);
    bool hasSourceImage() const { return !m_image.isNull(); }

    // Export.
    QString tableHtml(bool selectionOnly) const;
    QString tableText(bool selectionOnly) const;
    bool copyTableToClipboard(bool selectionOnly);
    static void showCopySuccessToast();
    static void printHtml(const QString &html, QPrinter *printer);

    // Editing commands.
    void showTableContextMenu(const QPoint &globalPos);
    // The context menu as it would open, for the caller to run or inspect.
    QMenu *buildTableContextMenu();
    bool zoomTableView(double scaleFactor, const QPoint &viewportPos);
    void deleteSelectedRowsOrColumns();
    void undoLastTableEdit();
    void redoLastTableEdit();
    void clearSelectedCells() { clearCells(false); }
    void clearCells(bool currentCellOnly);
    void mergeSelectedCells();
    void unmergeSelectedCells();
    void insertSelectedRows(bool below);
    void insertSelectedColumns(bool right);
    void removeSelectedRows();
    void removeSelectedColumns();
    void printSelectedTable();
    void saveSelectedTable();
    void openSelectedTableInExcel();
    // The selected rectangle written to a new file of our own, moved to A1;
    // empty when there is no selection or the write failed.
    QString prepareSelectedTableFile();
    // The selected rectangle or the whole table written to path.
    bool saveTableRangeToFile(const QString &path, bool selectionOnly);
    void refreshTableViewForDpi();

    // Actions of the button row.
    void onBtnSaveClick();
    void onBtnPrintClick();
    void onBtnOpenExcelClick();
    void onBtnCopyClick() { copyTableToClipboard(false); }
    QString defaultSavePath() const;
    bool ensureCurrentTableFile();
    void onTableBorderStyleChanged(int value);
    void onContentAlignmentChanged(int value);
    static QString openInApplicationText();
    static QString openSelectionInApplicationText();
    // Prints the whole table on the printer (no dialog); false when there is nothing to print.
    bool printTableOn(QPrinter *printer, bool selectionOnly) const;

    // What tests and the tutorial look at.
    ZorTableRecExcelTableView *tableView() const { return m_tableView; }
    ZorTableRecWorkbook *workbook() const { return m_workbook; }
    ZorTableRecUndoManager *undoManager() const { return m_undoManager; }
    RecognitionWindowFrame *frame() const { return m_frame; }
    QWidget *errorPane() const { return m_errorPane; }
    QString errorText() const;
    bool isRecognizing() const { return m_recognizing; }
    double zoomFactor() const { return m_zoomFactor; }
    int borderStyle() const { return m_borderStyle; }
    int contentAlignment() const { return m_contentAlignment; }
    QMenu *settingsMenu() const { return m_settingsMenu; }
    ZorFlatButton *openButton() const { return m_openButton; }

Q_SIGNALS:
    void sigCloseSourcePinRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initUI();
    // What the window's sizing rules measure, at a pixel ratio.
    TableRecSizing::Inputs sizingInputs(double ratio) const;
    void buildErrorPane();
    void initSettingsMenu();
    void showSettingsMenu();
    void connectTableView();
    void handleRecognitionFinished(const QByteArray &body);
    void handleRecognitionError(const QString &reason);
    void showWaiting();
    void hideWaiting();
    void showContent();
    // signInOffered: the failure was for want of a sign-in; Sign in and Retry show.
    void showError(const QString &text, bool signInOffered = false);
    QString ensureWritableTableFilePath() const;
    void applyWorkbookToView();
    void captureOriginalContentAlignments();
    void applyContentAlignmentToView();
    void rewriteTableFile();
    void showTableActionError(const QString &title, const QString &message);
    void rememberTableSaveDir(const QString &path);
    TableSelectionState captureTableSelectionState() const;
    bool restoreTableState(const QByteArray &stateBytes, const TableSelectionState &selection);
    void prepareForTableStructureChange();
    void finishTableStructureChange();
    bool removeTableSections(Qt::Orientation orientation, int first, int count);
    void removeSelectedSections(Qt::Orientation orientation);
    bool applyClearedCells(const QVector<ZorTableRecClearedCell> &cells, const TableSelectionState &selection,
                           bool restore);
    // A value typed into a cell becomes one undo step.
    void showSavedToast(const QString &path);
    void recordCellEdit(const QModelIndex &index, const QVariant &before, const QString &beforeFormula,
                        const QString &beforeFormat);
    bool applyCellValue(int row, int column, const QVariant &value, const QString &formula, const QString &format);

    QImage m_image;
    QByteArray m_initialTableData;
    QString m_tableFilePath;
    bool m_recognizeOnOpen = false;
    double m_pixelRatio = 1.0;
    bool m_recognizing = false;
    double m_zoomFactor = 1.0;
    bool m_tableChangeInProgress = false;
    ZorNetworkReply *m_currentReply = nullptr;
    ZorTableRecUndoManager *m_undoManager = nullptr;
    ZorTableRecWorkbook *m_workbook = nullptr;
    RecognitionWindowFrame *m_frame = nullptr;
    QWidget *m_errorPane = nullptr;
    QLabel *m_errorText = nullptr;
    ZorFlatButton *m_errorSignInButton = nullptr;
    ZorFlatButton *m_errorRetryButton = nullptr;
    ZorFlatButton *m_settingsButton = nullptr;
    ZorFlatButton *m_openButton = nullptr;
    QMenu *m_settingsMenu = nullptr;
    int m_borderStyle = 0;
    int m_contentAlignment = 0;
    QMap<QPair<int, int>, QVariant> m_originalAlignments;
    ZorTableRecExcelTableView *m_tableView = nullptr;
};
