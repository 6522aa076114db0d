#include "zortutorialhost.h"

#include "zorlocalstorage.h"

namespace ZorTutorial {

namespace {

const QString kUsedFeaturesKey = QStringLiteral("Tutorial/UsedFeatures");
constexpr int kStoredBytes = 4;

struct HostCallbacks {
    BoolGetter floatingBallGetter;
    BoolSetter floatingBallSetter;
    BoolGetter startupGetter;
    BoolSetter startupSetter;
    ShortcutReader shortcutReader;
    ShortcutWriter shortcutWriter;
};

HostCallbacks &callbacks()
{
    static HostCallbacks instance;
    return instance;
}

// Copies first: a callback may register others while it runs.
bool setThroughPair(BoolGetter getter, BoolSetter setter, bool enabled)
{
    if (!getter || !setter)
        return false;
    if (!setter(enabled))
        return false;
    return getter() == enabled;
}

bool isTracked(Feature feature)
{
    return static_cast<unsigned>(feature) <= static_cast<unsigned>(kLastTrackedFeature);
}

} // namespace

void registerFeatureMetaType()
{
    static const int id = qRegisterMetaType<ZorTutorial::Feature>("ZorTutorial::Feature");
    Q_UNUSED(id)
}

void registerFloatingBallCallbacks(BoolGetter isEnabled, BoolSetter setEnabled)
{
    callbacks().floatingBallGetter = std::move(isEnabled);
    callbacks().floatingBallSetter = std::move(setEnabled);
}

void registerStartupCallbacks(BoolGetter isEnabled, BoolSetter setEnabled)
{
    callbacks().startupGetter = std::move(isEnabled);
    callbacks().startupSetter = std::move(setEnabled);
}

void registerShortcutCheckfunc(ShortcutReader reader)
{
    callbacks().shortcutReader = std::move(reader);
}

void registerShortcutSetfunc(ShortcutWriter writer)
{
    callbacks().shortcutWriter = std::move(writer);
}

bool IsFloatingBallEnabled()
{
    const BoolGetter getter = callbacks().floatingBallGetter;
    return getter ? getter() : true;
}

bool CanSetFloatingBallEnabled()
{
    return callbacks().floatingBallGetter && callbacks().floatingBallSetter;
}

bool SetFloatingBallEnabled(bool enabled)
{
    return setThroughPair(callbacks().floatingBallGetter, callbacks().floatingBallSetter, enabled);
}

bool CanSetStartupEnabled()
{
    return callbacks().startupGetter && callbacks().startupSetter;
}

bool SetStartupEnabled(bool enabled)
{
    return setThroughPair(callbacks().startupGetter, callbacks().startupSetter, enabled);
}

QKeySequence GetFeatureShortcut(Feature feature)
{
    return callbacks().shortcutReader ? callbacks().shortcutReader(feature) : QKeySequence();
}

bool CanSetFeatureShortcut()
{
    return callbacks().shortcutReader && callbacks().shortcutWriter;
}

bool SetFeatureShortcut(Feature feature, const QKeySequence &sequence)
{
    if (!CanSetFeatureShortcut() || sequence.isEmpty())
        return false;
    return callbacks().shortcutWriter(feature, sequence);
}

FeatureUsageTracker::FeatureUsageTracker()
{
    registerFeatureMetaType();
    reload();
}

FeatureUsageTracker *FeatureUsageTracker::instance()
{
    static FeatureUsageTracker tracker;
    return &tracker;
}

void FeatureUsageTracker::reload()
{
    QByteArray bits = LocalStorage.get(kUsedFeaturesKey, QByteArray()).toByteArray();
    if (bits.size() < kStoredBytes)
        bits.append(kStoredBytes - bits.size(), '\0');
    m_bits = bits;
}

bool FeatureUsageTracker::hasBeenUsed(Feature feature) const
{
    if (!isTracked(feature))
        return false;
    const int byte = int(feature) >> 3;
    return byte < m_bits.size() && (static_cast<quint8>(m_bits.at(byte)) >> (int(feature) & 7)) & 1;
}

void FeatureUsageTracker::onFeatureUsed(ZorTutorial::Feature feature)
{
    if (!isTracked(feature))
        return;
    if (!hasBeenUsed(feature)) {
        const int byte = int(feature) >> 3;
        if (m_bits.size() < byte + 1)
            m_bits.append(byte + 1 - m_bits.size(), '\0');
        m_bits[byte] = char(static_cast<quint8>(m_bits.at(byte)) | (1u << (int(feature) & 7)));
        LocalStorage.set(kUsedFeaturesKey, m_bits);
        LocalStorage.saveSoon();
    }
    emit sigFeatureUsed(feature);
}

void TrackFeatureUsage(Feature feature)
{
    FeatureUsageTracker::instance()->onFeatureUsed(feature);
}

bool HasFeatureBeenUsed(Feature feature)
{
    return FeatureUsageTracker::instance()->hasBeenUsed(feature);
}

} // namespace ZorTutorial
