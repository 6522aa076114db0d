#pragma once

// The magnifier's colour text formats: the settings row that opens the list
// manager, the manager (enable, add, edit, delete, reorder; stored on OK
// only) and the dialog that edits one format with a live preview.

#include "configitemwidget.h"
#include "zorcolorformatlist.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class ColorFormatListWidget : public KvConf::ConfigItemWidget
{
    Q_OBJECT
public:
    ColorFormatListWidget(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *CreatConfWidget(KvConf::ConfItem *item, QWidget *parent);

    void loadConf() override;

public Q_SLOTS:
    void onManageButtonClicked();

Q_SIGNALS:
    void formatsChanged();
};

class ColorFormatManageDialog : public QDialog
{
    Q_OBJECT
public:
    ColorFormatManageDialog(const QString &formatsString, QWidget *parent);

    QString getFormatsString() const;
    QListWidget *list() const { return mList; }

    void refreshList();
    void editFormat(int row);
    void deleteFormat(int row);
    void toggleFormat(int row);
    QListWidgetItem *createListItem(const ColorFormatItem &item);

public Q_SLOTS:
    void onAddFormat();
    void onItemDoubleClicked(QListWidgetItem *item);

private:
    void mirrorCheckState(QListWidgetItem *row);
    void showContextMenu(const QPoint &pos);

    QList<ColorFormatItem> mFormats;
    QListWidget *mList = nullptr;
};

class ColorFormatEditDialog : public QDialog
{
    Q_OBJECT
public:
    ColorFormatEditDialog(const ColorFormatItem &item, QWidget *parent);

    ColorFormatItem getFormatItem() const;
    QLineEdit *nameEdit() const { return mNameEdit; }
    QLineEdit *patternEdit() const { return mPatternEdit; }
    QLabel *previewLabel() const { return mPreview; }

    // The placeholders table shown under the edits.
    static QString helpText();

public Q_SLOTS:
    void onFormatChanged();
    void onSaveClicked();

private:
    void setupUI();
    void updatePreview();

    ColorFormatItem mItem;
    QLineEdit *mNameEdit = nullptr;
    QLineEdit *mPatternEdit = nullptr;
    QLabel *mPreview = nullptr;
};
