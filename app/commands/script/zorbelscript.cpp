#include "zorbelscript.h"

#include "zorbel.h"
#include "zorbelenums.h"
#include "zorlogsanitizer.h"
#include "zorscriptengineloader.h"
#include "zortraymessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>

#include <optional>

namespace {

ZorbelScript *gScript = nullptr;

// The enumerations scripts read by name: `ShotAction.Copy`.
struct BoundEnumerations
{
    const char *name;
    const QMetaObject *type;
};
const BoundEnumerations kEnumerations[] = {{"EditType", &EditType::staticMetaObject},
                                           {"ZorConst", &ZorConst::staticMetaObject},
                                           {"ShotAction", &ShotAction::staticMetaObject}};

// `Holder.Key` of a bound enumeration, as the engine reads it.
std::optional<int> enumerationValue(const QString &holder, const QString &key)
{
    for (const BoundEnumerations &bound : kEnumerations) {
        if (holder != QLatin1String(bound.name))
            continue;
        const QByteArray name = key.toLatin1();
        for (int i = 0; i < bound.type->enumeratorCount(); ++i) {
            bool found = false;
            const int value = bound.type->enumerator(i).keyToValue(name.constData(), &found);
            if (found)
                return value;
        }
    }
    return std::nullopt;
}

// The hot keys' and the windows' keys' texts mostly call one method of a
// bound object, with no argument or one whole number:
//   zorbel.screenShotAndEdit()
//   shotview.runAction(ShotAction.Copy)
//   shotview.simulateWheel(-1)
// Such a call runs the public slot or invokable method directly, as the
// engine would call it, and the engine (with Qt's QML library, 3 MiB) loads
// with the first text that needs more. A method of another kind, of a return
// type other than none, bool and int, or no such method, goes to the engine.
struct PlainCall
{
    QObject *object = nullptr;
    QMetaMethod method;
    std::optional<int> argument;
};

PlainCall findPlainCall(const QString &script, const QString &contextName, QObject *context)
{
    static const QRegularExpression plainCall(QStringLiteral(
        "^\\s*([A-Za-z_]\\w*)\\s*\\.\\s*([A-Za-z_]\\w*)\\s*\\(\\s*"
        "(?:(-?[0-9]{1,9})|([A-Za-z_]\\w*)\\s*\\.\\s*([A-Za-z_]\\w*))?\\s*\\)\\s*;?\\s*$"));
    const QRegularExpressionMatch match = plainCall.match(script);
    if (!match.hasMatch())
        return {};
    const QString name = match.captured(1);
    PlainCall call;
    if (!contextName.isEmpty() && name == contextName)
        call.object = context;
    else if (name == QLatin1String("zorbel"))
        call.object = Zorbel::instance();
    if (!call.object)
        return {};
    if (match.capturedLength(3) > 0)
        call.argument = match.captured(3).toInt();
    else if (match.capturedLength(4) > 0 && !(call.argument = enumerationValue(match.captured(4), match.captured(5))))
        return {};
    const QMetaObject *meta = call.object->metaObject();
    const QByteArray signature = match.captured(2).toLatin1() + (call.argument ? "(int)" : "()");
    call.method = meta->method(meta->indexOfMethod(signature.constData()));
    const bool callable = call.method.isValid() && call.method.access() == QMetaMethod::Public
        && (call.method.methodType() == QMetaMethod::Slot || call.method.methodType() == QMetaMethod::Method);
    const int type = call.method.returnType();
    if (!callable || (type != QMetaType::Void && type != QMetaType::Bool && type != QMetaType::Int))
        return {};
    return call;
}

// Runs the call as a script would: with the script flag up, and the value
// as the engine gives it.
ZorScriptResult runPlainCall(const PlainCall &call)
{
    Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    const int argument = call.argument.value_or(0);
    const QGenericArgument passed = call.argument ? Q_ARG(int, argument) : QGenericArgument();
    ZorScriptResult result = ZorScriptResult::undefined();
    if (call.method.returnType() == QMetaType::Bool) {
        bool value = false;
        call.method.invoke(call.object, Qt::DirectConnection, Q_RETURN_ARG(bool, value), passed);
        result = ZorScriptResult::value(value ? QStringLiteral("true") : QStringLiteral("false"), value ? 1 : 0, value);
    } else if (call.method.returnType() == QMetaType::Int) {
        int value = 0;
        call.method.invoke(call.object, Qt::DirectConnection, Q_RETURN_ARG(int, value), passed);
        result = ZorScriptResult::value(QString::number(value), value, value != 0);
    } else {
        call.method.invoke(call.object, Qt::DirectConnection, passed);
    }
    Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    return result;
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

ZorbelScript::ZorbelScript() = default;

bool ZorbelScript::ensureEngine()
{
    if (m_engine)
        return true;
    // Tried again for each script: memory the engine lacked may be there now.
    m_engineFailure.clear();
    m_engine = ZorScriptEngineLoader::createEngine(&m_engineFailure);
    if (!m_engine) {
        qWarning().noquote() << "[ZorbelScript::ensureEngine]" << m_engineFailure;
        return false;
    }
    m_engine->bindObject(QStringLiteral("zorbel"), Zorbel::instance());
    for (const BoundEnumerations &bound : kEnumerations)
        m_engine->bindEnumerations(QLatin1String(bound.name), bound.type);
    return true;
}

ZorbelScript::~ZorbelScript() = default;

ZorScriptResult ZorbelScript::evaluate(const char *operation, const QString &source, const QString &script)
{
    if (!ensureEngine())
        return ZorScriptResult::error(m_engineFailure, 0, QStringLiteral("Error"));
    Zorbel::instance()->beginTrigger(Zorbel::TriggerScript);
    ZorScriptResult result;
    ZorScriptEngine *engine = m_engine.get();
    ++m_evaluating;
    const ZorScriptWatchdog::Outcome outcome =
        m_watchdog.watch([&] { result = engine->evaluate(script); }, [engine](bool on) { engine->setInterrupted(on); });
    --m_evaluating;
    Zorbel::instance()->endTrigger(Zorbel::TriggerScript);
    // A spent engine goes once no evaluation is inside it; the next script
    // gets a new one, with the program's objects bound again.
    if (m_evaluating == 0 && engine->isSpent())
        m_engine.reset();
    if (outcome != ZorScriptWatchdog::Outcome::Finished)
        result = stoppedResult(outcome, result.output());
    if (result.isError()) {
        // The message may quote the script, so only its kind is logged in clear.
        qWarning().noquote() << QStringLiteral("[ZorbelScript::%1] Script error source=%2 line=%3 message=%4 kind=%5")
                                    .arg(QLatin1String(operation), source, QString::number(result.errorLine()),
                                         ZorLogSanitizer::SafeTextForLog(result.toString()), result.errorKind());
    }
    return result;
}

ZorScriptResult ZorbelScript::stoppedResult(ZorScriptWatchdog::Outcome outcome, const QString &output) const
{
    QString text;
    if (outcome == ZorScriptWatchdog::Outcome::Quitting) {
        text = QStringLiteral("script stopped: Zorbel is quitting");
    } else if (outcome == ZorScriptWatchdog::Outcome::TooMuchMemory) {
        text = QStringLiteral("script stopped: it used more than %1 MB of memory").arg(m_watchdog.memoryLimitMiB());
        ShowTrayMessage(QCoreApplication::translate("ZorbelScript", "Script stopped"),
                        QCoreApplication::translate("ZorbelScript",
                                                    "A script used more than %1 MB of memory and was stopped.")
                            .arg(m_watchdog.memoryLimitMiB()),
                        TrayMessageType::Warning);
    } else {
        const int seconds = (m_watchdog.limitMs() + 999) / 1000;
        text = QStringLiteral("script stopped after %1 s").arg(seconds);
        ShowTrayMessage(QCoreApplication::translate("ZorbelScript", "Script stopped"),
                        QCoreApplication::translate("ZorbelScript",
                                                    "A script kept Zorbel busy for %1 s and was stopped.")
                            .arg(seconds),
                        TrayMessageType::Warning);
    }
    ZorScriptResult stopped = ZorScriptResult::error(text, 0, QStringLiteral("Interrupted"));
    stopped.setOutput(output);
    return stopped;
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
    const PlainCall call = findPlainCall(script, QString(), nullptr);
    if (call.object)
        return runPlainCall(call);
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
    const QString globalName = QLatin1String(name);
    const PlainCall call = findPlainCall(script, globalName, context);
    if (call.object)
        return runPlainCall(call);
    if (!ensureEngine())
        return evaluate(operation, globalName, script);
    m_engine->bindObject(globalName, context);
    const ZorScriptResult result = evaluate(operation, globalName, script);
    if (m_engine)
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
