#pragma once

// The common pin class every kind derives from: the content hash the
// manager finds repeats by, and the script slots every kind answers.

#include "pinwindowmenu.h"

#include <QByteArray>

class PinWindow : public PinWindowMenu
{
    Q_OBJECT
public:
    explicit PinWindow(QWidget *parent = nullptr);

    QByteArray contentHash() const { return m_contentHash; }
    void setContentHash(const QByteArray &hash) { m_contentHash = hash; }

private:
    QByteArray m_contentHash;
};
