// Copying images: the metadata read from other programs, the content
// digest and snapshot, and the choice between image data and a file.
#include "clipboardoutput.h"
#include "clipfilecache.h"
#include "clipmetadata.h"
#include "zorchmodrefusal.h"
#include "picturemimedata.h"
#include "threadworker.h"
#include "zorlogcapture.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

QImage opaqueImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 9 & 255, y * 3 & 255, 90, 255));
    return image;
}

QImage withAlphaAt(QImage image, const QPoint &at, int alpha)
{
    const QRgb pixel = image.pixel(at);
    image.setPixel(at, qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alpha));
    return image;
}

// Where copied files must go, worked out apart from the code under test.
QString privateFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/ClipboardFiles");
}

// Clears the private folder's place, whatever stands there; never follows
// a link.
bool clearPrivateFolder()
{
    const QString folder = privateFolder();
    const QFileInfo info(folder);
    if (folder.isEmpty())
        return false;
    if (info.isSymLink() || info.isFile())
        return QFile::remove(folder);
    return !info.exists() || QDir(folder).removeRecursively();
}

// Occupies every worker of the pool until release().
class PoolLatch
{
public:
    PoolLatch()
    {
        for (int i = 0; i < ThreadWorker::kMaxThreads; ++i)
            ThreadWorker::globalInstance()->runCommonTask([this] { m_gate.acquire(); });
    }
    ~PoolLatch() { release(); }
    void release()
    {
        if (!m_released)
            m_gate.release(ThreadWorker::kMaxThreads);
        m_released = true;
    }

private:
    QSemaphore m_gate;
    bool m_released = false;
};

} // namespace

