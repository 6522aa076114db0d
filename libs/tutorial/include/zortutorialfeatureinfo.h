#pragma once

// The catalogue of teachable features: one record per lesson, with its
// texts, icon, shortcut prompt, current shortcut and the factory of its
// demonstration.

#include "zorbeltutorial_export.h"
#include "zortutorialfeature.h"

#include <QChar>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class AnimationWidget;

namespace ZorTutorial {

// The prompt shown above a lesson's shortcut keys.
enum ShortcutType : int {
    NoPrompt = 0,
    Anywhere = 1,
    OnScreenshotOrImagePin = 2,
    OnScreenshot = 3,
    DuringLongScreenshot = 4,
    OnRecording = 5,
    OnPinnedItem = 6,
    OnImagePin = 7,
    OnTextPin = 8,
    OnColorPin = 9,
    OnWindowPin = 10,
    OnDynamicPin = 11,
};

struct FeatureInfo
{
    Feature feature = NoFeature;
    QString name;
    QString title;
    QString description;
    QString task;
    // A new parentless demonstration owned by the caller; may be empty.
    std::function<AnimationWidget *()> createAnimation;
    QChar icon;
    ShortcutType shortcutType = NoPrompt;
    // Empty, or the one current sequence.
    QList<QKeySequence> shortcuts;
};

// The 28 entries in lesson-catalogue order, translated and with the host's
// shortcuts as they are now; built anew on every call.
ZORBELTUTORIAL_EXPORT QList<FeatureInfo> GetAllFeatureInfo();
// Empty for NoPrompt and values outside the enumeration.
ZORBELTUTORIAL_EXPORT QString GetFeatureShortcutPrompt(ShortcutType type);
ZORBELTUTORIAL_EXPORT QList<QKeySequence> GetFeatureShortcuts(Feature feature);

} // namespace ZorTutorial
