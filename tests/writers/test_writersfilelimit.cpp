// Every writer of the user's files, run in a child process whose files may
// not grow past 1 KiB: each must report the failure and leave the file it
// replaces as it was, with no temporary file left beside it. The same
// writers, with the destination a link to a file outside the program's own
// folders (or reached through a linked folder below them), must refuse the
// write and leave the link's target as it was.

// The annotation headers lean on the app precompiled header for these.
#include <QWheelEvent>

#include "annotationcanvas.h"
#include "confstorage.h"
#include "confwidgetconfigmanage.h"
#include "imagesave.h"
#include "pinsourcesave.h"
#include "pinwindowdata.h"
#include "tablerectestsupport.h"
#include "zorlocalstorage.h"
#include "zorsecurestorage.h"
#include "zorpngio.h"
#include "zorrecordfolder.h"
#include "zorstreamtypes.h"
#include "zortrackappender_p.h"
#include "zorwavfile.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

constexpr rlim_t kFileSizeLimit = 1024;
// Each writer writes more than the limit: about 3 KiB.
constexpr int kTextBytes = 3072;
// The child's exit codes.
enum ChildResult { FailureReported = 0, SuccessReported = 1, Unsupported = 2, BadArguments = 3 };

QString noise(int bytes)
{
    QRandomGenerator random(7);
    QByteArray raw(bytes / 2, Qt::Uninitialized);
    for (char &c : raw)
        c = char(random.bounded(256));
    return QString::fromLatin1(raw.toHex());
}

