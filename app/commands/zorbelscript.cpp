#include "zorbelscript.h"

#include "zorbel.h"
#include "zorbelenums.h"
#include "zorlogsanitizer.h"
#include "zorscriptengineloader.h"

#include <QDebug>
#include <QFile>

namespace {

ZorbelScript *gScript = nullptr;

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

ZorbelScript::ZorbelScript() = default;

bool ZorbelScript::ensureEngine()
{
    if (m_engine)
        return true;
    if (!m_engineFailure.isEmpty())
        return false;
    m_engine = ZorScriptEngineLoader::createEngine(&m_engineFailure);
    if (!m_engine) {
        qWarning().noquote() << "[ZorbelScript::ensureEngine]" << m_engineFailure;
        return false;
    }
    m_engine->bindObject(QStringLiteral("zorbel"), Zorbel::instance());
    m_engine->bindEnumerations(QStringLiteral("EditType"), &EditType::staticMetaObject);
    m_engine->bindEnumerations(QStringLiteral("ZorConst"), &ZorConst::staticMetaObject);
    m_engine->bindEnumerations(QStringLiteral("ShotAction"), &ShotAction::staticMetaObject);
    return true;
}

ZorbelScript::~ZorbelScript() = default;

ZorScriptResult ZorbelScript::evaluate(const char *operation, const QString &source, const QString &script)
{
    if (!ensureEngine())
        return ZorScriptResult::error(m_engineFailure, 0, QStringLiteral("Error"));
    Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    const ZorScriptResult result = m_engine->evaluate(script);
    Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    if (result.isError()) {
        // The message may quote the script, so only its kind is logged in clear.
        qWarning().noquote() << QStringLiteral("[ZorbelScript::%1] Script error source=%2 line=%3 message=%4 kind=%5")
                                    .arg(QLatin1String(operation), source, QString::number(result.errorLine()),
                                         ZorLogSanitizer::SafeTextForLog(result.toString()), result.errorKind());
    }
    return result;
}

QString ZorbelScript::errorText(const ZorScriptResult &result)
{
    if (!result.isError())
        return QString();
    if (result.errorLine() <= 0)
        return result.toString();
    return QStringLiteral("line %1: %2").arg(QString::number(result.errorLine()), result.toString());
}

ZorScriptResult ZorbelScript::runScript(const QString &script)
{
    return evaluate("runScript", QStringLiteral("global"), script);
}

ZorScriptResult ZorbelScript::runScriptFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[ZorbelScript::runScriptFile] Failed to open script file "
                + ZorLogSanitizer::SafePathForLog(path);
        return ZorScriptResult::undefined();
    }
    return evaluate("runScriptFile", ZorLogSanitizer::SafePathForLog(path), QString::fromUtf8(file.readAll()));
}

ZorScriptResult ZorbelScript::runWithContext(const char *operation, const char *name, const char *missingMessage,
                                      QObject *context, const QString &script)
{
    if (!context)
        qWarning() << missingMessage;
    if (!ensureEngine())
        return evaluate(operation, QLatin1String(name), script);
    const QString globalName = QLatin1String(name);
    m_engine->bindObject(globalName, context);
    const ZorScriptResult result = evaluate(operation, globalName, script);
    m_engine->unbind(globalName);
    return result;
}

ZorScriptResult ZorbelScript::runScriptWithShotView(QObject *view, const QString &script)
{
    return runWithContext("runScriptWithShotView", "shotview",
                          "[ZorbelScript::runScriptWithShotView] Missing shot view context", view, script);
}

ZorScriptResult ZorbelScript::runScriptWithLongShot(QObject *widget, const QString &script)
{
    return runWithContext("runScriptWithLongShot", "longshot",
                          "[ZorbelScript::runScriptWithLongShot] Missing long shot context", widget, script);
}

ZorScriptResult ZorbelScript::runScriptWithPinWindow(QObject *window, const QString &script)
{
    return runWithContext("runScriptWithPinWindow", "pinwindow",
                          "[ZorbelScript::runScriptWithPinWindow] Missing pin window context", window, script);
}
