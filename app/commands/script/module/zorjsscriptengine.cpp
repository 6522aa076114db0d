// The script engine module: Qt's JavaScript engine behind the program's
// script-engine interface.

#include "zorjsnestingguard.h"
#include "zorscriptengine.h"

#include <QDebug>
#include <QFile>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include <unistd.h>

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

// Collects what a script writes to the console, for its caller.
class ConsoleSink : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void write(const QString &line) { m_lines += line + QLatin1Char('\n'); }
    QString take() { return std::exchange(m_lines, QString()); }
    void restore(const QString &lines) { m_lines = lines; }

private:
    QString m_lines;
};

// Every console method also hands its line to the sink; the console's own
// output (the program's log) stays as it was.
const char kConsoleCapture[] = R"js(
(function (sink) {
    ['log', 'info', 'warn', 'error', 'debug'].forEach(function (name) {
        var original = console[name];
        console[name] = function () {
            sink.write(Array.prototype.map.call(arguments, String).join(' '));
            if (original)
                original.apply(console, arguments);
        };
    });
})
)js";

// Runs a script as the global code it is (an indirect eval), and says how it
// ended: Qt's evaluate hands back a thrown value as if it were the script's
// value, so `throw 'text'` would read as success. The value is written out
// here too, so that a value that cannot be written is the script's error.
const char kRunner[] = R"js(
(function (evaluate, write) {
    return function (source) {
        var ran = {};
        try {
            ran.value = evaluate(source);
            ran.text = write(ran.value);
        } catch (thrown) {
            ran.thrown = thrown;
            try {
                ran.thrownText = write(thrown);
            } catch (unwritable) {
                ran.thrownText = '(a value that cannot be written)';
            }
        }
        return ran;
    };
})(eval, String)
)js";

// The garbage collector marks what it reaches on a stack of its own, of a
// size the engine reads from its environment when made (2 MiB unless told);
// a value nested deeply enough, each level holding one more object beside
// the next level, overruns it and ends the program. Each entry is an object
// of at least 32 bytes, so a stack of a quarter of the memory cannot fill
// before the memory does; it is address space, given pages as it is used.
// Where the system refuses address space it cannot back (strict overcommit)
// the engine's own size stays. The program's environment is as it was once
// the engine is made: the programs it starts get none of this.
class MarkStackSize
{
public:
    static constexpr char kName[] = "QV4_GC_MAX_STACK_SIZE";

    MarkStackSize() : m_given(qEnvironmentVariableIsSet(kName))
    {
        if (m_given || strictOvercommit())
            return;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return;
        // The engine reads the size as an int.
        const qint64 quarter = qint64(pages) * pageSize / 4;
        qputenv(kName, QByteArray::number(std::min<qint64>(quarter, INT_MAX - pageSize + 1)));
    }
    void restore()
    {
        if (!m_given)
            qunsetenv(kName);
    }

private:
    static bool strictOvercommit()
    {
        QFile mode(QStringLiteral("/proc/sys/vm/overcommit_memory"));
        return mode.open(QIODevice::ReadOnly) && mode.readAll().trimmed() == "2";
    }

    const bool m_given;
};

// Scripts run in the engine's interpreter, never in code it compiles: a
// result too large for Qt throws std::bad_alloc from inside the engine, and
// only frames of compiled C++ can be unwound to the evaluation that catches
// it; through the engine's own machine code the program would end. The
// engine reads the setting when the process makes its first engine.
class InterpreterOnly
{
public:
    static constexpr char kName[] = "QV4_FORCE_INTERPRETER";

    InterpreterOnly() : m_given(qEnvironmentVariableIsSet(kName))
    {
        if (!m_given)
            qputenv(kName, "1");
    }
    void restore()
    {
        if (!m_given)
            qunsetenv(kName);
    }

private:
    const bool m_given;
};

class ZorJsScriptEngine : public ZorScriptEngine
{
public:
    ZorJsScriptEngine()
    {
        m_markStackSize.restore();
        m_interpreterOnly.restore();
        m_engine.installExtensions(QJSEngine::ConsoleExtension);
        QQmlEngine::setObjectOwnership(&m_console, QQmlEngine::CppOwnership);
        m_engine.evaluate(QString::fromLatin1(kConsoleCapture)).call({m_engine.newQObject(&m_console)});
        const QJSValue guarded = m_engine.evaluate(QString::fromLatin1(kZorJsNestingGuard));
        if (guarded.isError())
            qWarning().noquote() << "[ZorJsScriptEngine] The nesting guard failed:" << guarded.toString();
        m_runner = m_engine.evaluate(QString::fromLatin1(kRunner));
    }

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
        // A script run from inside another one keeps the outer one's lines.
        const QString outer = m_console.take();
        m_engine.setInterrupted(false);
        ZorScriptResult result;
        try {
            result = toResult(m_runner.call({script}));
        } catch (const std::bad_alloc &) {
            // A text or list past what Qt can hold (2 GB) throws from deep
            // inside the engine, which unwinds without restoring its own
            // state: this engine runs nothing more.
            m_spent = true;
            result = ZorScriptResult::error(QStringLiteral("RangeError: Out of memory"), 0, QStringLiteral("RangeError"));
        }
        m_engine.setInterrupted(false);
        result.setOutput(m_console.take());
        m_console.restore(outer);
        return result;
    }

    void setInterrupted(bool on) override { m_engine.setInterrupted(on); }
    bool isSpent() const override { return m_spent; }

private:
    static ZorScriptResult errorResult(const QJSValue &error)
    {
        return ZorScriptResult::error(error.toString(), error.property(QStringLiteral("lineNumber")).toInt(),
                                      errorKind(error));
    }

    // `ran` is what the runner handed back, or the engine's error when the
    // run was interrupted.
    static ZorScriptResult toResult(const QJSValue &ran)
    {
        if (ran.isError())
            return errorResult(ran);
        if (ran.hasOwnProperty(QStringLiteral("thrown"))) {
            const QJSValue thrown = ran.property(QStringLiteral("thrown"));
            if (thrown.isError())
                return errorResult(thrown);
            return ZorScriptResult::error(
                QStringLiteral("Uncaught exception: %1").arg(ran.property(QStringLiteral("thrownText")).toString()),
                0, QStringLiteral("Error"));
        }
        const QJSValue value = ran.property(QStringLiteral("value"));
        if (value.isUndefined())
            return ZorScriptResult::undefined();
        return ZorScriptResult::value(ran.property(QStringLiteral("text")).toString(), value.toInt(), value.toBool());
    }

    // Outlives the engine, which holds it as a script object.
    ConsoleSink m_console;
    // Before the engine, which reads them when made.
    MarkStackSize m_markStackSize;
    InterpreterOnly m_interpreterOnly;
    QJSEngine m_engine;
    QJSValue m_runner;
    bool m_spent = false;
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
