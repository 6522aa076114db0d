#pragma once

// The program's corner notification, shown from any part of it.

#include <QString>

#include <functional>

enum class TrayMessageType { Information = 1, Warning = 2, Critical = 3 };

// A corner notification with a title, a message and an optional button; the
// type is accepted for callers and not shown.
void ShowTrayMessage(const QString &title, const QString &message, TrayMessageType type = TrayMessageType::Information,
    const QString &buttonText = QString(), std::function<void()> onButton = {});
