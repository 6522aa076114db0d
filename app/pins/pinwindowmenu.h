#pragma once

// The layer of a pin that keeps the clipboard texts it was made from, which
// copy hands out again with the picture.

#include "pinwindowmarkedit.h"

class PinWindowMenu : public PinWindowMarkEdit
{
    Q_OBJECT
public:
    static constexpr const char *kMimeHtml = "MimeHtml";
    static constexpr const char *kMimeText = "MimeText";

    explicit PinWindowMenu(QWidget *parent = nullptr);

    // An empty text removes the key.
    void setMimeHtml(const QString &html);
    void setMimeText(const QString &text);
    QString mimeHtml() const;
    QString mimeText() const;
};
