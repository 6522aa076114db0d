#pragma once

// A row of small text and icon-font buttons; the capture view builds its
// info button bars on it. Created hidden, filled and shown by its owner,
// restyled when the owner's pixel ratio changes.

#include <QBoxLayout>
#include <QFrame>
#include <QString>

class QPushButton;

class ZorInfoBar : public QFrame
{
    Q_OBJECT
public:
    explicit ZorInfoBar(QWidget *parent = nullptr);

    // Uses the given button or makes one; appends it and returns it.
    QPushButton *addButton(const QString &toolTip, QPushButton *button = nullptr);
    QPushButton *addIconButton(QChar glyph, const QString &toolTip, QPushButton *button = nullptr);
    QWidget *addWidget(QWidget *widget, const QString &toolTip);
    void setButtonLayoutDirection(QBoxLayout::Direction direction);
    void setButtonLayoutSpacing(int spacing);
    // Applies the bar's style sheet for this ratio, once per ratio.
    void refreshStyle(double pixelRatio);

private:
    QHBoxLayout *m_layout;
    double m_lastPixelRatio = 0;
};
