#include "zorbelscript.h"

#include "zorbel.h"
#include "zorbelenums.h"
#include "zorlogsanitizer.h"

#include <QDebug>
#include <QFile>
#include <QJSEngine>
#include <QQmlEngine>

namespace {

ZorbelScript *gScript = nullptr;

// The engine wraps objects it did not create; it must never delete them.
QJSValue wrapBorrowed(QJSEngine &engine, QObject *object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return engine.newQObject(object);
}

// The engine's name of an error (SyntaxError, TypeError, ...), never user text.
QString errorKind(const QJSValue &error)
{
    switch (error.errorType()) {
    case QJSValue::EvalError: return QStringLiteral("EvalError");
    case QJSValue::RangeError: return QStringLiteral("RangeError");
    case QJSValue::ReferenceError: return QStringLiteral("ReferenceError");
    case QJSValue::SyntaxError: return QStringLiteral("SyntaxError");
    case QJSValue::TypeError: return QStringLiteral("TypeError");
    case QJSValue::URIError: return QStringLiteral("URIError");
    case QJSValue::GenericError:
    case QJSValue::NoError: break;
    }
    return QStringLiteral("Error");
}

} // namespace

ZorbelScript *ZorbelScript::instance()
{
    if (!gScript)
        gScript = new ZorbelScript;
    return gScript;
}

void ZorbelScript::release()
{
    delete gScript;
    gScript = nullptr;
}

ZorbelScript::ZorbelScript() : m_engine(std::make_unique<QJSEngine>())
{
    QJSValue global = m_engine->globalObject();
    global.setProperty(QStringLiteral("zorbel"), wrapBorrowed(*m_engine, Zorbel::instance()));
    global.setProperty(QStringLiteral("EditType"), m_engine->newQMetaObject(&EditType::staticMetaObject));
    global.setProperty(QStringLiteral("ZorConst"), m_engine->newQMetaObject(&ZorConst::staticMetaObject));
    global.setProperty(QStringLiteral("ShotAction"), m_engine->newQMetaObject(&ShotAction::staticMetaObject));
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
}

ZorbelScript::~ZorbelScript() = default;

QJSValue ZorbelScript::evaluate(const char *operation, const QString &source, const QString &script)
{
    if (!m_engine) {
        qWarning().noquote() << "[ZorbelScript::EvaluateScript] Missing QJSEngine for " + QLatin1String(operation);
        return QJSValue();
    }
    Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    const QJSValue result = m_engine->evaluate(script, QString(), 1);
    Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    if (result.isError()) {
        // The message may quote the script, so only its kind is logged in clear.
        qWarning().noquote() << QStringLiteral("[ZorbelScript::%1] Script error source=%2 line=%3 message=%4 kind=%5")
                                    .arg(QLatin1String(operation), source,
                                         QString::number(result.property(QStringLiteral("lineNumber")).toInt()),
                                         ZorLogSanitizer::SafeTextForLog(result.toString()),
                                         errorKind(result));
    }
    return result;
}

QString ZorbelScript::errorText(const QJSValue &result)
{
    if (!result.isError())
        return QString();
    return QStringLiteral("line %1: %2")
        .arg(QString::number(result.property(QStringLiteral("lineNumber")).toInt()), result.toString());
}

QJSValue ZorbelScript::runScript(const QString &script)
{
    return evaluate("runScript", QStringLiteral("global"), script);
}

QJSValue ZorbelScript::runScriptFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[ZorbelScript::runScriptFile] Failed to open script file "
                + ZorLogSanitizer::SafePathForLog(path);
        return QJSValue();
    }
    return evaluate("runScriptFile", ZorLogSanitizer::SafePathForLog(path), QString::fromUtf8(file.readAll()));
}

QJSValue ZorbelScript::runWithContext(const char *operation, const char *name, const char *missingMessage,
                                      QObject *context, const QString &script)
{
    if (!context)
        qWarning() << missingMessage;
    const QString globalName = QLatin1String(name);
    m_engine->globalObject().setProperty(globalName,
                                         context ? wrapBorrowed(*m_engine, context) : QJSValue(QJSValue::NullValue));
    const QJSValue result = evaluate(operation, globalName, script);
    m_engine->globalObject().deleteProperty(globalName);
    return result;
}

QJSValue ZorbelScript::runScriptWithShotView(QObject *view, const QString &script)
{
    return runWithContext("runScriptWithShotView", "shotview",
                          "[ZorbelScript::runScriptWithShotView] Missing shot view context", view, script);
}

QJSValue ZorbelScript::runScriptWithLongShot(QObject *widget, const QString &script)
{
    return runWithContext("runScriptWithLongShot", "longshot",
                          "[ZorbelScript::runScriptWithLongShot] Missing long shot context", widget, script);
}

QJSValue ZorbelScript::runScriptWithPinWindow(QObject *window, const QString &script)
{
    return runWithContext("runScriptWithPinWindow", "pinwindow",
                          "[ZorbelScript::runScriptWithPinWindow] Missing pin window context", window, script);
}
