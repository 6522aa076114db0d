#pragma once

// The one settings window: the page list on the left, the shown page's rows
// (or its own widget) on the right, and the two restore buttons. Its size,
// place, screen and maximised state are kept in the local key-value store.

#include "zorconfiguration_export.h"

#include <QChar>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QModelIndex>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QGridLayout;
class QGroupBox;
class QLabel;
class QStandardItem;
class QStandardItemModel;

namespace KvConf {

class ConfigItemWidget;
class ConfItem;
class KvConfManage;
struct ConfigurationWindowForm;

class ZORCONFIGURATION_EXPORT ConfigurationWindow : public QMainWindow
{
    Q_OBJECT
public:
    // A stored placement, in units of the screen's pixel ratio and relative
    // to the available area; `earlier` is an absolute rectangle of an older
    // scheme. Kept unrounded, so a window reopens on the same pixel at any ratio.
    struct StoredPlacement {
        bool hasNormal = false;
        QPointF position;
        QSizeF size = QSizeF(768, 600);
        QRect earlier;
    };

    explicit ConfigurationWindow(KvConfManage *registry);
    ~ConfigurationWindow() override;

    static ConfigurationWindow *showSingleWindow(KvConfManage *registry);
    static void setStayOnTop(bool stayOnTop);
    static ConfigurationWindow *instance();

    // The window rectangle for a screen's available area and full geometry
    // (both null without a screen), its ratio and what was stored.
    static QRect placementRect(const QRect &available, const QRect &screenGeometry, double ratio,
                               const StoredPlacement &stored);

    static QMap<QString, QChar> mIconMap;

    double pixelRatio() const { return mPixelRatio; }
    void switchToView(const QString &pageName);
    void refreshConfigItemLabels();
    QList<ConfigItemWidget *> itemWidgets() const { return mItemWidgets; }
    QString currentPageName() const;

public Q_SLOTS:
    void restorePageDefault();
    void restoreAllDefault();
    void retranslateUi();
    void loadQss();
    void onClassItemChange(const QModelIndex &current, const QModelIndex &previous);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onClassItemClick(const QModelIndex &index);
    void addClassLabel(const QString &groupName);
    void addItemWidget(ConfItem *item, QGroupBox *box, QGridLayout *grid);
    void addClassItemWidgets(const QString &groupName, const QList<ConfItem *> &items, int pageFlags);
    void clearConfigItem();
    void refreshItemIcon();
    void initConfigClassList();
    void initAppearance();
    void saveWindowPlacement();
    // Keeps the window within a monitor's available area.
    void updateWindowConstraints(const QRect &area);
    bool confirmRestore(const char *message);

    double mPixelRatio = 1.0;
    std::unique_ptr<ConfigurationWindowForm> mForm;
    QStandardItemModel *mModel = nullptr;
    KvConfManage *mRegistry = nullptr;
    QList<ConfigItemWidget *> mItemWidgets;
    QList<QLabel *> mGroupLabels;
    QMap<QStandardItem *, QString> mRowPages;
    QModelIndex mCurrentPage;

    static ConfigurationWindow *mInstance;
};

} // namespace KvConf
