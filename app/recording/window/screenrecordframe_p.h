#pragma once

// Shared by the files of the recording frame.

#include "zormonitors.h"
#include "zortoastsmessage.h"

#include <QColor>
#include <QRect>
#include <QString>

namespace ScreenRecordFramePrivate {

inline const QColor kAmber(251, 195, 31);
inline const QColor kRed(229, 62, 49);
inline constexpr int kQuickMode = 1;
inline constexpr int kDefaultCameraSizeLimit = 480;
inline constexpr int kToolbarGap = 8;

inline const QString kRecordModeKey = QStringLiteral("Recording.RecordMode");
inline const QString kQuickNoAskKey = QStringLiteral("Recording.QuickModeNoAskAgain");
inline const QString kQuickQualityKey = QStringLiteral("Recording.QuickRecordQuality");
inline const QString kQuickLastPathKey = QStringLiteral("Recording.QuickSaveLastPath");
inline const QString kCloseNoAskKey = QStringLiteral("Recording.CloseNoAskAgain");

inline QRect screenRectAt(const QPoint &point)
{
    return ZorMonitors::at(point).geometry;
}

inline QRect availableRectAt(const QPoint &point)
{
    return ZorMonitors::at(point).available;
}

inline void showToast(ZorToastsMessage::MessageType type, const QString &message)
{
    ZorToastsMessage::Params params;
    params.type = type;
    params.message = message;
    params.duration = 4000;
    ZorToastsMessage::showMessage(params);
}

} // namespace ScreenRecordFramePrivate
