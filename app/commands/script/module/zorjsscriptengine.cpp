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
#include <limits>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <sys/resource.h>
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

// Tells the nesting guard which values are Qt's objects, which it hands on
// as they are.
class QObjectProbe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool isQObject(const QJSValue &value) const { return value.isQObject(); }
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
// The file names the nesting guard's and the runner's code run under, so
// that an error's frames in them can be told from the script's.
const char kGuardFile[] = "zorbel-nesting-guard.js";
const char kRunnerFile[] = "zorbel-runner.js";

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
// the next level, overruns it and ends the program. Each entry (8 bytes) is
// an object of at least 32 bytes, so a stack of a quarter of the memory the
// heap can grow into cannot fill before that memory does: a quarter of the
// physical memory, or of the address space and data the process's limits
// (RLIMIT_AS, RLIMIT_DATA) still leave, whichever is less. It is address
// space, given pages as it is used. Where the system refuses address space
// it cannot back (strict overcommit), or the limits leave less than the
// engine's own size, the engine's own size stays.
//
// The engine maps its stacks when made and ends the program when it cannot,
// so the mapping is tried first (`fits`): an engine that would not get its
// memory is not made, and the script is an error to its caller.
//
// The program's environment is as it was once the engine is made: the
// programs it starts get none of this.
class MarkStackSize
{
public:
    static constexpr char kName[] = "QV4_GC_MAX_STACK_SIZE";
    // Qt's own size of the mark stack.
    static constexpr qint64 kEngineDefault = 2 * 1024 * 1024;
    // What a new engine maps beside its mark stack (its JavaScript stack,
    // the first chunks of its heap), with room to spare.
    static constexpr qint64 kEngineRest = 64 * 1024 * 1024;

    MarkStackSize() : m_given(qEnvironmentVariableIsSet(kName))
    {
        if (m_given) {
            bool ok = false;
            const qint64 given = qEnvironmentVariableIntValue(kName, &ok);
            m_size = ok && given > 0 ? given : kEngineDefault;
            return;
        }
        if (strictOvercommit())
            return;
        const long pageSize = sysconf(_SC_PAGESIZE);
        const qint64 quarter = std::min(physicalMemory(), leftByLimits()) / 4;
        if (pageSize <= 0 || quarter <= kEngineDefault)
            return;
        // The engine reads the size as an int.
        m_size = std::min<qint64>(quarter, INT_MAX - pageSize + 1);
        qputenv(kName, QByteArray::number(m_size));
    }
    // Whether the engine's stacks can be mapped now.
    bool fits() const
    {
        const size_t length = size_t(m_size + kEngineRest);
        void *trial = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (trial == MAP_FAILED)
            return false;
        munmap(trial, length);
        return true;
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
    static qint64 physicalMemory()
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
    }
    // What RLIMIT_AS and RLIMIT_DATA leave beyond what the process holds
    // (the status's VmSize and VmData); without limits, no bound.
    static qint64 leftByLimits()
    {
        qint64 left = std::numeric_limits<qint64>::max();
        const auto bound = [&](int resource, const QByteArray &field) {
            rlimit limit{};
            if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
                return;
            left = std::min(left, std::max<qint64>(0, qint64(limit.rlim_cur) - statusBytes(field)));
        };
        bound(RLIMIT_AS, QByteArrayLiteral("VmSize:"));
        bound(RLIMIT_DATA, QByteArrayLiteral("VmData:"));
        return left;
    }
    static qint64 statusBytes(const QByteArray &field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

    const bool m_given;
    qint64 m_size = kEngineDefault;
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
        m_interpreterOnly.restore();
        m_engine.installExtensions(QJSEngine::ConsoleExtension);
        QQmlEngine::setObjectOwnership(&m_console, QQmlEngine::CppOwnership);
        m_engine.evaluate(QString::fromLatin1(kConsoleCapture)).call({m_engine.newQObject(&m_console)});
        QQmlEngine::setObjectOwnership(&m_probe, QQmlEngine::CppOwnership);
        QJSValue guardWith = m_engine.evaluate(QString::fromLatin1(kZorJsNestingGuard), QLatin1String(kGuardFile));
        if (guardWith.isCallable())
            m_guardObject = guardWith.call({m_engine.newQObject(&m_probe)});
        if (!m_guardObject.isCallable())
            qWarning().noquote() << "[ZorJsScriptEngine] The nesting guard failed:" << guardWith.toString();
        m_runner = m_engine.evaluate(QString::fromLatin1(kRunner), QLatin1String(kRunnerFile));
    }

    void bindObject(const QString &name, QObject *object) override
    {
        if (!object) {
            m_engine.globalObject().setProperty(name, QJSValue(QJSValue::NullValue));
            return;
        }
        // The engine wraps objects it did not create; it must never delete them.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        QJSValue wrapper = m_engine.newQObject(object);
        m_engine.globalObject().setProperty(name, m_guardObject.isCallable() ? m_guardObject.call({wrapper}) : wrapper);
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
        return ZorScriptResult::error(error.toString(), scriptLine(error), errorKind(error));
    }

    // The line of the script an error came from. A program object's method
    // that throws is called from the nesting guard's code, which the error
    // then names; the script's line is that of the first frame in neither
    // the guard's nor the runner's code. (The guard's own errors name no
    // line and keep none.)
    static int scriptLine(const QJSValue &error)
    {
        const int line = error.property(QStringLiteral("lineNumber")).toInt();
        const QStringList frames = error.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
        const QString guard = QLatin1String(kGuardFile) + QLatin1Char(':');
        const QString runner = QLatin1String(kRunnerFile) + QLatin1Char(':');
        if (line == 0 || frames.isEmpty() || !frames.first().contains(guard))
            return line;
        for (const QString &frame : frames) {
            if (frame.contains(guard) || frame.contains(runner))
                continue;
            bool ok = false;
            const int outside = frame.section(QLatin1Char(':'), -1).toInt(&ok);
            return ok ? outside : line;
        }
        return line;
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

    // Outlive the engine, which holds them as script objects.
    ConsoleSink m_console;
    QObjectProbe m_probe;
    // Before the engine, which reads it when made.
    InterpreterOnly m_interpreterOnly;
    QJSEngine m_engine;
    QJSValue m_runner;
    // Makes the script's view of a program object (zorjsnestingguard.h).
    QJSValue m_guardObject;
    bool m_spent = false;
};

} // namespace

class ZorJsScriptEngineModule : public QObject, public ZorScriptEngineModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZorScriptEngineModule_iid)
    Q_INTERFACES(ZorScriptEngineModule)
public:
    std::unique_ptr<ZorScriptEngine> createEngine() override
    {
        // Read by the engine when made.
        MarkStackSize markStackSize;
        std::unique_ptr<ZorScriptEngine> engine;
        if (markStackSize.fits())
            engine = std::make_unique<ZorJsScriptEngine>();
        markStackSize.restore();
        return engine;
    }
};

#include "zorjsscriptengine.moc"
