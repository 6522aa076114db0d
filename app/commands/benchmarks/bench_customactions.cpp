// Loading custom actions from a settings file: the file holds 2,000 or 8,000
// actions with shortcuts (as a synced or imported file can), and the time
// runs from reading the file until every action has applied its record,
// which is when the program answers again. Hot keys stay switched off, so
// nothing is taken from the desktop; no display is needed.
#include "confstorage.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <benchmark/benchmark.h>

namespace {

QByteArray settingsFile(int count)
{
    QJsonObject root;
    for (int i = 0; i < count; ++i) {
        // Written out of order, as a merged file often is.
        const int index = 1000 + (i * 7919) % count;
        const QString title = QStringLiteral("Custom %1").arg(index);
        const QJsonObject record{{"title", title},
                                 {"script", "zorbel.screenShotAndEdit()"},
                                 {"type", 256},
                                 {"showOnTray", i % 2 == 0},
                                 {"shortCut", QStringLiteral("Ctrl+Alt+Shift+F%1").arg(1 + i % 12)},
                                 {"index", index}};
        root.insert(QStringLiteral("Action.") + title, QJsonObject{{"t", 1800000000}, {"v", record}});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void BM_LoadCustomActions(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        LocalStorage.init(dir.filePath("LocalStorage.data"));
        LocalStorage.set("globalShortcutEnable", false);
        QFile file(dir.filePath("ZorbelConfig.json"));
        file.open(QIODevice::WriteOnly);
        file.write(settingsFile(count));
        file.close();
        ConfStorage::instance()->mLocalSaveFile = file.fileName();
        QMenu menu;
        ZorbelActionManage::instance();
        ZorbelActionManage::init(&menu);

        QElapsedTimer timer;
        timer.start();
        ConfStorage::instance()->loadLocalConfFile();
        QTest::qWait(ZorbelAction::kApplyDelayMs);
        QCoreApplication::processEvents();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        state.counters["actions"] = double(ZorbelActionManage::instance()->actions().size());
        ZorbelActionManage::deinit();
        // Each size from a fresh settings store, as a start reads its file.
        delete ConfStorage::mInstance;
        ConfStorage::mInstance = nullptr;
    }
}
BENCHMARK(BM_LoadCustomActions)->Arg(2000)->Arg(8000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    fileUtilsInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
