#include "watermarklineedit.h"

WatermarkLineEdit::WatermarkLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    setPlaceholderText(tr("Watermark text"));
    setToolTip(tr("Watermark text"));
    setMinimumWidth(140);
    connect(this, &QLineEdit::textEdited, this, &WatermarkLineEdit::sigTextChange);
}

void WatermarkLineEdit::setWatermarkText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (shown != this->text())
        setText(shown);
}
