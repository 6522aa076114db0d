#include "zorstartedprogram.h"

#include <QProcess>
#include <QUrl>

#include <unistd.h>

namespace {

// Read while the libraries load, before main() or any thread could change
// the environment.
QStringList readEnvironment()
{
    QStringList entries;
    for (char **entry = environ; entry && *entry; ++entry)
        entries.append(QString::fromLocal8Bit(*entry));
    return entries;
}

const QStringList gEnvironmentAtStart = readEnvironment();

std::function<bool(const QUrl &)> &urlOpenerForTests()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

namespace ZorStartedProgram {

QProcessEnvironment environment()
{
    QProcessEnvironment environment;
    for (const QString &entry : gEnvironmentAtStart) {
        const int equals = entry.indexOf(QLatin1Char('='), 1);
        if (equals > 0)
            environment.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return environment;
}

void prepare(QProcess &process)
{
    process.setProcessEnvironment(environment());
}

bool startDetached(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    prepare(process);
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    return process.startDetached();
}

bool openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (urlOpenerForTests())
        return urlOpenerForTests()(url);
    return startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

void setUrlOpenerForTests(std::function<bool(const QUrl &)> opener)
{
    urlOpenerForTests() = std::move(opener);
}

} // namespace ZorStartedProgram