QImage noiseImage()
{
    QRandomGenerator random(11);
    QImage image(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

bool writeSettings(const QString &path)
{
    ConfStorage store;
    QString text;
    store.addConf(QStringLiteral("Test.Text"), &text);
    store.set<QString>(QStringLiteral("Test.Text"), noise(kTextBytes));
    store.mLocalSaveFile = path;
    // A failed save keeps the change pending.
    return store.saveToLocalConfFile() || !store.mChanged;
}

bool writePinMeta(const QString &path)
{
    PinWindowData data;
    data.setString(QStringLiteral("note"), noise(kTextBytes));
    return data.save(path) || !data.isDirty();
}

bool writeAnnotations(const QString &path)
{
    initQVariantUtils();
    TrigerGraphicEditManage::initConfig();
    AnnotationCanvas canvas;
    canvas.session->onEditBtnSelected(QStringLiteral("Geometry"));
    QByteArray bytes;
    for (int i = 0; i < 200 && bytes.size() < kTextBytes; ++i) {
        canvas.session->createNewEditItem(QRectF(i % 300, i % 200, 20 + i % 50, 20 + i % 40));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        canvas.session->saveAllEditItemToFile(&buffer);
        bytes = buffer.data();
    }
    return canvas.session->saveAllEditItemToFile(path);
}

bool writeImage(const QString &path)
{
    QString reason;
    const bool ok = SaveQImage(noiseImage(), path, 90, false, &reason);
    // A failure always says why.
    return ok || reason.isEmpty();
}

bool writeFastPng(const QString &path) { return QFPngSaveTo(noiseImage(), path); }

bool writePinSource(const QString &path)
{
    int result = -1;
    auto save = PinSourceSave::start(noiseImage(), path, QCoreApplication::instance(), [&result](bool ok) { result = ok; });
    QElapsedTimer clock;
    clock.start();
    while (result < 0 && clock.elapsed() < zorTestCeiling(30000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return result != 0;
}

bool writeWorkbook(const QString &path)
{
    QList<QStringList> rows;
    const QString text = noise(kTextBytes * 2);
    for (int r = 0; r < 24; ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c)
            row << text.mid((r * 4 + c) * 60, 60);
        rows << row;
    }
    ZorTableRecWorkbook workbook;
    if (!workbook.loadFromData(TableRecTest::workbook(rows)))
        return true;   // no failure to report: the row fails
    return workbook.saveToFile(path, AllCellBorders, LeftAlignment);
}

bool writeConfExport(const QString &path)
{
    static QString text;
    ConfStorage::instance()->addConf(QStringLiteral("Test.Exported"), &text);
    ConfStorage::instance()->set<QString>(QStringLiteral("Test.Exported"), noise(kTextBytes));
    return KvConf::ConfWidgetConfigManage::exportTo(path);
}

bool writeRecordingMeta(const QString &path)
{
    ZorRecordMeta meta;
    meta.version = noise(kTextBytes);
    QString error;
    const bool ok = meta.write(QFileInfo(path).absolutePath(), false, &error);
    return ok || error.isEmpty();
}

bool writeLocalStore(const QString &path)
{
    ZorLocalStorage store;
    store.init(path);
    store.set(QStringLiteral("Test/Text"), noise(kTextBytes));
    return store.save();
}

bool writeRecordingTrack(const QString &path)
{
    ZorTrackAppender track;
    return track.open(path, noise(kTextBytes).toLatin1()) && track.finish(QByteArray()) && !track.failed();
}

bool writeRecordingSound(const QString &path)
{
    ZorWavWriter sound;
    return sound.open(path, 48000, 2, 16) && sound.write(noise(kTextBytes).toLatin1()) && sound.close();
}

bool writeLegacyLoginStore(const QString &path)
{
    ZorSecureStorageStrategy store(path.chopped(int(qstrlen(".bin"))), QByteArrayLiteral("test-machine"));
    store.write(QStringLiteral("token"), noise(kTextBytes));
    return store.saveToFile();
}

struct Writer
{
    const char *name;
    QString fileName;
    std::function<bool(const QString &path)> write;
    QByteArray imageFormat = QByteArray();
    // Written in place as it grows (a recording's tracks), not replaced whole:
    // only the link rows apply.
    bool growsInPlace = false;
};

const QList<Writer> &writers()
{
    static const QList<Writer> all{
        {"settings store", QStringLiteral("ZorbelConfig.json"), writeSettings},
        {"pin meta", QStringLiteral("pin.meta"), writePinMeta},
        {"annotation file", QStringLiteral("pin.mark"), writeAnnotations},
        {"SaveQImage png", QStringLiteral("shot.png"), writeImage},
        {"SaveQImage jpg", QStringLiteral("shot.jpg"), writeImage, "jpg"},
        {"SaveQImage bmp", QStringLiteral("shot.bmp"), writeImage, "bmp"},
        {"SaveQImage webp", QStringLiteral("shot.webp"), writeImage, "webp"},
        {"QFPngSaveTo", QStringLiteral("source.png"), writeFastPng},
        {"pin source picture", QStringLiteral("pin.png"), writePinSource},
        {"xlsx workbook", QStringLiteral("table.xlsx"), writeWorkbook},
        {"zorconf export", QStringLiteral("settings.zorconf"), writeConfExport},
        {"local store", QStringLiteral("LocalStorage.data"), writeLocalStore},
        {"legacy login store", QStringLiteral("login.bin"), writeLegacyLoginStore},
        {"recording meta", QString::fromLatin1(ZorRecordFolder::kMetaFile).mid(1), writeRecordingMeta},
        {"recording track", QStringLiteral("mouse.track"), writeRecordingTrack, QByteArray(), true},
        {"recording sound", QStringLiteral("voice.wav"), writeRecordingSound, QByteArray(), true},
    };
    return all;
}

const Writer *findWriter(const QString &name)
{
    for (const Writer &writer : writers()) {
        if (name == QLatin1String(writer.name))
            return &writer;
    }
    return nullptr;
}

// In the child: "--write <writer> <path> limit|nolimit".
int runChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Writer *writer = args.size() == 5 ? findWriter(args.at(2)) : nullptr;
    if (!writer)
        return BadArguments;
    if (!writer->imageFormat.isEmpty() && !QImageWriter::supportedImageFormats().contains(writer->imageFormat))
        return Unsupported;
    if (args.at(4) == QLatin1String("limit")) {
        // Ignored, SIGXFSZ lets a write past the limit fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return BadArguments;
    }
    return writer->write(args.at(3)) ? SuccessReported : FailureReported;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// What a failing row says: the child's answer, what became of the file
// (named by what), and the child's log.
QString outcome(int result, const QString &what, const QByteArray &now, const QByteArray &old, const QByteArray &log)
{
    return QStringLiteral("exit %1 (%2), %3 now holds %4 of %5 bytes\n%6")
        .arg(result)
        .arg(result == SuccessReported ? QStringLiteral("success reported") : QStringLiteral("failure reported"), what)
        .arg(now.size())
        .arg(old.size())
        .arg(QString::fromLocal8Bit(log));
}

} // namespace

class TestWritersFileLimit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();
    void linkIsNotWrittenThrough_data();
    void linkIsNotWrittenThrough();

private:
    int runWriter(const QString &writer, const QString &path, bool limited, QByteArray *log);
    QTemporaryDir m_home;
};

void TestWritersFileLimit::initTestCase() { QVERIFY(m_home.isValid()); }

int TestWritersFileLimit::runWriter(const QString &writer, const QString &path, bool limited, QByteArray *log)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--write"), writer, path, limited ? QStringLiteral("limit") : QStringLiteral("nolimit")});
    if (!child.waitForFinished(zorTestCeiling(60000))) {
        child.kill();
        child.waitForFinished(zorTestCeiling(30000));
        return -1;
    }
    *log = child.readAll();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void TestWritersFileLimit::failureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fileName");
    for (const Writer &writer : writers()) {
        if (!writer.growsInPlace)
            QTest::newRow(writer.name) << QString::fromLatin1(writer.name) << writer.fileName;
    }
}

