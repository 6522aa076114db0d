#pragma once

// What the program and the tutorial say to each other outside the window's
// signals: the program's callbacks for the three settings the tutorial lets
// the user change, and the record of the features the user has used (the
// bit set "Tutorial/UsedFeatures" in the local store). GUI thread only.

#include "zorbeltutorial_export.h"
#include "zortutorialfeature.h"

#include <QByteArray>
#include <QKeySequence>
#include <QObject>

#include <functional>

namespace ZorTutorial {

using BoolGetter = std::function<bool()>;
using BoolSetter = std::function<bool(bool)>;
using ShortcutReader = std::function<QKeySequence(Feature)>;
using ShortcutWriter = std::function<bool(Feature, QKeySequence)>;

// Each replaces what was registered before; an empty function unregisters.
ZORBELTUTORIAL_EXPORT void registerFloatingBallCallbacks(BoolGetter isEnabled, BoolSetter setEnabled);
ZORBELTUTORIAL_EXPORT void registerStartupCallbacks(BoolGetter isEnabled, BoolSetter setEnabled);
ZORBELTUTORIAL_EXPORT void registerShortcutCheckfunc(ShortcutReader reader);
ZORBELTUTORIAL_EXPORT void registerShortcutSetfunc(ShortcutWriter writer);

// True without a getter.
ZORBELTUTORIAL_EXPORT bool IsFloatingBallEnabled();
ZORBELTUTORIAL_EXPORT bool CanSetFloatingBallEnabled();
// True when the setter accepted and the getter then reports the wanted state.
ZORBELTUTORIAL_EXPORT bool SetFloatingBallEnabled(bool enabled);
ZORBELTUTORIAL_EXPORT bool CanSetStartupEnabled();
ZORBELTUTORIAL_EXPORT bool SetStartupEnabled(bool enabled);
// Empty without a reader.
ZORBELTUTORIAL_EXPORT QKeySequence GetFeatureShortcut(Feature feature);
ZORBELTUTORIAL_EXPORT bool CanSetFeatureShortcut();
// False for an empty sequence, without asking the writer.
ZORBELTUTORIAL_EXPORT bool SetFeatureShortcut(Feature feature, const QKeySequence &sequence);

class ZORBELTUTORIAL_EXPORT FeatureUsageTracker : public QObject
{
    Q_OBJECT
public:
    static FeatureUsageTracker *instance();

    // Rereads the bit set from the local store.
    void reload();
    bool hasBeenUsed(Feature feature) const;
    QByteArray usedFeatureBits() const { return m_bits; }

public Q_SLOTS:
    // Records a use of features 0 to 27 (a new one is stored and saved at
    // once) and announces every such report.
    void onFeatureUsed(ZorTutorial::Feature feature);

Q_SIGNALS:
    void sigFeatureUsed(ZorTutorial::Feature feature);

private:
    FeatureUsageTracker();

    QByteArray m_bits;
};

ZORBELTUTORIAL_EXPORT void TrackFeatureUsage(Feature feature);
ZORBELTUTORIAL_EXPORT bool HasFeatureBeenUsed(Feature feature);

} // namespace ZorTutorial
