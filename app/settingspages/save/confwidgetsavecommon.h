#pragma once

// What the four save editors share: the live path field with its suffix
// selector, the check and preview of the template, the folder buttons, the
// "Variable Reference" link and the bold group box of a changed editor.

#include "configitemwidget.h"
#include "confstorage.h"

#include <QStringList>

class QBoxLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class ZorSuffixComboLineEdit;

namespace KvConf {

class ConfWidgetSaveCommon : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetSaveCommon(ConfItem *item, QWidget *parent);

    QWidget *getLabelWidget() override { return nullptr; }
    void refreshLabelState() override;

    static const QStringList &imageSuffixes();

    void onPathChange(const QString &text);
    void refreshFormatSelector(const QString &path);
    void setError(const QString &message);
    QString currentPathExtension(const QString &path) const;
    void setPathExtension(const QString &suffix);
    void openFolder();
    void changeFolder();

    ZorSuffixComboLineEdit *pathEdit() const { return mPathEdit; }
    QLineEdit *previewEdit() const { return mPreview; }
    QGroupBox *groupBox() const { return mGroupBox; }
    QPushButton *openFolderButton() const { return mOpenFolder; }

protected:
    void init(QLineEdit *path, QLineEdit *preview, QGroupBox *box, bool fileNameOnly);
    void initButton(QPushButton *openFolder, QPushButton *changeFolder);
    void addVariableReferenceLink(QBoxLayout *layout, QWidget *title);
    // Stores one of the editor's sub-settings ("<key>.<name>") and refreshes the marker.
    template <typename T> void storeSubSetting(const char *name, const T &value)
    {
        ConfStorage::instance()->set(mItem->key() + QLatin1Char('.') + QLatin1String(name), value);
        refreshLabelState();
    }

    ZorSuffixComboLineEdit *mPathEdit = nullptr;
    QLineEdit *mPreview = nullptr;
    QGroupBox *mGroupBox = nullptr;
    QPushButton *mOpenFolder = nullptr;
    QPushButton *mChangeFolder = nullptr;
    ZorSuffixComboLineEdit *mSuffixSelector = nullptr;
    bool mFileNameOnly = false;
};

} // namespace KvConf
