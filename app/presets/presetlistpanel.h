#pragma once

// The left column of the preset manager: the presets in stored order, one
// two-line row each, reordered by dragging, with a footer holding the count,
// the restore button and "+ New". It only shows and reorders; the manager
// owns and stores the list.

#include "presetcolumn.h"
#include "presetshotrect.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QLabel;
class QListView;

namespace ZorWidget2 {
class Divider;
class IconButton;
class PushButton;
class ScrollBar;
} // namespace ZorWidget2

class PresetListModel : public QAbstractListModel
{
public:
    static constexpr const char *kRowMimeType = "application/x-zorbel-screenshot-preset-row";
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole = Qt::UserRole + 2 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    void setPresets(const QList<PresetShotRect> &presets);
    QList<PresetShotRect> presets() const { return m_presets; }

    static QByteArray rowPayload(int row);

private:
    QList<PresetShotRect> m_presets;
};

class PresetListDelegate : public QStyledItemDelegate
{
public:
    static constexpr const char *PIXEL_RATIO_PROPERTY = "presetPixelRatio";
    static constexpr const char *TITLE_COLOR_PROPERTY = "presetTitleColor";
    static constexpr const char *SUBTITLE_COLOR_PROPERTY = "presetSubtitleColor";
    static constexpr const char *SELECTED_TITLE_COLOR_PROPERTY = "presetSelectedTitleColor";
    static constexpr const char *SELECTED_BACKGROUND_PROPERTY = "presetSelectedBackground";

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class PresetListPanel : public PresetColumn
{
    Q_OBJECT
public:
    explicit PresetListPanel(QWidget *parent = nullptr);

    void setPresets(const QList<PresetShotRect> &presets);
    QList<PresetShotRect> presets() const;
    int currentIndex() const;
    void setCurrentIndex(int row);
    void setRestoreDefaultsEnabled(bool enabled);

    QListView *listView() const { return m_view; }
    PresetListModel *model() const { return m_model; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void sigCurrentIndexChanged(int row);
    void sigNewRequested();
    void sigRestoreDefaultsRequested();
    void sigPresetsReordered(const QList<PresetShotRect> &presets);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;
    void retranslateUi() override;
    void restyle() override;

private:
    void refreshScrollBar();
    void updateCount();
    void updateMetrics();
    void updatePalette();
    void placeDivider();

    PresetListModel *m_model;
    QWidget *m_listArea;
    QListView *m_view;
    ZorWidget2::ScrollBar *m_scrollBar;
    QWidget *m_footer;
    QLabel *m_titleLabel;
    QLabel *m_countLabel;
    ZorWidget2::IconButton *m_restoreButton;
    ZorWidget2::PushButton *m_newButton;
    ZorWidget2::Divider *m_divider;
    bool m_silent = false;
};
