#pragma once

// Named places where later parts of the program plug into the shell: the
// command object's answers, the account library, the synthetic-input
// filter, the image formats, the OCR object and the application object. An
// empty slot is skipped (or answers false).

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct ZorShellSlots
{
    // Command object.
    std::function<bool()> hasLongShotWidget;
    std::function<void(const QString &url)> onUrlHandler;
    std::function<bool()> isFirstRun;
    std::function<void()> deleteCommandObject;

    // Start-up services of other parts, in the order they run.
    std::function<void()> installSyntheticEventFilter;
    std::function<void()> initAccount;
    std::function<void()> initImageFormats;
    std::function<std::unique_ptr<QObject>()> createApplication;

    // Shut-down: the OCR object stops its runner; must tolerate a second call.
    std::function<void()> shutdownOcr;
};

ZorShellSlots &shellSlots();
