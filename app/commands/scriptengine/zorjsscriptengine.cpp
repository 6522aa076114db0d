// The script engine module: Qt's JavaScript engine behind the program's
// script-engine interface.

#include "zorscriptengine.h"

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

namespace {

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

class ZorJsScriptEngine : public ZorScriptEngine
{
public:
    ZorJsScriptEngine() { m_engine.installExtensions(QJSEngine::ConsoleExtension); }

    void bindObject(const QString &name, QObject *object) override
    {
        if (!object) {
            m_engine.globalObject().setProperty(name, QJSValue(QJSValue::NullValue));
            return;
        }
        // The engine wraps objects it did not create; it must never delete them.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        m_engine.globalObject().setProperty(name, m_engine.newQObject(object));
    }

    void bindEnumerations(const QString &name, const QMetaObject *type) override
    {
        m_engine.globalObject().setProperty(name, m_engine.newQMetaObject(type));
    }

    void unbind(const QString &name) override { m_engine.globalObject().deleteProperty(name); }

    ZorScriptResult evaluate(const QString &script) override
    {
        const QJSValue result = m_engine.evaluate(script, QString(), 1);
        if (result.isError())
            return ZorScriptResult::error(result.toString(), result.property(QStringLiteral("lineNumber")).toInt(),
                                          errorKind(result));
        if (result.isUndefined())
            return ZorScriptResult::undefined();
        return ZorScriptResult::value(result.toString(), result.toInt(), result.toBool());
    }

private:
    QJSEngine m_engine;
};

} // namespace

class ZorJsScriptEngineModule : public QObject, public ZorScriptEngineModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZorScriptEngineModule_iid)
    Q_INTERFACES(ZorScriptEngineModule)
public:
    std::unique_ptr<ZorScriptEngine> createEngine() override { return std::make_unique<ZorJsScriptEngine>(); }
};

#include "zorjsscriptengine.moc"