class TestClipCopy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(clearPrivateFolder());
    }
    void init() { gSet.systemCopyImageFileFormat = 4; }

    // Metadata from another program must not scale or offset a pin into
    // nonsense.
    void foreignMetaData_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("strength");
        QTest::newRow("negative ratio") << QByteArray(R"({"devicePixelRatio":-2})") << 1.0 << 0.0 << -1.0;
        QTest::newRow("zero ratio") << QByteArray(R"({"devicePixelRatio":0})") << 1.0 << 0.0 << -1.0;
        QTest::newRow("infinite ratio") << QByteArray(R"({"devicePixelRatio":1e400})") << 1.0 << 0.0 << -1.0;
        QTest::newRow("ratio as text") << QByteArray(R"({"devicePixelRatio":"2"})") << 1.0 << 0.0 << -1.0;
        QTest::newRow("fine ratio") << QByteArray(R"({"devicePixelRatio":1.5})") << 1.5 << 0.0 << -1.0;
        QTest::newRow("infinite radius") << QByteArray(R"({"borderRadius":-1e400})") << 1.0 << 0.0 << -1.0;
        QTest::newRow("infinite strength") << QByteArray(R"({"borderParams":{"strength":1e400,"module":1}})") << 1.0
                                           << 0.0 << 0.0;
        QTest::newRow("fine strength") << QByteArray(R"({"borderParams":{"strength":6}})") << 1.0 << 0.0 << 6.0;
    }
    void foreignMetaData()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, ratio);
        QFETCH(double, radius);
        QFETCH(double, strength);
        const ClipMetaData data = ClipMetaData::fromJson(json);
        QCOMPARE(data.devicePixelRatio, ratio);
        QCOMPARE(data.borderRadius, radius);
        if (strength >= 0)
            QCOMPARE(data.borderParams.value("strength").toDouble(), strength);
    }

    void digest()
    {
        QMimeData empty;
        QCOMPARE(CalcMimieDataHash(&empty), QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5));
        QCOMPARE(CalcMimieDataHash(&empty).size(), 16);

        QMimeData text;
        text.setText("same");
        QMimeData both;
        both.setText("same");
        both.setHtml("same");
        QVERIFY(CalcMimieDataHash(&text) != CalcMimieDataHash(&both));

        // The same pixels from two places digest alike.
        QMimeData first;
        first.setImageData(opaqueImage(QSize(8, 8)));
        first.setData("ZorbelData", R"({"winTitle":"A"})");
        QMimeData second;
        second.setImageData(opaqueImage(QSize(8, 8)));
        second.setData("ZorbelData", R"({"winTitle":"B"})");
        QCOMPARE(CalcMimieDataHash(&first), CalcMimieDataHash(&second));
        second.setImageData(withAlphaAt(opaqueImage(QSize(8, 8)), QPoint(1, 1), 7));
        QVERIFY(CalcMimieDataHash(&first) != CalcMimieDataHash(&second));
    }

    void snapshotRestoresTwice()
    {
        QMimeData source;
        source.setText("words");
        source.setData("ZorbelData", "{}");
        source.setData("application/x-b", "bee");
        SaveQMimeData(&source);
        source.setText("changed later");
        for (int round = 0; round < 2; ++round) {
            QMimeData target;
            LoadQMimeData(&target);
            QCOMPARE(target.text(), QStringLiteral("words"));
            QCOMPARE(target.data("application/x-b"), QByteArray("bee"));
            QCOMPARE(target.data("ZorbelData"), QByteArray("{}"));
        }
    }

    void copyFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("extension");
        const QImage opaque = opaqueImage(QSize(40, 30));
        QTest::newRow("disable") << -1 << opaque << QString();
        QTest::newRow("png") << 0 << opaque << "png";
        QTest::newRow("jpg") << 1 << opaque << "jpg";
        QTest::newRow("webp") << 2 << opaque << "webp";
        QTest::newRow("bmp") << 3 << opaque << "bmp";
        QTest::newRow("avif") << 7 << opaque << "avif";
        QTest::newRow("auto, opaque with alpha channel") << 4 << opaque << QString();
        QTest::newRow("auto, opaque without alpha channel") << 4 << opaque.convertToFormat(QImage::Format_RGB32)
                                                            << QString();
        QTest::newRow("auto, one pixel 254") << 4 << withAlphaAt(opaque, QPoint(39, 29), 254) << "png";
        QTest::newRow("auto, premultiplied translucent")
            << 4 << withAlphaAt(opaque, QPoint(3, 3), 0).convertToFormat(QImage::Format_ARGB32_Premultiplied) << "png";
        QTest::newRow("unknown") << 5 << opaque << "png";
    }
    void copyFormat()
    {
        QFETCH(int, format);
        QFETCH(QImage, image);
        QFETCH(QString, extension);
        if (format == 5)
            QTest::ignoreMessage(QtWarningMsg, "Unknown image format 5");
        QCOMPARE(ClipImageFileExtension(format, image), extension);
        if (extension.isEmpty())
            return;
        const QString temp = ClipImageTempFileName(extension);
        QCOMPARE(QFileInfo(temp).suffix(), extension);
        QVERIFY(!privateFolder().isEmpty());
        QVERIFY(temp.startsWith(privateFolder() + QLatin1Char('/')));
    }

    void templateDotInsideDateFieldCannotResolve()
    {
        const QString saved = gSet.saveManualSave;
        gSet.saveManualSave = QStringLiteral("shot_$yyyy.MM$");
        QString error;
        QVERIFY(ClipImageTempFileName("png", &error).isEmpty());
        QVERIFY(!error.isEmpty());
        gSet.systemCopyImageFileFormat = 0;
        QVERIFY(!ClipSetImage(opaqueImage(QSize(4, 4)), nullptr, QString()));
        gSet.saveManualSave = saved;
    }

    void aPathBeatsDisable()
    {
        gSet.systemCopyImageFileFormat = -1;
        const QString path = QStringLiteral("/tmp/already-written.png");
        ClipMetaData meta;
        meta.winTitle = QStringLiteral("W");
        QVERIFY(ClipSetImage(opaqueImage(QSize(6, 6)), &meta, path));
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(mime->hasImage());
        QCOMPARE(ClipMetaData::fromJson(mime->data("ZorbelData")).winTitle, QStringLiteral("W"));
    }

    void fileCopyLands_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("imageType");
        // Every format also offers PNG bytes, which GTK programs paste.
        QTest::newRow("png") << 0 << "image/png";
        QTest::newRow("jpg") << 1 << "image/png";
        QTest::newRow("webp") << 2 << "image/png";
        QTest::newRow("bmp") << 3 << "image/png";
        QTest::newRow("avif") << 7 << "image/png";
    }
    void fileCopyLands()
    {
        QFETCH(int, format);
        QFETCH(QString, imageType);
        gSet.systemCopyImageFileFormat = format;
        ClipMetaData meta;
        meta.pastePos = QPoint(3, 4);
        QVERIFY(ClipSetText(QString()));
        QVERIFY(ClipSetImage(opaqueImage(QSize(30, 20)), &meta, QString()));
        ZOR_TRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasUrls());
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        const QString file = mime->urls().constFirst().toLocalFile();
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(QImage(file).size(), QSize(30, 20));
        QVERIFY(mime->data("x-special/gnome-copied-files").startsWith("copy\n"));
        QCOMPARE(ClipMetaData::fromJson(mime->data("ZorbelData")).pastePos, QPoint(3, 4));
        if (!imageType.isEmpty())
            QCOMPARE(QImage::fromData(mime->data(imageType)).size(), QSize(30, 20));
    }

    // "Copy image file" of a file already written offers what a copy as file
    // offers: the file for file managers, and a picture's bytes.
    void copyFileOffersPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("imageType");
        QTest::newRow("png") << "shot.png" << "image/png";
        QTest::newRow("jpeg") << "shot.jpg" << "image/jpeg";
        QTest::newRow("webp") << "shot.webp" << "image/tiff";
        QTest::newRow("bmp") << "shot.bmp" << "image/tiff";
        QTest::newRow("not a picture") << "clip.mp4" << QString();
    }
    void copyFileOffersPicture()
    {
        QFETCH(QString, name);
        QFETCH(QString, imageType);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (imageType.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        } else {
            QVERIFY(opaqueImage(QSize(30, 20)).save(path));
        }
        QVERIFY(ClipSetFile(path));
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(mime->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(path).toEncoded());
        if (imageType.isEmpty()) {
            QVERIFY(!mime->hasImage());
            QVERIFY(!mime->formats().contains(QStringLiteral("image/png")));
            return;
        }
        QCOMPARE(QImage::fromData(mime->data(imageType)).size(), QSize(30, 20));
        QCOMPARE(QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG").size(), QSize(30, 20));
        if (imageType != QLatin1String("image/tiff")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(mime->data(imageType), file.readAll());
        }
    }

    // The JPEG a capture copy offers is at full quality and colour
    // resolution: one-pixel stripes of red and blue keep their colours.
    void pictureJpegKeepsFullQuality()
    {
        QImage stripes(64, 32, QImage::Format_RGB32);
        for (int y = 0; y < stripes.height(); ++y)
            for (int x = 0; x < stripes.width(); ++x)
                stripes.setPixel(x, y, x % 2 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
        const PictureMimeData mime(stripes);
        const QImage jpeg = QImage::fromData(mime.data(QStringLiteral("image/jpeg")), "JPEG").convertToFormat(QImage::Format_RGB32);
        QCOMPARE(jpeg.size(), stripes.size());
        double squared = 0;
        for (int y = 0; y < stripes.height(); ++y) {
            for (int x = 0; x < stripes.width(); ++x) {
                const QRgb a = stripes.pixel(x, y);
                const QRgb b = jpeg.pixel(x, y);
                for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)})
                    squared += double(d) * d;
            }
        }
        const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (3.0 * stripes.width() * stripes.height())));
        QVERIFY2(psnr >= 35, qPrintable(QStringLiteral("%1 dB").arg(psnr)));
    }

    // Every clipboard target of one copy states one resolution: 96 dpi times
    // the pixel ratio.
    void copyStatesOneResolution()
    {
        gSet.systemCopyImageFileFormat = -1;
        QImage image = opaqueImage(QSize(40, 30));
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.setDevicePixelRatio(2.0);
        QVERIFY(ClipSetImage(image, nullptr, QString()));
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        const QImage data = qvariant_cast<QImage>(mime->imageData());
        QCOMPARE(qRound(data.dotsPerMeterX() * 0.0254), 192);
        const QImage png = QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG");
        QCOMPARE(qRound(png.dotsPerMeterX() * 0.0254), 192);
    }

    // Copied files live where only the user may look, under names nobody can
    // guess, and are never seen half written.
    void fileCopyIsPrivate()
    {
        gSet.systemCopyImageFileFormat = 0;
        // A name without the time, so that both copies are named alike.
        const QString savedTemplate = gSet.saveManualSave;
        gSet.saveManualSave = QStringLiteral("copied.png");
        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // A folder left open by someone else is closed again.
        const QString folder = privateFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(ClipFileCache::folder(), folder);
        QVERIFY(QFile::setPermissions(folder, ownerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther));
        QStringList files;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(ClipSetText(QString()));
            QVERIFY(ClipSetImage(opaqueImage(QSize(12, 10)), nullptr, QString()));
            ZOR_TRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasUrls());
            files << QGuiApplication::clipboard()->mimeData()->urls().constFirst().toLocalFile();
        }
        const QString temp = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Temp");
        for (const QString &file : files) {
            QVERIFY2(!file.startsWith(temp), qPrintable(file));
            // <private folder>/<random folder>/<the template's name>.png
            const QFileInfo info(file);
            QCOMPARE(QFileInfo(info.absolutePath()).absolutePath(), folder);
            QCOMPARE(info.fileName(), QFileInfo(ClipImageTempFileName(QStringLiteral("png"))).fileName());
            QCOMPARE(QImage(file).size(), QSize(12, 10));
            QCOMPARE(QFileInfo(info.absolutePath()).permissions() & others, QFileDevice::Permissions());
        }
        QCOMPARE(QFileInfo(folder).permissions() & (ownerOnly | others), ownerOnly);
        QVERIFY(QFileInfo(files[0]).absolutePath() != QFileInfo(files[1]).absolutePath());
        QCOMPARE(QFileInfo(files[0]).fileName(), QFileInfo(files[1]).fileName());
        QVERIFY(QFileInfo(files[0]).absolutePath().length() - folder.length() > 6);
        // Written through a temporary file and a rename: nothing else is left.
        for (const QString &file : files)
            QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{QFileInfo(file).fileName()});
        QCOMPARE(QFileInfo(files[0]).fileName(), QStringLiteral("copied.png"));
        gSet.saveManualSave = savedTemplate;
    }

    void fileCopyWhereModesAreNotHeld_data()
    {
        QTest::addColumn<QByteArray>("answer");
        for (const QByteArray &answer : ZorChmodRefusal::modelessAnswers())
            QTest::newRow(answer.constData()) << answer;
    }
    // On a file system without modes (a FAT home) the copied file lands all
    // the same: its folder is neither restricted nor given a mode after mkdir.
    void fileCopyWhereModesAreNotHeld()
    {
        QFETCH(QByteArray, answer);
        if (!ZorChmodRefusal::shimLoaded())
            QSKIP("run by test_clipcopy_without_modes, with the syscall shim");
        gSet.systemCopyImageFileFormat = 0;
        const QString folder = privateFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(clearPrivateFolder());
        QString file;
        {
            const ZorChmodRefusal refusal(answer);
            QVERIFY(ClipSetText(QString()));
            QVERIFY(ClipSetImage(opaqueImage(QSize(30, 20)), nullptr, QString()));
            ZOR_TRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasUrls());
            file = QGuiApplication::clipboard()->mimeData()->urls().constFirst().toLocalFile();
        }
        QVERIFY2(file.startsWith(folder + QLatin1Char('/')), qPrintable(file));
        QCOMPARE(QImage(file).size(), QSize(30, 20));
    }

    // At start, what earlier runs copied goes; this run's copies stay.
    void oldCopiesGoAtStart()
    {
        const QString folder = privateFolder();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(ClipFileCache::folder(), folder);
        QVERIFY(QDir(folder).mkpath(QStringLiteral("earlier/inner")));
        QFile stray(QDir(folder).filePath(QStringLiteral("earlier/inner/shot.png")));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        QFile loose(QDir(folder).filePath(QStringLiteral("loose.png")));
        QVERIFY(loose.open(QIODevice::WriteOnly));
        loose.close();
        // A link goes as a link; what it points to stays.
        QTemporaryDir outside;
        QFile kept(outside.filePath(QStringLiteral("kept.png")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        QVERIFY(QFile::link(outside.path(), QDir(folder).filePath(QStringLiteral("link"))));
        const QString mine = ClipImageTempFileName(QStringLiteral("png"));
        QVERIFY(!mine.isEmpty());
        ClipFileCache::removeOld();
        const QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY(left.contains(QFileInfo(QFileInfo(mine).absolutePath()).fileName()));
        for (const char *gone : {"earlier", "loose.png", "link"})
            QVERIFY2(!left.contains(QLatin1String(gone)), gone);
        QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("kept.png"))));
    }

    // Something else in the folder's place: no file is written through it.
    // A link gives way to a private folder; a file is refused.
    void plantedFolderIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("copied");
        QTest::newRow("symbolic link") << "link" << true;
        QTest::newRow("file") << "file" << false;
    }
    void plantedFolderIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, copied);
        const QString folder = privateFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(clearPrivateFolder());
        QTemporaryDir elsewhere;
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString error;
        const QString path = ClipImageTempFileName(QStringLiteral("png"), &error);
        QCOMPARE(path.isEmpty(), !copied);
        QCOMPARE(error.isEmpty(), copied);
        gSet.systemCopyImageFileFormat = 0;
        QVERIFY(ClipSetText(QString()));
        QCOMPARE(ClipSetImage(opaqueImage(QSize(4, 4)), nullptr, QString()), copied);
        if (copied) {
            ZOR_TRY_VERIFY(QGuiApplication::clipboard()->mimeData()->hasUrls());
            const QFileInfo privateInfo(folder);
            QVERIFY(privateInfo.isDir() && !privateInfo.isSymLink());
            QVERIFY(path.startsWith(folder + QLatin1Char('/')));
        }
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY(clearPrivateFolder());
        QCOMPARE(ClipFileCache::folder(), folder);
    }

    // A file copy still being written must not replace what was copied
    // after it.
    void newerCopySurvivesSlowFileCopy()
    {
        gSet.systemCopyImageFileFormat = 0;
        ZorLogCapture log;
        {
            PoolLatch latch;
            QVERIFY(ClipSetImage(opaqueImage(QSize(20, 20)), nullptr, QString()));
            QVERIFY(ClipSetText(QStringLiteral("newer")));
            latch.release();
            ZOR_TRY_COMPARE(log.count(QStringLiteral("A newer clipboard content stands")), 1);
        }
        QCoreApplication::processEvents();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("newer"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasUrls());
    }

    void writers()
    {
        QVERIFY(ClipSetText("plain", "<b>bold</b>"));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->html(), QStringLiteral("<b>bold</b>"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("plain"));
        QVERIFY(ClipSetFileList({"/tmp/a.png", "/tmp/b c.png"}));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(),
                 (QList<QUrl>{QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b c.png")}));
        QVERIFY(ClipSetFileList({}));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->urls().isEmpty());
        QVERIFY(ClipSetUrl(QUrl("https://example.org/x")));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl("https://example.org/x")});
    }
};

QTEST_MAIN(TestClipCopy)
#include "test_clipcopy.moc"
