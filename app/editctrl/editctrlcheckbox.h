#pragma once

// The themed check box of option panels: a glyph indicator and a label; the
// indicator's "checked" property drives its style sheet.

#include <QWidget>

class QLabel;
class ZorIconLabel;

namespace EditCtrl {

class CheckBox : public QWidget
{
    Q_OBJECT
public:
    explicit CheckBox(const QString &text, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return mChecked; }
    void setText(const QString &text);
    QString text() const;
    // Toggles as a user click would; nothing while disabled.
    void click();
    // Placed after the label, before the trailing stretch.
    void addSuffixWidget(QWidget *widget);

    ZorIconLabel *indicator() const { return mIndicator; }
    QLabel *label() const { return mLabel; }

Q_SIGNALS:
    void sigCheckedChanged(bool checked);
    void sigClicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    ZorIconLabel *mIndicator = nullptr;
    QLabel *mLabel = nullptr;
    bool mChecked = false;
};

} // namespace EditCtrl
