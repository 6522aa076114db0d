#pragma once

// The numbering tool's option bar and its next number: badges take their
// number from here, Z and X raise and lower it, and it follows the largest
// number in use (of the current format, or of all with global numbering).

#include "editactions.h"

#include <QCursor>
#include <QFont>

class ArrowHeadComboBox;
class EmbeddedTextActions;
class QAbstractButton;
class QTimer;
class SerialIndexAdjustWidget;
class SerialStyleButton;
class ZorColorPalette;
class ZorComboBox;

namespace EditCtrl {
class SizeCtrl;
} // namespace EditCtrl

class SerialActions : public EditActions
{
    Q_OBJECT
public:
    explicit SerialActions(QObject *parent = nullptr);

    void setActionsBar(ActionsBar *bar, int layer) override;
    void loadConfig() override;
    QCursor *getPreEditCursor() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // 0 with "start from zero" in the decimal format, else 1.
    static int minimumSerialIndex();
    int getCurSerialIndex() const { return mCurSerialIndex; }
    // Sets the next number, clamped to the minimum; saved while numbering is global.
    void setCurSerialIndex(int index);
    int nextSerialIndex(int index) const;
    // setCurSerialIndex, then the session shows the new cursor.
    void applyCurrentSerialIndex(int index);
    void adjustCurrentSerialIndex(int delta);
    // Recomputes the next number once on the next turn of the event loop.
    void prepareRefreshSerialIndex();
    void refreshSerialIndex();
    // The number dialog's result: a number, or a reset of the global counter.
    void applyDialogResult(int value, bool resetRequested);
    void triggerCursorUpdate() { mCursorDirty = true; }
    void refreshEditCursor();

    ZorComboBox *serialTypeComboBox() const { return mSerialTypeComboBox; }
    EditCtrl::SizeCtrl *sizeCtrl() const { return mSizeCtrl; }
    SerialIndexAdjustWidget *adjustWidget() const { return mAdjustWidget; }
    const QList<SerialStyleButton *> &styleButtons() const { return mStyleButtons; }
    EmbeddedTextActions *embeddedTextActions() const { return mTextActions; }
    QAbstractButton *guideLineButton() const { return mGuideLineButton; }
    ArrowHeadComboBox *arrowTypeComboBox() const { return mArrowTypeComboBox; }

public Q_SLOTS:
    void configSetColor(const QColor &color);
    void configSetPenWidth(double width);
    void configSetSytleType(int style);
    void configSetSerialType(int type);
    void configSetArrowType(int type);
    void configSetEmbeddedTextIndicate(int indicate);
    void configSetEmbeddedTextFont(const QFont &font);
    void configSetEmbeddedTextSizeFactor(double factor);
    void configSetEmbeddedTextOutline(bool outline);
    void openSerialIndexDialog();

    // Style 1 badges outline their number in a colour that stands out from
    // the picture under them; the cursor previews that. True when it changed.
    bool refreshPreEditForegroundColor();
    QColor autoForegroundColor() const { return mAutoForegroundColor; }

private:
    void changed();
    // The style buttons show the next number, the current style checked.
    void refreshStyleButtons();

    int mCurSerialIndex = 1;
    int mGlobalBase = -1;
    QCursor mCursor;
    bool mCursorDirty = true;
    QColor mAutoForegroundColor;
    QTimer *mRefreshTimer = nullptr;
    SerialIndexAdjustWidget *mAdjustWidget = nullptr;
    QList<SerialStyleButton *> mStyleButtons;
    ZorComboBox *mSerialTypeComboBox = nullptr;
    EditCtrl::SizeCtrl *mSizeCtrl = nullptr;
    ZorColorPalette *mColorCtrl = nullptr;
    EmbeddedTextActions *mTextActions = nullptr;
    QAbstractButton *mGuideLineButton = nullptr;
    ArrowHeadComboBox *mArrowTypeComboBox = nullptr;
};
