#pragma once

// The one JavaScript engine that runs every command text: global actions,
// built-in shortcuts, command-line scripts and the editor's test button.

#include <QJSValue>
#include <QString>

#include <memory>

class QJSEngine;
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

    QJSValue runScript(const QString &script);
    QJSValue runScriptFile(const QString &path);
    // Runs with the window bound to "shotview", "longshot" or "pinwindow".
    QJSValue runScriptWithShotView(QObject *view, const QString &script);
    QJSValue runScriptWithLongShot(QObject *widget, const QString &script);
    QJSValue runScriptWithPinWindow(QObject *window, const QString &script);

    // "line N: <the engine's message>" for an error value; empty otherwise.
    static QString errorText(const QJSValue &result);

    // The first row named `name` exactly; a null list means the global one.
    static ZorbelScriptPreset *findPreset(const char *name, ZorbelScriptPreset *list = nullptr);

    static ZorbelScriptPreset *ZorbelPresetList;
    static ZorbelScriptPreset *ShotViewPresetList;
    static ZorbelScriptPreset *LongShotPresetList;
    static ZorbelScriptPreset *PinPresetList;

private:
    ZorbelScript();
    QJSValue evaluate(const char *operation, const QString &source, const QString &script);
    QJSValue runWithContext(const char *operation, const char *name, const char *missingMessage,
                            QObject *context, const QString &script);

    std::unique_ptr<QJSEngine> m_engine;
};