void TestWritersFileLimit::failureKeepsTheOldFile()
{
    QFETCH(QString, writer);
    QFETCH(QString, fileName);
    QByteArray log;

    // Without the limit the writer succeeds and writes past it.
    QTemporaryDir free;
    const QString freePath = free.filePath(fileName);
    const int freeResult = runWriter(writer, freePath, false, &log);
    if (freeResult == Unsupported)
        QSKIP("image format not available");
    QVERIFY2(freeResult == SuccessReported, log.constData());
    QVERIFY2(QFileInfo(freePath).size() > qint64(kFileSizeLimit) * 3 / 2,
             qPrintable(QStringLiteral("%1 bytes").arg(QFileInfo(freePath).size())));

    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    const QByteArray old = "the file as it was before the failed write\n";
    QVERIFY(writeBytes(path, old));
    const int result = runWriter(writer, path, true, &log);
    const QByteArray now = readBytes(path);
    QVERIFY2(result == FailureReported && now == old,
             qPrintable(outcome(result, QStringLiteral("the file"), now, old, log)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{fileName});
}

void TestWritersFileLimit::linkIsNotWrittenThrough_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("linkedFolder");
    for (const Writer &writer : writers()) {
        if (!writer.imageFormat.isEmpty())
            continue;   // one image format stands for all
        QTest::newRow(qPrintable(QStringLiteral("%1, file is a link").arg(QLatin1String(writer.name))))
            << QString::fromLatin1(writer.name) << writer.fileName << false;
    }
    for (const char *writer :
         {"settings store", "pin meta", "annotation file", "pin source picture", "local store", "recording track"})
        QTest::newRow(qPrintable(QStringLiteral("%1, folder is a link").arg(QLatin1String(writer))))
            << QString::fromLatin1(writer) << findWriter(QLatin1String(writer))->fileName << true;
}

void TestWritersFileLimit::linkIsNotWrittenThrough()
{
    QFETCH(QString, writer);
    QFETCH(QString, fileName);
    QFETCH(bool, linkedFolder);

    // The child's own data folder, as QStandardPaths names it there.
    const QString dataFolder = m_home.filePath(QStringLiteral("data/") + QCoreApplication::applicationName());
    const QString pinFolder = dataFolder + QStringLiteral("/Data");
    QVERIFY(QDir().mkpath(pinFolder));
    QTemporaryDir outside;
    const QString outsidePath = outside.filePath(fileName);
    const QByteArray old = "a file of the user's outside the program's folders\n";
    QVERIFY(writeBytes(outsidePath, old));
    QString path;
    if (linkedFolder) {
        const QString folderLink = pinFolder + QStringLiteral("/linked");
        QFile::remove(folderLink);
        QVERIFY(QFile::link(outside.path(), folderLink));
        path = folderLink + QLatin1Char('/') + fileName;
    } else {
        path = pinFolder + QLatin1Char('/') + fileName;
        QFile::remove(path);
        QVERIFY(QFile::link(outsidePath, path));
    }

    QByteArray log;
    const int result = runWriter(writer, path, false, &log);
    const QByteArray now = readBytes(outsidePath);
    QVERIFY2(result == FailureReported && now == old,
             qPrintable(outcome(result, QStringLiteral("the link's target"), now, old, log)));
    QVERIFY2(log.contains("is a link"), log.constData());
    // Nothing new beside the target either, and the link is still there.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{fileName});
    QVERIFY(QFileInfo(linkedFolder ? QFileInfo(path).absolutePath() : path).isSymLink());
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--write") == 0)
        return runChild(argc, argv);
    QApplication app(argc, argv);
    TestWritersFileLimit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_writersfilelimit.moc"
