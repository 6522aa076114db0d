#pragma once

// Buttons for a list of action button descriptions. BtnActionGroup puts the
// first-area records on an actions bar and the second-area ones in a "more"
// panel behind a dot button; clicks come back as the records' values, either
// as plain triggers or as a single selection with a shadow button standing
// for the last-used button of the panel. BtnRadioGroup keeps one selection
// over buttons made elsewhere.

#include <QList>
#include <QObject>
#include <QVariant>

class ActionsBar;
class BtnActionInfo;
class DotLabelWidthFloatPanel;
class FloatPanelBtnActionGroup;
class QAbstractButton;
class ZorIconButton;

// The selection rules both groups share, over the buttons' value property.
class BtnSelectionRules : public QObject
{
    Q_OBJECT
public:
    BtnSelectionRules(const char *valueProperty, QObject *parent);

    QAbstractButton *getSelectedBtn() const;
    QVariant getSelectedMode() const;
    QVariant valueOf(const QAbstractButton *button) const;
    const QList<QAbstractButton *> &buttons() const { return btnList; }

    bool keepOneSelected = false;
    bool swapPairOnUncheck = false;
    bool btnEnabled = true;

Q_SIGNALS:
    void sigSelected(QVariant value, QAbstractButton *btn, QAbstractButton *lastSelectBtn);
    void sigUnSelected(QVariant value, QAbstractButton *btn, QAbstractButton *nextSelectBtn);

protected:
    void appendButton(QAbstractButton *button, const QVariant &value, bool checkable);
    // Drops the selection, then enables or disables every button.
    void enableButtons(bool enable);
    // The rules for a click that left `button` checked or unchecked.
    virtual void applyClick(QAbstractButton *button, bool checked);
    void selectOnly(QAbstractButton *button);

    QList<QAbstractButton *> btnList;

private:
    const char *mValueProperty;
};

class BtnRadioGroup : public BtnSelectionRules
{
    Q_OBJECT
public:
    explicit BtnRadioGroup(QObject *parent = nullptr);

    void addButton(QAbstractButton *button, const QVariant &mode);
    void clearSelectedButton();
    void setEnable(bool enable);
    // Checks the buttons of `mode` without a click; signals the change.
    void setSelectMode(const QVariant &mode);
};

class BtnActionGroup : public BtnSelectionRules
{
    Q_OBJECT
public:
    enum SelectType {
        NoSelect = 0,
        SingleSelect = 1,
    };

    static constexpr ushort kShadowGlyph = 0xE61B;

    BtnActionGroup(QList<BtnActionInfo *> *list, ActionsBar *bar, SelectType type, bool hasMoreArea);

    void addButton(QAbstractButton *button, const QVariant &value);
    void setSelectMode(const QVariant &value);
    void clearSelectedButton();
    void setEnable(bool enable);
    static QVariant getBtnValue(const QAbstractButton *button);
    BtnActionInfo *getSecondAreaShadowInfo() const;

    ZorIconButton *shadowButton() const { return shadowBtn; }
    QWidget *gapLineWidget() const { return gapLine; }
    DotLabelWidthFloatPanel *dotButton() const { return dotPanel; }
    FloatPanelBtnActionGroup *morePanel() const { return mMorePanel; }
    // Rebuilds every button from the records, as after the editor changed them.
    void onRefreshActionBar();

Q_SIGNALS:
    void sigTriggered(QVariant value, QAbstractButton *btn);
    void sigRefreshActionBar();

protected:
    void applyClick(QAbstractButton *button, bool checked) override;

private:
    void initButtons();
    void setShadowBtn(QAbstractButton *target);
    void onShadowBtnClicked(bool checked);

    bool hasMoreArea = false;
    SelectType selectType = NoSelect;
    ZorIconButton *shadowBtn = nullptr;
    QWidget *gapLine = nullptr;
    QWidget *insertBefore = nullptr;
    ActionsBar *actionsBar = nullptr;
    QList<BtnActionInfo *> *infoList = nullptr;
    DotLabelWidthFloatPanel *dotPanel = nullptr;
    FloatPanelBtnActionGroup *mMorePanel = nullptr;
};
