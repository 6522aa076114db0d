#pragma once

// The Magnifier tool's option bar: shape, pen width, link type,
// magnification, the erase-mark, anti-alias and shadow switches and the
// colour. While the link type list is open the magnifiers hide their lens,
// link and source outline behind it.

#include "editactions.h"

#include <QCursor>

class BtnRadioGroup;
class QAbstractButton;
class QLinkTypeComboBox;
class ZorColorPalette;

namespace EditCtrl {
class CheckBox;
class MagnificationSizeCtrl;
class PenSizeCtrl;
} // namespace EditCtrl

class MagnifierActions : public EditActions
{
    Q_OBJECT
public:
    explicit MagnifierActions(QObject *parent = nullptr);

    void setActionsBar(ActionsBar *bar, int layer) override;
    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mPreEditCursor; }

    EditCtrl::PenSizeCtrl *penWidthCtrl() const { return mPenWidthCtrl; }
    BtnRadioGroup *shapeGroup() const { return mShapeGroup; }
    EditCtrl::CheckBox *antiAliasCheckBox() const { return mAntiAliasCheckBox; }
    QLinkTypeComboBox *linkTypeComboBox() const { return mLinkTypeComboBox; }
    EditCtrl::MagnificationSizeCtrl *magnificationCtrl() const { return mMagnificationCtrl; }
    EditCtrl::CheckBox *eraseMarkCheckBox() const { return mEraseMarkCheckBox; }
    EditCtrl::CheckBox *shadowCheckBox() const { return mShadowCheckBox; }

public Q_SLOTS:
    void configSetPenWidth(double width);
    void configSetLinkType(int linkType);
    void configSetMagnificationValue(double value);
    void configSetEraserMark(bool on);
    void configSetShowShadow(bool on);
    void configSetStrokeColor(const QColor &color);
    void onLinkTypePopupOpened();
    void onLinkTypePopupClosed();

Q_SIGNALS:
    void sigHideMagnifierChildren();
    void sigShowMagnifierChildren();

private:
    void setShapeGroup(ActionsBar *bar, int layer);
    EditCtrl::CheckBox *addCheckBox(ActionsBar *bar, int layer, const QString &text);

    EditCtrl::PenSizeCtrl *mPenWidthCtrl = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    BtnRadioGroup *mShapeGroup = nullptr;
    EditCtrl::CheckBox *mAntiAliasCheckBox = nullptr;
    QLinkTypeComboBox *mLinkTypeComboBox = nullptr;
    EditCtrl::MagnificationSizeCtrl *mMagnificationCtrl = nullptr;
    EditCtrl::CheckBox *mEraseMarkCheckBox = nullptr;
    EditCtrl::CheckBox *mShadowCheckBox = nullptr;
    QAbstractButton *mRectButton = nullptr;
    QCursor mPreEditCursor;
};
