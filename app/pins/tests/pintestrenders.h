#pragma once

// The rows of the pin render tests: both themes at ratios 1 and 2, named
// "light r1" and so on, in the columns "theme" and "ratio".

#include "zorstyletheme.h"

#include <QTest>

inline void addThemeRatioRows()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("ratio");
    for (int theme : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        for (double ratio : {1.0, 2.0})
            QTest::addRow("%s r%g", theme == ZorStyleTheme::Light ? "light" : "dark", ratio) << theme << ratio;
}
