#pragma once

// The text tool's options: bold, italics, the outline and background
// switches with their panels, font family and size, and colour. The wheel
// over the bar steps the size.

#include "editactions.h"

#include <QCursor>

class FloatPanelTextBackground;
class FloatPanelTextOutline;
class IconButtonWithFloatPanel;
class QAbstractButton;
class QWheelEvent;
class ZorComboBox;
class ZorFontComboBox;

class TextEditActions : public EditActions
{
    Q_OBJECT
public:
    static constexpr double kSmallestWheelSize = 5;
    static constexpr double kLargestWheelSize = 100;

    // The minimum size follows the pixel ratio, by default the one of the
    // screen under the pointer.
    explicit TextEditActions(QObject *parent = nullptr, double pixelRatio = 0);

    void loadConfig() override;
    QCursor *getPreEditCursor() override { return &mCursor; }
    void setActionsBar(ActionsBar *bar, int layer) override;

    double minimumFontSize() const { return mMinimumFontSize; }
    ZorComboBox *sizeBox() const { return mSizeBox; }
    // A size as the size box shows it: whole, or with two decimals.
    static QString sizeText(double size);

public Q_SLOTS:
    void configSetBlod(bool value);
    void configSetItalics(bool value);
    void configSetOutline(bool value);
    void configSetOutlineSize(double value);
    void configSetOutlineColor(const QColor &color);
    void configSetBackground(bool value);
    void configSetBackgroundColor(const QColor &color);
    void configSetBackgroundOpacity(double value);
    void configSetBackgroundRounded(double value);
    void configSetBackgroundPadding(double value);
    void configSetFamily(const QString &family);
    void configSetSize(const QString &text);
    void configSetColor(const QColor &color);
    void configSetSizeByWheel(QWheelEvent *event);

private:
    QAbstractButton *mBoldButton = nullptr;
    QAbstractButton *mItalicsButton = nullptr;
    IconButtonWithFloatPanel *mOutlineButton = nullptr;
    FloatPanelTextOutline *mOutlinePanel = nullptr;
    IconButtonWithFloatPanel *mBackgroundButton = nullptr;
    FloatPanelTextBackground *mBackgroundPanel = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    ZorFontComboBox *mFamilyBox = nullptr;
    ZorComboBox *mSizeBox = nullptr;
    QCursor mCursor;
    double mMinimumFontSize;
};
