#pragma once

// One of the four large select-mode buttons the capture shows while the
// user switches modes: the mode's glyph above its name on a translucent
// square that turns blue while it is the current mode.

#include <QWidget>

class QLabel;
class QPushButton;
class ZorIconButton;

class ScreenShotModeButton : public QWidget
{
    Q_OBJECT
public:
    ScreenShotModeButton(int mode, QWidget *parent);

    void setSelected(bool selected);
    // Styles and sizes the button for a pixel ratio (1 for 0 or less).
    void refreshStyle(double pixelRatio);

    int mode() const { return mMode; }
    bool isSelected() const;
    QPushButton *button() const { return mButton; }
    ZorIconButton *icon() const { return mIcon; }
    QLabel *label() const { return mLabel; }

    // A label with its last space (not a leading one) made a line break.
    static QString twoLineLabel(const QString &text);

Q_SIGNALS:
    void sigClicked(int mode);

private:
    int mMode;
    QPushButton *mButton;
    ZorIconButton *mIcon;
    QLabel *mLabel;
    double mPixelRatio = 0;
};
