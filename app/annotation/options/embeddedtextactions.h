#pragma once

// The option controls of a text beside an annotation item: font family,
// relative size and outline, on a layer of the tool's bar.

#include <QObject>

#include <functional>

class ActionsBar;
class QAbstractButton;
class ZorComboBox;
class ZorFontComboBox;

class EmbeddedTextActions : public QObject
{
    Q_OBJECT
public:
    // `addOwnControls` lets the caller place its controls after the outline button.
    EmbeddedTextActions(ActionsBar *bar, int layer, bool advanced, const std::function<void()> &addOwnControls);

    void setEmbeddedTextFont(const QFont &font);
    // Selects the size of that factor; none when no size has it.
    void setEmbeddedTextSizeFactor(double factor);
    void setEmbeddedTextOutline(bool outline);

    ZorFontComboBox *fontCombo() const { return mFontCombo; }
    ZorComboBox *sizeCombo() const { return mSizeCombo; }
    QAbstractButton *outlineButton() const { return mOutlineButton; }

Q_SIGNALS:
    void sigEmbeddedTextFontChanged(const QFont &font);
    void sigEmbeddedTextSizeFactorChanged(double factor);
    void sigEmbeddedTextOutlineChanged(bool outline);

private:
    ActionsBar *mBar;
    int mLayer;
    QAbstractButton *mOutlineButton = nullptr;
    ZorFontComboBox *mFontCombo = nullptr;
    ZorComboBox *mSizeCombo = nullptr;
};
