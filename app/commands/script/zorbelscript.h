#pragma once

// The one JavaScript engine that runs every command text: global actions,
// built-in shortcuts, command-line scripts and the editor's test button. The
// engine comes from its module with the first script; a module that cannot be
// loaded makes every run an error that says so. A script that keeps the
// program busy for ten seconds is stopped (zorscriptwatchdog.h). An engine a
// script left spent (zorscriptengine.h) is replaced by a new one, with the
// program's objects bound again, once no evaluation is inside it.

#include "zorscriptengine.h"
#include "zorscriptwatchdog.h"

#include <QString>

#include <memory>

class QObject;

// A named ready-made script.
struct ZorbelScriptPreset
{
    const char *name;
    const char *script;
};

class ZorbelScript
{
public:
    static ZorbelScript *instance();
    static void release();
    ~ZorbelScript();

    ZorScriptResult runScript(const QString &script);
    ZorScriptResult runScriptFile(const QString &path);
    // Runs with the window bound to "shotview", "longshot" or "pinwindow".
    ZorScriptResult runScriptWithShotView(QObject *view, const QString &script);
    ZorScriptResult runScriptWithLongShot(QObject *widget, const QString &script);
    ZorScriptResult runScriptWithPinWindow(QObject *window, const QString &script);

    // "line N: <the engine's message>" for an error value (the message alone for
    // an error of no line, such as a missing engine); empty otherwise.
    static QString errorText(const ZorScriptResult &result);

    // The first row named `name` exactly; a null list means the global one.
    static ZorbelScriptPreset *findPreset(const char *name, ZorbelScriptPreset *list = nullptr);

    static ZorbelScriptPreset *ZorbelPresetList;
    static ZorbelScriptPreset *ShotViewPresetList;
    static ZorbelScriptPreset *LongShotPresetList;
    static ZorbelScriptPreset *PinPresetList;

private:
    ZorbelScript();
    ZorScriptResult evaluate(const char *operation, const QString &source, const QString &script);
    ZorScriptResult runWithContext(const char *operation, const char *name, const char *missingMessage,
                            QObject *context, const QString &script);
    // The error a stopped script ends with, keeping what it printed first.
    ZorScriptResult stoppedResult(ZorScriptWatchdog::Outcome outcome, const QString &output) const;

    // Loads the module and binds the command object; false when it failed.
    bool ensureEngine();

    // Declared before the engine, so that it ends after it.
    ZorScriptWatchdog m_watchdog;
    std::unique_ptr<ZorScriptEngine> m_engine;
    // Evaluations under way, nested ones counted.
    int m_evaluating = 0;
    QString m_engineFailure;
};
