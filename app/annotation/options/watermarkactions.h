#pragma once

// The watermark's options. They act on the session's one watermark item:
// each change is stored and then updates the item, creates it for a text,
// or deletes it (undoably) when the text is cleared.

#include "editactions.h"

class FloatPanelWatermarkStyle;
class IconLabelWithFloatPanel;
class QAbstractButton;
class QComboBox;
class QWheelEvent;
class TrigerGraphicEditManage;
class WatermarkLineEdit;
class ZorComboBox;

class WatermarkActions : public EditActions
{
    Q_OBJECT
public:
    explicit WatermarkActions(QObject *parent = nullptr);

    void loadConfig() override;
    bool applyPickedColor(const QColor &color) override;
    void setActionsBar(ActionsBar *bar, int layer) override;

    WatermarkLineEdit *textField() const { return mTextField; }
    FloatPanelWatermarkStyle *stylePanel() const { return mStylePanel; }

public Q_SLOTS:
    void configSetText(const QString &text);
    void configSetPosition(int position);
    void configSetOpacity(double opacity);
    void configSetFontSize(double size);
    void configSetGap(double gap);
    void configSetColor(const QColor &color);
    void configSetFontFamily(const QString &family);
    // The wheel over the bar steps the text size by one.
    void configSetSizeByWheel(QWheelEvent *event);

private:
    void applyItemRule();

    QComboBox *mFamilyBox = nullptr;
    ZorComboBox *mPositionBox = nullptr;
    TrigerGraphicEditManage *mSession = nullptr;
    WatermarkLineEdit *mTextField = nullptr;
    IconLabelWithFloatPanel *mStyleLabel = nullptr;
    FloatPanelWatermarkStyle *mStylePanel = nullptr;
    QAbstractButton *mOutlineButton = nullptr;
};
