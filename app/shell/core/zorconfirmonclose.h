#pragma once

// The close confirmation every window shares: one at a time process-wide,
// none within 200 ms of the previous one, with an optional "Don't ask
// again" kept in a setting.

#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

// True means go ahead and close. With a setting key and mask 0 the key is a
// boolean setting (false: never ask); with a mask it is an integer bit set
// (none of the mask's bits: never ask). The position has no effect.
bool ConfirmOnClose(QWidget *parent, const QString &message, QString settingKey = QString(),
                    QPoint *position = nullptr, bool standalone = false, int mask = 0);

// Milliseconds since the epoch; tests step it instead of waiting.
void setConfirmOnCloseClock(std::function<qint64()> clock);
