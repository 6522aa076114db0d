#include "zorprogramcommand.h"

#include "zorbel.h"
#include "zorbelscript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QVariant>

namespace {

QString gPendingScript;
QString gPendingScriptFile;

ZorProgramHost &host()
{
    static ZorProgramHost current;
    return current;
}

bool appIsReady()
{
    return host().isReady && host().isReady();
}

ZorSecondStartVerdict verdictOf(const ZorScriptResult &result)
{
    ZorSecondStartVerdict verdict(ZorbelScript::errorText(result));
    verdict.output = result.output();
    if (!result.isError() && !result.isUndefined())
        verdict.output += result.toString() + QLatin1Char('\n');
    return verdict;
}

} // namespace

void SetProgramHost(ZorProgramHost newHost)
{
    host() = std::move(newHost);
}

QByteArray SendProgramCmd(int argc, char **argv)
{
    QJsonArray args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromUtf8(argv[i]));
    return QJsonDocument(args).toJson(QJsonDocument::Indented);
}

void HandleCmdRepeatedStart(const QJsonArray &)
{
    if (host().onRepeatedStart)
        host().onRepeatedStart();
}

ZorSecondStartVerdict HandleProgram(const QByteArray &message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message);
    const QJsonArray args = document.isArray() ? document.array() : QJsonArray();
    if (args.size() == 1) {
        HandleCmdRepeatedStart(args);
        return QString();
    }
    const QString a1 = args.size() > 1 ? args.at(1).toString() : QString();
    if (a1 == QLatin1String("-r") && args.size() >= 3) {
        QString script;
        for (int i = 2; i < args.size(); ++i)
            script += args.at(i).toString() + QLatin1Char(' ');
        if (appIsReady())
            return verdictOf(ZorbelScript::instance()->runScript(script));
        SetPendingScript(script);
    } else if (a1 == QLatin1String("-f") && args.size() >= 3) {
        const QString path = args.at(2).toString();
        if (!appIsReady()) {
            SetPendingScriptFile(path);
            return QString();
        }
        if (!QFileInfo(path).isReadable())
            return QStringLiteral("cannot read the script file %1").arg(path);
        return verdictOf(ZorbelScript::instance()->runScriptFile(path));
    } else if (a1.startsWith(QLatin1String("zorbel://"))) {
        Zorbel::instance()->onUrlHandler(a1);
    } else if (a1.startsWith(QLatin1String("ms-screenclip:"), Qt::CaseInsensitive)
               || a1.startsWith(QLatin1String("screen:"), Qt::CaseInsensitive)) {
        if (host().screenShotAndEdit)
            host().screenShotAndEdit();
    } else if (qApp) {
        qApp->setProperty("CommandLine", a1);
    }
    return QString();
}

ZorSecondStartVerdict HandleSecondStartArguments(const QStringList &arguments)
{
    QJsonArray message{QCoreApplication::applicationFilePath()};
    for (const QString &argument : arguments)
        message.append(argument);
    return HandleProgram(QJsonDocument(message).toJson(QJsonDocument::Indented));
}

QStringList AbsoluteStartArguments(const QStringList &arguments)
{
    QStringList absolute = arguments;
    if (absolute.size() >= 2 && absolute.at(0) == QLatin1String("-f") && !absolute.at(1).isEmpty())
        absolute[1] = QDir::current().absoluteFilePath(absolute.at(1));
    return absolute;
}

void SetPendingScript(const QString &script)
{
    gPendingScript = script;
}

void SetPendingScriptFile(const QString &path)
{
    gPendingScriptFile = path;
}

void ExecutePendingScript()
{
    if (!gPendingScript.isEmpty()) {
        const QString script = gPendingScript;
        gPendingScript.clear();
        ZorbelScript::instance()->runScript(script);
    }
    if (!gPendingScriptFile.isEmpty()) {
        const QString path = gPendingScriptFile;
        gPendingScriptFile.clear();
        ZorbelScript::instance()->runScriptFile(path);
    }
}
