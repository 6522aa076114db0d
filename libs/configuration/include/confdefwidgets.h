#pragma once

// Default editor rows of the plain kinds: integer, switch, font, and the
// push-button row that custom editors derive from.

#include "configitemwidget.h"
#include "zorconfiguration_export.h"

#include <QFont>
#include <QSpinBox>

#include <functional>

class ColorSelectButton;
class QCheckBox;
class QPushButton;

// The wheel steps the value only while the box has focus; otherwise the page scrolls.
class ZORCONFIGURATION_EXPORT QSpinBoxDisableWheel : public QSpinBox
{
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

namespace KvConf {

class ZORCONFIGURATION_EXPORT ConfDefWidgetInt32 : public ConfigItemWidget
{
public:
    ConfDefWidgetInt32(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);
    void loadConf() override;
    QSpinBoxDisableWheel *spinBox() const { return mSpinBox; }

private:
    QSpinBoxDisableWheel *mSpinBox = nullptr;
};

class ZORCONFIGURATION_EXPORT ConfDefWidgetBool : public ConfigItemWidget
{
public:
    ConfDefWidgetBool(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);
    void retranslateUi() override;
    void loadConf() override;
    QCheckBox *checkBox() const { return mCheckBox; }

private:
    QCheckBox *mCheckBox = nullptr;
};

class ZORCONFIGURATION_EXPORT ConfDefWidgetQColor : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfDefWidgetQColor(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);
    void restoreDefault() override;
    void loadConf() override;
    // The theme's colour an invalid stored colour stands for, by key.
    static QColor placeholderColor(const QString &key);
    ColorSelectButton *colorButton() const { return mColorButton; }
    QPushButton *restoreButton() const { return mRestoreButton; }

private:
    ColorSelectButton *mColorButton = nullptr;
    QPushButton *mRestoreButton = nullptr;
};

class ZORCONFIGURATION_EXPORT ConfDefWidgetQFont : public ConfigItemWidget
{
    Q_OBJECT
public:
    // Shows a font dialog; returns false when the user cancelled.
    using FontDialog = std::function<bool(const QFont &initial, QWidget *parent, QFont *chosen)>;

    ConfDefWidgetQFont(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);
    void loadConf() override;
    void chooseFont();
    QPushButton *fontButton() const { return mButton; }

    // Tests answer the dialog themselves.
    static FontDialog fontDialog;

private:
    QPushButton *mButton = nullptr;
};

class ZORCONFIGURATION_EXPORT ConfDefWidgetButton : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfDefWidgetButton(ConfItem *item, QWidget *parent);
    void setColor(const QColor &color);
    void loadConf() override;

protected:
    QPushButton *mButton = nullptr;
};

} // namespace KvConf
