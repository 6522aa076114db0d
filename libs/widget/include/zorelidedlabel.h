#pragma once

// A one-line label that, when its room is narrower than its text, shows the
// text cut with an ellipsis rather than clipped mid-letter; it may shrink to
// nothing.

#include "zorwidget_export.h"

#include <QLabel>

class ZORWIDGET_EXPORT ZorElidedLabel : public QLabel
{
public:
    explicit ZorElidedLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};
