#pragma once

// Editor rows of the settings window: the row base and the list editor.
// A row reads its value from the settings store by the item's key whenever it
// shows it, and writes a changed value back at once.

#include "kvconfitem.h"
#include "zorconfiguration_export.h"

#include <QFrame>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;

namespace KvConf {

class ZORCONFIGURATION_EXPORT ConfigItemWidget : public QFrame
{
public:
    ConfigItemWidget(ConfItem *item, QWidget *parent);
    ~ConfigItemWidget() override;

    // The label made once (parented to the row's parent, so the settings window
    // can lay it out in its label column); null lets the editor span both columns.
    virtual QWidget *getLabelWidget();
    virtual void retranslateUi();
    virtual void refreshLabelState();
    virtual void restoreDefault();
    virtual void loadConf() = 0;

    ConfItem *item() const { return mItem; }
    QString labelText() const;

    // While set, the "changed" mark shows only when this returns true.
    static std::function<bool()> isChangedLabelBoldEnabled;

protected:
    ConfItem *mItem = nullptr;
    QWidget *mLabelWidget = nullptr;
    QJsonValue mValueAtOpening;
    double mScale = 1.0;
};

class ZORCONFIGURATION_EXPORT ConfWidgetCombobox : public ConfigItemWidget
{
public:
    ConfWidgetCombobox(ConfItem *item, QWidget *parent);

    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    // Plain entries whose text is the stored value; kept untranslated.
    void setSelectItem(const QStringList &texts);
    // Translated entries with integers; with no values an entry's integer is its
    // position, and a value missing for an entry falls back to the position.
    void setSelectItem(const QList<const char *> &texts, const QList<int> &values);

    void setValueInt32(int index);
    void onMultiSelectionChanged();

    void retranslateUi() override;
    void loadConf() override;

    QComboBox *comboBox() const { return mComboBox; }

private:
    QComboBox *mComboBox = nullptr;
    QList<const char *> mItemTexts;
    bool mMultiSelect = false;
};

} // namespace KvConf

Q_DECLARE_METATYPE(QList<const char *>)
