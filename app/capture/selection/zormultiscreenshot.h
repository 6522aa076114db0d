#pragma once

// Kinds of selection a capture offers and the region edits between them.

#include <QString>

namespace ZorMultiScreenShot {

enum SelectMode {
    SelectRect = 0,
    SelectFree = 1,
    SelectPolygon = 2,
    SelectWindow = 3,
};

enum RegionOperation {
    RegionNone = 0,
    RegionUnite = 1,
    RegionSubtract = 2,
};

// "rect", "free", "polygon", "window"; an unknown name is the rectangle mode.
SelectMode SelectModeFromName(const QString &name);
QString SelectModeName(SelectMode mode);

inline bool isRectSelectMode(SelectMode mode) { return mode == SelectRect || mode == SelectWindow; }
inline bool isPathSelectMode(SelectMode mode) { return mode == SelectFree || mode == SelectPolygon; }

} // namespace ZorMultiScreenShot
