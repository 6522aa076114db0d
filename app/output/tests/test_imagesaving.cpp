// Saving without a dialog: names, reservations, the failure box and the
// clean-up of old automatic saves.
#include "autosaverecords.h"
#include "imagesave.h"
#include "threadworker.h"
#include "zordialoganswer.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpathformat.h"
#include "zorsettings.h"
#include "zortestqueuedcalls.h"
#include "zortesttime.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7));

QImage patternImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(qRgba(10, 120, 200, 255));
    return image;
}

void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = QDateTime())
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.flush(); // a later flush would stamp the time anew
    if (modified.isValid())
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

void setModified(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts the message boxes that appear.
class BoxCounter : public QObject
{
public:
    BoxCounter() { qApp->installEventFilter(this); }
    ~BoxCounter() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ZorMsgBox *>(watched))
            ++shown;
        return false;
    }
};

} // namespace

class TestImageSaving : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        LocalStorage.init(m_store.filePath("LocalStorage.data"));
        ZorPathFormatDetail::setClockForTests([] { return kNow; });
    }

    void presetName_data()
    {
        QTest::addColumn<QString>("manualTemplate");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("template as is") << "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png" << QString()
                                        << "Zorbel_2026-03-04_05-06-07.png";
        QTest::newRow("extension replaced") << "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png" << "jpg"
                                            << "Zorbel_2026-03-04_05-06-07.jpg";
        QTest::newRow("variable") << "%title%_$HH$.webp" << "png" << "Editor_05.png";
        QTest::newRow("unresolvable falls back") << "x_$HH" << QString() << "Zorbel_2026-03-04_05-06-07.png";
    }
    void presetName()
    {
        QFETCH(QString, manualTemplate);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        gSet.saveManualSave = manualTemplate;
        QString error;
        const ZorPathVarFunc vars = [](QString name, bool *found) {
            *found = name == "title";
            return *found ? QStringLiteral("Editor") : QString();
        };
        QCOMPARE(GetSaveImagePresetFileName(extension, error, vars), expected);

        setLastSaveInfo(SaveInfoType::SaveInfoPath, "/tmp/last");
        QString suffix;
        QCOMPARE(GetSaveImagePath(suffix, extension, vars), "/tmp/last/" + expected);
        QCOMPARE(suffix, QFileInfo(expected).suffix());
        setLastSaveInfo(SaveInfoType::SaveInfoPath, QString());
    }

    void extensionSync_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("after");
        const QString base = QStringLiteral("Zorbel_$yyyy-MM-dd_HH-mm-ss$.png");
        QTest::newRow("webp") << base << "webp" << "Zorbel_$yyyy-MM-dd_HH-mm-ss$.webp";
        QTest::newRow("jpeg becomes jpg") << base << "JPEG" << "Zorbel_$yyyy-MM-dd_HH-mm-ss$.jpg";
        QTest::newRow("tif unchanged") << base << "tif" << base;
        QTest::newRow("leading dot ignored") << base << ".webp" << base;
        QTest::newRow("no dot in the name") << "shots.d/Zorbel_$HH$" << "avif" << "shots.d/Zorbel_$HH$.avif";
        QTest::newRow("empty template") << QString() << "bmp" << "Zorbel_$yyyy-MM-dd_HH-mm-ss$.bmp";
    }
    void extensionSync()
    {
        QFETCH(QString, before);
        QFETCH(QString, extension);
        QFETCH(QString, after);
        gSet.saveManualSave = before;
        if (after != before)
            QTest::ignoreMessage(QtWarningMsg, "[PixmapUtils::SyncManualSaveImageExtensionToConfig] ManualSave config "
                                               "item not found");
        SyncManualSaveImageExtensionToConfig(extension);
        QCOMPARE(gSet.saveManualSave, after);
    }

    // Saves queued in the same second, quick saves between them: every
    // picture gets its own file.
    void savesInOneSecondGetOwnNames()
    {
        QTemporaryDir dir;
        const QString tmpl = dir.path() + "/Zorbel_$yyyy-MM-dd_HH-mm-ss$.png";
        QSemaphore gate;
        for (int i = 0; i < ThreadWorker::kMaxThreads; ++i)
            ThreadWorker::globalInstance()->runCommonTask([&gate] { gate.acquire(); });
        ZOR_TRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), ThreadWorker::kMaxThreads);
        QStringList paths;
        for (int i = 0; i < 10; ++i) {
            paths << AutoSaveImage(patternImage(QSize(8 + i, 8)), tmpl, FileSaveAddNumericSuffix, {});
            paths << DirectSavePixmap(patternImage(QSize(8, 8 + i)), tmpl, FileSaveAddNumericSuffix, false, {}, 0);
        }
        gate.release(ThreadWorker::kMaxThreads);
        QCOMPARE(QSet<QString>(paths.begin(), paths.end()).size(), 20);
        ZOR_TRY_COMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 20);
        for (int i = 0; i < 10; ++i) {
            ZOR_TRY_COMPARE(QImage(paths.at(2 * i)).size(), QSize(8 + i, 8));
            QCOMPARE(QImage(paths.at(2 * i + 1)).size(), QSize(8, 8 + i));
        }
    }

    // Copying a file over an existing one under the overwrite policy.
    void sourceFileOverwrites()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("source.png"), "new bytes");
        writeFile(dir.filePath("target.png"), "old");
        const QString saved = DirectSavePixmap(dir.filePath("source.png"), dir.filePath("target.png"), FileSaveCover,
                                               false, {}, 0);
        QCOMPARE(saved, dir.filePath("target.png"));
        QCOMPARE(readFile(saved), QByteArray("new bytes"));
        const QString renamed = DirectSavePixmap(dir.filePath("source.png"), dir.filePath("target.png"),
                                                 FileSaveAddNumericSuffix, false, {}, 0);
        QCOMPARE(renamed, dir.filePath("target_1.png"));
        QCOMPARE(readFile(renamed), QByteArray("new bytes"));
    }

    void writerForms()
    {
        QTemporaryDir dir;
        QString written;
        const QString ok = DirectSavePixmap(
            [&written](QString &path) {
                written = path;
                return true;
            },
            dir.path() + "/w.png", FileSaveCover, false, {}, 0);
        QCOMPARE(ok, written);
        QVERIFY(DirectSavePixmap([](QString &) { return false; }, dir.path() + "/w.png", FileSaveCover, false, {}, 0)
                    .isEmpty());
        const QString pixmapSaved = DirectSavePixmap(QPixmap::fromImage(patternImage(QSize(5, 6))), dir.path() + "/p.jpg",
                                                     FileSaveCover, false, {}, 0);
        QCOMPARE(readFile(pixmapSaved).left(3), QByteArray("\xFF\xD8\xFF"));
    }

    void cleanupPattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("own file") << "Zorbel_2026-01-02_03-04-05.png" << true;
        QTest::newRow("numbered") << "Zorbel_2026-01-02_03-04-05_3.png" << true;
        QTest::newRow("upper-case extension") << "Zorbel_2026-01-02_03-04-05.PNG" << true;
        QTest::newRow("user file") << "holiday.png" << false;
        QTest::newRow("letters in a date field") << "Zorbel_2026-ab-02_03-04-05.png" << false;
        QTest::newRow("other extension") << "Zorbel_2026-01-02_03-04-05.jpg" << false;
        QTest::newRow("prefix") << "copy of Zorbel_2026-01-02_03-04-05.png" << false;
    }
    void cleanupPattern()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        const QRegularExpression pattern = AutoSaveNamePattern("/pics/ZorbelAutoSave/Zorbel_$yyyy-MM-dd_HH-mm-ss$.png");
        QCOMPARE(pattern.match(name).hasMatch(), matches);
        // Without a date field nothing tells the program's files apart.
        QVERIFY(!AutoSaveNamePattern("/pics/%title%.png").match(name).hasMatch());
    }

    // The clean-up removes old files the automatic save wrote itself, and
    // nothing else: not the user's files whose names fit the template, nor
    // folders or links named like its own.
    void cleanupRemovesOnlyOwnOldSaves_data()
    {
        QTest::addColumn<QString>("nameTemplate");
        QTest::addColumn<QString>("oldOwn");
        QTest::addColumn<QString>("newOwn");
        QTest::addColumn<QStringList>("userFiles");
        QTest::newRow("variable and date") << "%title%_$yyyy-MM-dd$.png" << "Holiday_2026-03-04.png"
                                           << "Trip_2026-03-04.png"
                                           << QStringList{"Family_2019-05-04.png", "invoice_2021-01-31.PNG"};
        QTest::newRow("date only") << "$yyyy-MM-dd$.png" << "2026-03-04.png" << "2026-03-04_1.png"
                                   << QStringList{"2019-05-04.png", "2021-01-31_2.png"};
        QTest::newRow("date and time") << "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png" << "Zorbel_2026-03-04_05-06-07.png"
                                       << "Zorbel_2026-03-04_05-06-07_1.png"
                                       << QStringList{"Zorbel_2020-01-02_03-04-05.png"};
    }
    void cleanupRemovesOnlyOwnOldSaves()
    {
        QFETCH(QString, nameTemplate);
        QFETCH(QString, oldOwn);
        QFETCH(QString, newOwn);
        QFETCH(QStringList, userFiles);
        QTemporaryDir dir;
        const QString tmpl = dir.path() + "/" + nameTemplate;
        const QDateTime old = QDateTime::currentDateTime().addDays(-10);
        gSet.saveAutoSaveAutoCleanupEnabled = false;
        const auto titled = [](const QString &title) {
            return [title](QString name, bool *ok) {
                *ok = name == QLatin1String("title");
                return *ok ? title : QString();
            };
        };
        const QString first = AutoSaveImage(patternImage(QSize(4, 4)), tmpl, FileSaveAddNumericSuffix, titled("Holiday"));
        QCOMPARE(first, dir.filePath(oldOwn));
        ZOR_TRY_VERIFY(QFileInfo(first).size() > 0);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        setModified(first, old);
        for (const QString &name : userFiles)
            writeFile(dir.filePath(name), "user", old);
        QVERIFY(QDir(dir.path()).mkdir("Zorbel_2020-01-02_03-04-06.png"));
        writeFile(dir.filePath("elsewhere.bin"), "target", old);
        QVERIFY(QFile::link(dir.filePath("elsewhere.bin"), dir.filePath("Zorbel_2020-01-02_03-04-07.png")));

        gSet.saveAutoSaveAutoCleanupEnabled = true;
        gSet.saveAutoSaveCleanupDays = 7;
        const QString second = AutoSaveImage(patternImage(QSize(5, 5)), tmpl, FileSaveAddNumericSuffix, titled("Trip"));
        QCOMPARE(second, dir.filePath(newOwn));
        ZOR_TRY_VERIFY(!QFile::exists(first));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo(second).size() > 0);
        for (const QString &name : userFiles)
            QVERIFY2(readFile(dir.filePath(name)) == "user", qPrintable(name));
        QVERIFY(QFileInfo(dir.filePath("Zorbel_2020-01-02_03-04-06.png")).isDir());
        QVERIFY(QFileInfo(dir.filePath("Zorbel_2020-01-02_03-04-07.png")).isSymLink());
        QCOMPARE(readFile(dir.filePath("elsewhere.bin")), QByteArray("target"));
        // The removed file's record goes, the new one's stays.
        ZOR_TRY_COMPARE(AutoSaveRecords::inFolder(dir.path()), QStringList{second});
        gSet.saveAutoSaveAutoCleanupEnabled = false;
    }

    // The records keep the newest files only.
    void recordsAreBounded()
    {
        QTemporaryDir dir;
        for (int i = 0; i < AutoSaveRecords::kMaxRecords + 3; ++i)
            AutoSaveRecords::remember(dir.filePath(QStringLiteral("a%1.png").arg(i)));
        const QStringList kept = AutoSaveRecords::inFolder(dir.path());
        QCOMPARE(kept.size(), AutoSaveRecords::kMaxRecords);
        QCOMPARE(kept.first(), dir.filePath("a3.png"));
        QCOMPARE(kept.last(), dir.filePath(QStringLiteral("a%1.png").arg(AutoSaveRecords::kMaxRecords + 2)));
        AutoSaveRecords::forget(kept);
        QVERIFY(AutoSaveRecords::inFolder(dir.path()).isEmpty());
    }

    // The records outlive the program: read back from the store's file.
    void recordsAreStored()
    {
        QTemporaryDir dir;
        const QStringList names{dir.filePath("one, two.png"), dir.filePath("\"quoted\" %.png")};
        for (const QString &name : names)
            AutoSaveRecords::remember(name);
        QVERIFY(LocalStorage.save());
        LocalStorage.init(m_store.filePath("LocalStorage.data"));
        QCOMPARE(AutoSaveRecords::inFolder(dir.path()), names);
        AutoSaveRecords::forget(names);
    }

    // Records an older version kept in the local store move to their own
    // file on the first start that reads them: none is lost, and the store
    // no longer carries them.
    void recordsMoveOutOfTheStore()
    {
        QTemporaryDir dir;
        QStringList old;
        for (int i = 0; i < AutoSaveRecords::kMaxRecords; ++i)
            old << dir.filePath(QStringLiteral("old%1.png").arg(i));
        const QString records = m_store.filePath(QStringLiteral("AutoSaveRecords.json"));
        QFile::remove(records);
        LocalStorage.set(QStringLiteral("AutoSave.WrittenFiles"), old);
        QVERIFY(LocalStorage.save());
        LocalStorage.init(m_store.filePath("LocalStorage.data"));

        AutoSaveRecords::remember(dir.filePath(QStringLiteral("new.png")));
        QVERIFY(!LocalStorage.contains(QStringLiteral("AutoSave.WrittenFiles")));
        QVERIFY(QFile::exists(records));
        const QStringList kept = AutoSaveRecords::inFolder(dir.path());
        QCOMPARE(kept.size(), AutoSaveRecords::kMaxRecords);
        QCOMPARE(kept.first(), old.at(1));
        QCOMPARE(kept.last(), dir.filePath(QStringLiteral("new.png")));
        AutoSaveRecords::forget(kept);
        QVERIFY(AutoSaveRecords::inFolder(dir.path()).isEmpty());
    }

    // Failures arriving while the box is open do not stack boxes; "Don't
    // ask again" is kept.
    void oneFailureBox()
    {
        BoxCounter boxes;
        int visibleBoxes = 0;
        zorAnswerNextDialog([&visibleBoxes](QDialog *dialog) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                visibleBoxes += qobject_cast<ZorMsgBox *>(widget) && widget->isVisible() ? 1 : 0;
            auto *box = qobject_cast<ZorMsgBox *>(dialog);
            QVERIFY(box);
            box->setNotAskAgainChecked(true);
            dialog->accept();
        });
        ShowAutoSaveFailureDialog("/no/such/a.png", "disk full");
        ShowAutoSaveFailureDialog("/no/such/b.png", "disk full");
        ZOR_TRY_COMPARE(boxes.shown, 1);
        ZOR_TRY_COMPARE(visibleBoxes, 1);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown, 1);
        QVERIFY(LocalStorage.get("AutoSave.FailureDialog.DontAskAgain").toBool());

        ShowAutoSaveFailureDialog("/no/such/c.png", QString());
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown, 1);
        LocalStorage.remove("AutoSave.FailureDialog.DontAskAgain");
    }

    void autoSaveFailureShowsBox()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("file"), "keep");
        BoxCounter boxes;
        QString message;
        zorAnswerNextDialog([&message](QDialog *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                message += label->text();
            dialog->accept();
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PrepareDirectSavePath.*Folder could not be created"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("AutoSaveImage.*Path could not be prepared"));
        QVERIFY(AutoSaveImage(patternImage(QSize(4, 4)), dir.path() + "/file/x.png", FileSaveCover, {}).isEmpty());
        ZOR_TRY_COMPARE(boxes.shown, 1);
        ZOR_TRY_VERIFY(message.contains("Automatic save failed."));
        QVERIFY(message.contains("file/<wbr/>x.png"));
    }

    void backgroundSaveAnswersThroughTheApplication_data()
    {
        QTest::addColumn<bool>("contextGoesFirst");
        QTest::newRow("the asker still lives") << false;
        QTest::newRow("the asker went while it wrote") << true;
    }
    // The save's thread never addresses the asker, which the GUI thread may
    // delete at any moment: the answer goes through the application and the
    // asker is looked at on the GUI thread only.
    void backgroundSaveAnswersThroughTheApplication()
    {
        QFETCH(bool, contextGoesFirst);
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.png");
        ZorTestQueuedCalls counter;
        auto context = std::make_unique<QObject>();
        context->installEventFilter(&counter);
        int answers = 0;
        SaveImage(QPixmap::fromImage(patternImage(QSize(6, 6))), path, context.get(), [&answers](bool ok) {
            QVERIFY(ok);
            ++answers;
        });
        if (contextGoesFirst)
            context.reset();
        ZOR_TRY_VERIFY(QFile::exists(path));
        ZOR_TRY_COMPARE_WITH_TIMEOUT(answers, contextGoesFirst ? 0 : 1, 2000);
        QCoreApplication::processEvents();
        QCOMPARE(answers, contextGoesFirst ? 0 : 1);
        QCOMPARE(counter.calls, 0);
    }

private:
    QTemporaryDir m_store;
};

QTEST_MAIN(TestImageSaving)
#include "test_imagesaving.moc"
