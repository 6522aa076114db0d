#include "zorgeneratefilename.h"

namespace {

std::function<QDateTime()> &filenameClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

int &filenameCounter()
{
    static int counter = 0;
    return counter;
}

} // namespace

QString GenerateFilename(QString prefix, QString middle, QString suffix)
{
    const QDateTime now = filenameClock() ? filenameClock()() : QDateTime::currentDateTime();
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_hhmmss_zzz_"));
    const int number = filenameCounter()++;
    return prefix + stamp + QString::number(number) + middle + suffix;
}

namespace ZorActionsBar {
void SetFilenameClock(std::function<QDateTime()> clock)
{
    filenameClock() = std::move(clock);
}
} // namespace ZorActionsBar
