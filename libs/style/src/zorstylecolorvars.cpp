#include "zorstylecolorvars.h"

namespace ZorStyle {

namespace {

struct ColorVar
{
    const char *name;
    const char *light;
    const char *dark;
};

// One table so a name can never get a light value without a dark one.
constexpr ColorVar kColorVars[] = {
    {"accent/accent", "#0485f7", "#0485f7"},
    {"accent/accent-hover", "#3592f9", "#3592f9"},
    {"accent/accent-foreground", "#fcfcfc", "#fcfcfc"},
    {"accent/accent-soft", "rgba(4, 133, 247, 38)", "rgba(4, 133, 247, 38)"},
    {"accent/accent-soft-hover", "rgba(4, 133, 247, 51)", "rgba(4, 133, 247, 51)"},
    {"background/background", "#f5f5f5", "#060607"},
    {"background/background-secondary", "#ebebeb", "#0c0c0e"},
    {"background/background-tertiary", "#e1e1e1", "#131316"},
    {"background/background-quaternary", "#d2d2d3", "#1f1f22"},
    {"background/background-inverse", "#18181b", "#fcfcfc"},
    {"foreground/foreground", "#18181b", "#fcfcfc"},
    {"foreground/muted", "#71717a", "#a1a1aa"},
    {"foreground/segment", "#18181b", "#fcfcfc"},
    {"foreground/overlay", "#18181b", "#fcfcfc"},
    {"surface/surface", "#ffffff", "#18181b"},
    {"surface/surface-secondary", "#efefef", "#232326"},
    {"surface/surface-tertiary", "#eaeaea", "#27272a"},
    {"surface/surface-quaternary", "#dadadb", "#323235"},
    {"surface/transparent", "rgba(255, 255, 255, 0)", "rgba(0, 0, 0, 0)"},
    {"surface/on-surface", "#ededed", "#252528"},
    {"surface/on-surface-hover", "#e7e7e8", "#29292c"},
    {"surface/surfaceHover", "#e7e7e8", "#29292c"},
    {"surface/on-surface-focus", "#ededed", "#252528"},
    {"default/default", "#ebebec", "#27272a"},
    {"default/default-hover", "rgba(235, 235, 236, 204)", "rgba(39, 39, 42, 204)"},
    {"default/default-foreground", "#18181b", "#fcfcfc"},
    {"default/default-active", "rgba(225, 225, 227, 230)", "rgba(52, 52, 56, 230)"},
    {"success/success", "#17c964", "#17c964"},
    {"success/success-hover", "#21b55d", "#21b55d"},
    {"success/success-foreground", "#fcfcfc", "#fcfcfc"},
    {"success/success-soft", "rgba(23, 201, 100, 38)", "rgba(23, 201, 100, 38)"},
    {"success/success-soft-hover", "rgba(23, 201, 100, 51)", "rgba(23, 201, 100, 51)"},
    {"success/success-soft-foreground", "#17c964", "#17c964"},
    {"warning/warning", "#f5a524", "#f7b750"},
    {"warning/warning-hover", "#dc952a", "#dea54c"},
    {"warning/warning-foreground", "#fcfcfc", "#fcfcfc"},
    {"warning/warning-soft", "rgba(245, 165, 36, 38)", "rgba(247, 183, 80, 38)"},
    {"warning/warning-soft-hover", "rgba(220, 149, 42, 51)", "rgba(222, 165, 76, 51)"},
    {"danger/danger", "#ff383c", "#db3b3e"},
    {"danger/danger-hover", "#ff5551", "#e15451"},
    {"danger/danger-foreground", "#fcfcfc", "#fcfcfc"},
    {"danger/danger-soft", "rgba(255, 56, 60, 38)", "rgba(219, 59, 62, 38)"},
    {"danger/danger-soft-hover", "rgba(255, 85, 81, 51)", "rgba(225, 84, 81, 51)"},
    {"form-field/bg", "#ffffff", "#27272a"},
    {"form-field/bg-hover", "rgba(249, 249, 249, 234)", "#333333"},
    {"form-field/bg-focus", "#ffffff", "#27272a"},
    {"form-field/border-hover", "rgba(193, 193, 193, 0)", "rgba(70, 70, 70, 0)"},
    {"form-field/shadow", "rgba(0, 0, 0, 10)", "rgba(255, 255, 255, 0)"},
    {"form-field/shadow-2", "rgba(0, 0, 0, 15)", "rgba(255, 255, 255, 0)"},
    {"form-field/placeholder", "#71717a", "#a1a1aa"},
    {"backdrop", "rgba(0, 0, 0, 127)", "rgba(0, 0, 0, 127)"},
    {"divider", "#e4e4e7", "#27272a"},
    {"border", "rgba(0, 0, 0, 0)", "rgba(255, 255, 255, 0)"},
    {"shadow-inner", "rgba(0, 0, 0, 76)", "rgba(255, 255, 255, 76)"},
    {"shadow-scroll", "#ffffff", "#18181b"},
    {"shadow-scroll-blur", "rgba(255, 255, 255, 178)", "rgba(24, 24, 27, 178)"},
    {"segment", "#ffffff", "rgba(230, 235, 255, 40)"},
    {"overlay", "#ffffff", "#222326"},
};

} // namespace

void applyToColorVarMap(QMap<QString, QString> &lightMap, QMap<QString, QString> &darkMap)
{
    for (const ColorVar &var : kColorVars) {
        const QString name = QString::fromLatin1(var.name);
        lightMap.insert(name, QString::fromLatin1(var.light));
        darkMap.insert(name, QString::fromLatin1(var.dark));
    }
}

} // namespace ZorStyle
