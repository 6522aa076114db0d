// A stand-in main program for the end-to-end update test: it runs the update
// code the way Zorbel does, copied into a signed install folder as
// bin/Zorbel. Its version is the one in its folder's manifest.
//   (no word)  start-up: hand a pending upgrade over, else stay up (30 s at most)
//   handover   start-up that must hand an upgrade over: exit 5 at once if none
//   check      check with "Auto Upgrade", download, plan; exit 0 once planned
//   report     report the outcome of the last upgrade on standard output
// Each start appends "<pid> <version> <word>" to $ZORBEL_DRIVER_LOG.

#include "zorupgrade.h"
#include "zorupgradeui.h"

#include "zorfileutils.h"
#include "zorlocalstorage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

QString manifestVersion()
{
    QFile manifest(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zorbel/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return QStringLiteral("0");
    return QJsonDocument::fromJson(manifest.readAll()).object().value(QLatin1String("version")).toString();
}

void logStart(const QString &word)
{
    QFile log(QString::fromLocal8Bit(qgetenv("ZORBEL_DRIVER_LOG")));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append))
        return;
    QTextStream(&log) << QCoreApplication::applicationPid() << ' ' << QCoreApplication::applicationVersion() << ' '
                      << (word.isEmpty() ? QStringLiteral("start") : word) << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(manifestVersion());
    const QString word = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    logStart(word);

    fileUtilsInit();
    LocalStorage.init(getAppRootPath(QStringLiteral("LocalStorage.data")));
    if (ZorUpgrade::CheckAndRunUpgrade())
        return 0;

    if (word == QLatin1String("handover"))
        return 5;
    if (word == QLatin1String("report")) {
        ZorUpgradeUi::setNoticePresenter([](const ZorUpgradeNotice &notice) {
            std::printf("%s|%s\n", qPrintable(notice.title), qPrintable(notice.message));
        });
        ZorUpgrade::CheckUpgradeSuccess();
        return 0;
    }
    if (word == QLatin1String("check")) {
        static int mode = 1;
        static int channel = 0;
        ZorUpgrade *manager = ZorUpgrade::getInstance();
        manager->init({&mode, &channel, [] { QCoreApplication::quit(); }});
        QObject::connect(manager, &ZorUpgrade::sigUpgradeFileReady, &app, [manager] {
            QCoreApplication::exit(manager->state() == ZorUpgrade::ScheduledForRestart ? 0 : 3);
        });
        QObject::connect(manager, &ZorUpgrade::sigCheckVersionResult, &app, [](ZorUpgrade::CheckVersionResult result) {
            if (result != ZorUpgrade::NewVersion)
                QCoreApplication::exit(2);
        });
        manager->checkNewVersion(false);
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(4); });
        return app.exec();
    }
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}
