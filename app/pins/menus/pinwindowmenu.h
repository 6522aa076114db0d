#pragma once

// The layer of a pin that owns its right-click menu: the entries in their
// order with check states and shortcut hints, what copy, save and print do,
// the texts the pin was made from, and replacing the pin by a drop.

#include "pinwindowmarkedit.h"

#include <QPointer>

class KeyPassMenu;
class QAction;
class QMenu;

// The pixmap painted at that opacity on a transparent one of the same size
// and ratio; unchanged at 1 or more.
QPixmap PixmapApplyOpacity(const QPixmap &pixmap, double opacity);

class PinWindowMenu : public PinWindowMarkEdit
{
    Q_OBJECT
public:
    static constexpr const char *kMimeHtml = "MimeHtml";
    static constexpr const char *kMimeText = "MimeText";

    explicit PinWindowMenu(QWidget *parent = nullptr);

    // An empty text removes the key.
    void setMimeHtml(const QString &html);
    void setMimeText(const QString &text);
    QString mimeHtml() const;
    QString mimeText() const;
    void recordMimeData(const QMimeData *data);

    // Builds the menu for the event: the entries the pin offers now.
    void buildMenu(KeyPassMenu *menu, QContextMenuEvent *event);
    // The menu for the event, built and styled as it opens; the caller owns it.
    KeyPassMenu *createMenu(QContextMenuEvent *event);
    // highlightFirst: asked for from the keyboard, ready for the arrows.
    void popupMenu(QContextMenuEvent *event, bool highlightFirst = false);
    // Where a menu of that size opens for a point: inside the available area.
    static QPoint menuPosition(const QPoint &point, const QSize &size, const QRect &available);
    // Test seam: runs instead of the menu's modal loop and returns the entry.
    using MenuRunner = std::function<QAction *(QMenu *menu, const QPoint &pos)>;
    static void setMenuRunnerForTests(MenuRunner runner);
    // Runs a popup menu modally (or through the test runner); the chosen entry.
    static QAction *runMenu(QMenu *menu, const QPoint &pos);

    QAction *actionCopyImage();
    QAction *actionCopyRawSizeImage();
    QAction *actionSaveImageAs();
    QAction *actionSaveRawSizeImageAs();
    // Sharing to nearby devices does not exist on this platform.
    QAction *actionAirDrop() { return nullptr; }
    QAction *actionCopyPlainText();
    QAction *actionCopyWithHtml();
    QAction *actionMark();
    QAction *actionHideMark();
    QAction *actionMousePenetration();
    QAction *actionWindowShadow();
    QAction *actionStaysOnTop();
    QAction *actionHideOthers();
    virtual QAction *actionRoiMode(QMenu *menu);
    // Keeps the "Thumbnail Mode" entry in step with the display mode.
    void setDisplayMode(int mode, QPoint globalPos) override;
    using PinWindowTransfer::setDisplayMode;
    QAction *actionSetTitle();
    QAction *actionLock();
    QAction *actionClose();
    QAction *actionDestory();
    QAction *actionCopy();
    QAction *actionConfiguration();
    QAction *actionRightMenuClose(QMenu *menu);
    QAction *actionRightMenuDestory(QMenu *menu);
    static bool rightMenuAddAction(QMenu *menu, QAction *action, QAction *before = nullptr);
    // The key of built-in shortcut `id` (of pin class `listName`, or a
    // common one) beside the entry, when that key runs it on this pin.
    void addHotkeyTipsToAction(QAction *action, int id, const QString &listName = QString()) const;
    // Runs a copy and shows the tip only when the copy changed the
    // clipboard: one that opens a window first leaves the clipboard as it was.
    void copyWithTip(const std::function<void()> &copy, const QString &tip);

    // What copy and save use: the original (true, or by the setting) or
    // what is shown, with the pin's opacity.
    QPixmap getConfiguredExportPixmap(bool original);
    bool isTransformed() const;
    bool isOpacityModified() const;
    // Writes the image and tells the user once the file is there.
    void saveExportTo(const QPixmap &image, const QString &path, bool runAfterSave);
    virtual QString getPathVar(const QString &name, bool *ok);

public Q_SLOTS:
    void onActionCopyImage();
    void onActionSaveAsImage();
    virtual void onDefaultCopy();
    void copyPlainText();
    void copyHtmlText();
    void quickSave();
    void print();
    void replaceWithClipboardData();
    void replaceWithMimeDataData(const QMimeData *data);
    void setWindowShodow(bool checked);
    bool isWindowShodow() const;
    void hideOtherPins();
    void switchToNextPin();
    virtual void moveToNewGroup();
    virtual bool isTranslateState() { return false; }
    virtual void translate(bool checked);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void afterInitWithPinDataItem() override;
    void triggerCopy() override;
    void triggerCopyPlainText() override;
    void triggerClose() override;
    void toggleMarkBar() override;
    void openMenuAtPointer(const QPoint &local, const QPoint &global) override;

    virtual void initMoveToGroupMenu(QMenu *menu);
    virtual void addTypeSpMenu(QContextMenuEvent *, QMenu *) {}

private:
    QAction *makeAction(QPointer<QAction> &slot, const QString &text, int hint, bool checkable = false);
    bool offersOriginal() const;
    // The view's items are offered the menu first; otherwise the pin's own
    // opens at event's place, with its first entry highlighted when asked.
    void offerMenu(QContextMenuEvent *event, bool highlightFirst);

    QPointer<QAction> m_copyImage;
    QPointer<QAction> m_copyRawSizeImage;
    QPointer<QAction> m_saveImageAs;
    QPointer<QAction> m_saveRawSizeImageAs;
    QPointer<QAction> m_copyPlainText;
    QPointer<QAction> m_copyWithHtml;
    QPointer<QAction> m_mark;
    QPointer<QAction> m_hideMark;
    QPointer<QAction> m_mousePenetration;
    QPointer<QAction> m_windowShadow;
    QPointer<QAction> m_staysOnTop;
    QPointer<QAction> m_hideOthers;
    QPointer<QAction> m_roiMode;
    QPointer<QAction> m_setTitle;
    QPointer<QAction> m_lock;
    QPointer<QAction> m_close;
    QPointer<QAction> m_destory;
    QPointer<QAction> m_copy;
    QPointer<QAction> m_configuration;
    bool m_offeringMenuToView = false;
};
