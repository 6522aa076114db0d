#pragma once

// The file pin: a grid of files (copied in the file manager, dropped, or
// listed as "code/file-list"), each cell with the file's icon, name and
// size. Its menu opens a file, copies files or paths and shows a file in
// the file manager; copying or dragging the pin hands the files on.

#include "pinwindow.h"
#include "pinwindowrouteentry.h"

#include <QFileInfo>
#include <QFont>
#include <QGraphicsItem>
#include <QIcon>
#include <QPointer>
#include <QUrl>

#include <functional>

class QGraphicsSimpleTextItem;

class PinGraphicsFileItem : public QGraphicsItem
{
public:
    static constexpr double kMargin = 5.0;
    static constexpr double kCellWidth = 250.0;
    static constexpr int kIconSide = 48;

    PinGraphicsFileItem(const QUrl &url, bool fullWidthName, QGraphicsItem *parent, double pixelRatio);
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QUrl url() const { return m_url; }
    QString nameText() const { return m_name; }
    QRectF nameRect() const { return m_nameRect; }
    void setHighlighted(bool on);

private:
    double m_margin = kMargin;
    double m_pixelRatio = 1.0;
    QSize m_iconSize{kIconSide, kIconSide};
    QRectF m_bounds;
    QIcon m_icon;
    QUrl m_url;
    QFileInfo m_info;
    QString m_name;
    QString m_size;
    QFont m_nameFont;
    QFont m_sizeFont;
    double m_cellWidth = kCellWidth;
    bool m_fullWidthName = true;
    bool m_highlighted = false;
    QRectF m_iconRect;
    QRectF m_nameRect;
    QRectF m_sizeRect;
};

class PinGraphicsFileListItem : public QGraphicsItem
{
public:
    PinGraphicsFileListItem();
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
    // Lays the files out in the largest grid that fits maxSize; a grid too
    // small for all of them ends with a label giving the total.
    void layoutFiles(const QList<QUrl> &urls, const QSize &maxSize, double ratio);
    QList<PinGraphicsFileItem *> cells() const { return m_cells; }
    QGraphicsSimpleTextItem *totalLabel() const { return m_total; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

private:
    QRectF m_rect;
    QList<PinGraphicsFileItem *> m_cells;
    QGraphicsSimpleTextItem *m_total = nullptr;
    int m_columns = 0;
    int m_rows = 0;
};

class PinWindowFile : public PinWindow
{
    Q_OBJECT
public:
    static constexpr const char *kUrlList = "UrlList";
    static constexpr const char *kFileItemPixelRatio = "FileItemPixelRatio";
    static constexpr const char *kFileListMaxSzie = "FileListMaxSzie";

    explicit PinWindowFile(const QList<QUrl> &urls);
    explicit PinWindowFile(PinDataItem &row);

    static PinWindowRouteEntry pinWindowRouteEntry();
    static PinWindowFile *fromQMimeData(const QMimeData *mime);
    static PinWindowFile *fromDataItem(PinDataItem &row);
    // The local files of "code/file-list" bytes: file URLs one a line, up to
    // the first NUL; bare paths are dropped.
    static QList<QUrl> parseCodeFileList(const QByteArray &bytes);
    // Mime data that file managers read as copied files.
    static QMimeData *filesMimeData(const QList<QUrl> &urls);
    // How Open hands a file to the desktop; tests replace it.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpenerForTests(Opener opener);
    using Revealer = std::function<void(const QString &)>;
    static void setRevealerForTests(Revealer revealer);

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("File"); }
    QList<QUrl> urls() const;
    PinGraphicsFileListItem *listItem() const { return m_list; }
    PinGraphicsFileItem *selectedItem() const { return m_selected; }
    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;
    // Chooses the cell under a point of the pin's plane (zorscreenpixels.h)
    // as the menu's item.
    void selectItemAt(const QPointF &onPlane);

    QAction *actionOpen();
    QAction *actionCopySelectedFile();
    QAction *actionCopyAll();
    QAction *actionCopySelectedFilePath();
    QAction *actionCopyAllFilePath();
    QAction *actionRevealInExplorerView();

protected:
    QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap) override;

private:
    void init();
    void onRightMenuHide();
    void putFiles(const QList<QUrl> &urls);
    static QString nativePath(const QUrl &url);

    PinGraphicsFileListItem *m_list = nullptr;
    PinGraphicsFileItem *m_selected = nullptr;
    QPointer<QAction> m_open;
    QPointer<QAction> m_copySelected;
    QPointer<QAction> m_copyAll;
    QPointer<QAction> m_copySelectedPath;
    QPointer<QAction> m_copyAllPath;
    QPointer<QAction> m_reveal;
};
