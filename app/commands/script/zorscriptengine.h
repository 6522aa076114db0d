#pragma once

// The script engine behind the command road, as the program sees it. The
// engine itself (Qt's JavaScript engine, large) lives in a module that is
// loaded when the first script runs (zorscriptengineloader.h); the program
// links only this interface.

#include <QString>
#include <QtPlugin>

#include <memory>

class QObject;
struct QMetaObject;

// What a script came to: nothing, a value, or an error with its line.
class ZorScriptResult
{
public:
    static ZorScriptResult undefined() { return ZorScriptResult(); }
    static ZorScriptResult value(const QString &text, int number, bool truth)
    {
        ZorScriptResult result;
        result.m_kind = Value;
        result.m_text = text;
        result.m_number = number;
        result.m_truth = truth;
        return result;
    }
    // `kind`: the engine's name of the error (SyntaxError, TypeError, ...).
    static ZorScriptResult error(const QString &text, int line, const QString &kind)
    {
        ZorScriptResult result;
        result.m_kind = Error;
        result.m_text = text;
        result.m_number = line;
        result.m_errorKind = kind;
        return result;
    }

    bool isUndefined() const { return m_kind == Undefined; }
    bool isError() const { return m_kind == Error; }
    // The value as text, or the error's "Kind: message".
    QString toString() const { return m_text; }
    int toInt() const { return m_kind == Value ? m_number : 0; }
    bool toBool() const { return m_kind == Value && m_truth; }
    // Of an error: its line (1-based; 0 when it has none) and its kind.
    int errorLine() const { return m_kind == Error ? m_number : 0; }
    QString errorKind() const { return m_errorKind; }
    // What the script wrote with console.log and its kin, one line each.
    QString output() const { return m_output; }
    void setOutput(const QString &output) { m_output = output; }

private:
    enum Kind { Undefined, Value, Error };
    Kind m_kind = Undefined;
    QString m_text = QStringLiteral("undefined");
    int m_number = 0;
    bool m_truth = false;
    QString m_errorKind;
    QString m_output;
};

class ZorScriptEngine
{
public:
    virtual ~ZorScriptEngine() = default;
    // Binds the object, which the engine never deletes, to a global name; a
    // null object binds the name to null.
    virtual void bindObject(const QString &name, QObject *object) = 0;
    // Binds a meta-object's enumerations to a global name.
    virtual void bindEnumerations(const QString &name, const QMetaObject *type) = 0;
    virtual void unbind(const QString &name) = 0;
    // Invariant: every way a script can fail is an error to its caller, and
    // the program runs on, whatever function of the engine or of a bound
    // object a value reaches; every script stops within the watchdog's
    // limit and a bounded grace, whatever native function it is in (the
    // consumers the engine guards are listed in zorjsnestingguard.h). A value
    // handed to a bound object's method, signal or property is a copy read
    // once, at most 32,768 members ("RangeError: Too many members for a
    // program object" past that).
    // An uncaught throw of any value is an error; a value too deeply nested
    // for the engine's native walks (JSON.stringify, String and join of
    // nested arrays, proxies over proxies, the console's and print's writing
    // of arrays) ends the script with "RangeError: Maximum call stack size
    // exceeded." as deep recursion does; a pattern nested more than 1,000
    // groups deep (RegExp, compile, match, matchAll, search, and the
    // literals of the code given to eval, Function and the generator
    // functions' constructor) with "SyntaxError: Regular expression too
    // deeply nested"; the collector's marking of deep values is bounded by
    // memory alone. A result past what Qt can hold (texts and lists over
    // 2 GB: repeat, padStart, concatenation, join) ends the script with
    // "RangeError: Out of memory" and leaves the engine spent. A script makes
    // at most 100,000 symbols with texts of 16 Mi characters in all for the
    // engine's life ("RangeError: Too many symbols" past that), which keeps
    // the collector from running at every allocation.
    // eval runs its code as global code.
    // Callers: ZorbelScript::evaluate (second starts' -r, script files, hot
    // keys' and windows' scripts with their context objects), the tests.
    virtual ZorScriptResult evaluate(const QString &script) = 0;
    // From any thread: while on, the running evaluation stops at its next
    // step and returns an error. Each evaluation starts with it off and
    // leaves it off; a caller whose evaluation ran inside another one sets it
    // again for the outer one (zorscriptwatchdog.h).
    virtual void setInterrupted(bool on) = 0;
    // True once an evaluation left the engine unable to run another: the
    // caller makes a new one when no evaluation of this one is under way.
    virtual bool isSpent() const = 0;
};

// The module's entry: makes engines.
class ZorScriptEngineModule
{
public:
    virtual ~ZorScriptEngineModule() = default;
    // Null when the engine could not get the memory it maps when made (the
    // process's limits leave too little address space).
    virtual std::unique_ptr<ZorScriptEngine> createEngine() = 0;
};

#define ZorScriptEngineModule_iid "org.zorbel.ScriptEngineModule/4"
Q_DECLARE_INTERFACE(ZorScriptEngineModule, ZorScriptEngineModule_iid)
