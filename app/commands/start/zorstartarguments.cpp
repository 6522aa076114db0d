#include "zorstartarguments.h"

#include <QFileInfo>

namespace {

// Options Qt's application object reads itself; a start may carry them.
const QStringList kQtOptionsWithValue{QStringLiteral("-platform"), QStringLiteral("-platformtheme"),
                                      QStringLiteral("-display"), QStringLiteral("-style"),
                                      QStringLiteral("-stylesheet"), QStringLiteral("-session"),
                                      QStringLiteral("-qwindowgeometry")};
const QStringList kQtOptions{QStringLiteral("-reverse")};

ZorStartArguments result(ZorStartArguments::Kind kind, const QString &problem = QString())
{
    ZorStartArguments parsed;
    parsed.kind = kind;
    parsed.problem = problem;
    return parsed;
}

} // namespace

QString ZorStartArguments::usage()
{
    return QStringLiteral(
        "Usage: Zorbel [option]\n"
        "  (none)              start Zorbel, or bring the running one forward\n"
        "  -r <script words>   run a script in the running Zorbel\n"
        "  -f <script file>    run a script file in the running Zorbel\n"
        "  zorbel://<link>     open a link of Zorbel's own scheme\n"
        "  screen:             take a screenshot\n"
        "  --help              show this text\n"
        "  --version           show the version\n"
        "A script's value and its console.log lines are printed on standard output.\n"
        "Exit codes: 0 done, 1 the script failed or was stopped (or the start was refused),\n"
        "2 a usage error, 3 the script was still running when the wait ended.\n");
}

ZorStartArguments ZorStartArguments::parse(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return result(Start);
    const QString first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return result(Help);
    if (first == QLatin1String("--version"))
        return result(Version);
    if (first == QLatin1String("-r")) {
        if (arguments.size() < 2)
            return result(UsageError, QStringLiteral("-r needs a script"));
        if (arguments.mid(1).join(QLatin1Char(' ')).trimmed().isEmpty())
            return result(UsageError, QStringLiteral("the script after -r is empty"));
        return result(Start);
    }
    if (first == QLatin1String("-f")) {
        if (arguments.size() < 2 || arguments.at(1).isEmpty())
            return result(UsageError, QStringLiteral("-f needs a script file"));
        if (arguments.size() > 2)
            return result(UsageError, QStringLiteral("-f takes one script file, not %1").arg(arguments.size() - 1));
        const QFileInfo file(arguments.at(1));
        if (!file.isFile() || !file.isReadable())
            return result(Unreadable, QStringLiteral("cannot read the script file %1").arg(arguments.at(1)));
        return result(Start);
    }
    // Qt's own options pass; a link, a capture word or any other word is
    // the running program's to read.
    if (kQtOptionsWithValue.contains(first) && arguments.size() < 2)
        return result(UsageError, QStringLiteral("%1 needs a value").arg(first));
    if (first.startsWith(QLatin1Char('-')) && !kQtOptionsWithValue.contains(first) && !kQtOptions.contains(first))
        return result(UsageError, QStringLiteral("unknown option %1").arg(first));
    return result(Start);
}
