#pragma once

// The watermark's text field on the bar: shows the stored text on one line
// (line breaks as spaces) and reports every edit, its clear button's too.

#include <QLineEdit>

class WatermarkLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit WatermarkLineEdit(QWidget *parent = nullptr);

    // Shows a text without reporting it.
    void setWatermarkText(const QString &text);

Q_SIGNALS:
    void sigTextChange(const QString &text);
};
