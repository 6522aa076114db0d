#pragma once

// The "Use the same color for all tools" row of the "Mark" page with its
// "Edit Color Palette" button, and the palette window that button opens:
// the common palette, the marker's palette and the layout of both, each
// stored the moment it changes.

#include "configitemwidget.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class ZorColorPalette;
class ZorComboBox;

namespace KvConf {

class ConfWidgetColorPalette : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetColorPalette(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void retranslateUi() override;
    void loadConf() override;

    QCheckBox *checkBox() const { return mCheck; }
    QPushButton *editButton() const { return mEditButton; }

public Q_SLOTS:
    void onEditPalette();
    void onCheck(bool checked);

private:
    QCheckBox *mCheck = nullptr;
    QPushButton *mEditButton = nullptr;
};

} // namespace KvConf

class EditPaletteDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditPaletteDialog(QWidget *parent = nullptr);
    ~EditPaletteDialog() override;

    void onCmbLayoutCurrentIndexChanged(int index);
    void onRestoreDefault();
    void updateQSS();

    ZorComboBox *layoutBox() const;
    ZorColorPalette *commonPalette() const { return mCommon; }
    ZorColorPalette *markPalette() const { return mMark; }

private:
    struct Form;
    ZorColorPalette *createPalette(const QString &key);

    std::unique_ptr<Form> mForm;
    ZorColorPalette *mCommon = nullptr;
    ZorColorPalette *mMark = nullptr;
};
