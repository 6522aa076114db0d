#pragma once

// Shared by the preset widget tests: a temporary data folder, the kit set up
// without animations, and renders written to the artifacts folder.

#include "confstorage.h"
#include "presetshotrects.h"
#include "zorbelicon.h"
#include "zormetadataclass.h"
#include "zw2themecontrol.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace PresetTest {

inline void setUp(QTemporaryDir &home)
{
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    ConfStorage::instance()->mLocalSaveFile = home.filePath(QStringLiteral("ZorbelConfig.json"));
    PresetShotRects::initialize();
    qRegisterMetaType<PresetShotRect>();
    qRegisterMetaType<QList<PresetShotRect>>();
    ZorbelIcon::Init();
    ZorWidget2::ThemeControl::instance()->setAnimationEnable(false);
}

inline PresetShotRect parameters(bool position, QPoint at, bool size, QSize wh, bool ratio, int delayMs)
{
    PresetShotRect p;
    p.positionEnabled = position;
    p.position = at;
    p.sizeEnabled = size;
    p.size = wh;
    p.isFixedRatio = ratio;
    p.delayMs = delayMs;
    return p;
}

inline PresetShotRect preset(const QString &name, QSize size, bool ratio = false)
{
    PresetShotRect p = parameters(false, QPoint(), true, size, ratio, 0);
    p.name = name;
    return p;
}

inline void saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QVERIFY(image.save(QDir(folder).filePath(name)));
}

} // namespace PresetTest
