// Image output of a capture: the clipboard metadata, the clipboard image,
// the atomic saves and the scene export.
#include "clipboardoutput.h"
#include "clipmetadata.h"
#include "imageprint.h"
#include "imagesave.h"
#include "sceneexport.h"
#include "threadworker.h"
#include "zorlogcapture.h"
#include "zordialoganswer.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGraphicsEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <thread>

namespace {

// Stands in for the annotation scene, which keeps the paint flags.
class TrigerGraphicScene : public QGraphicsScene
{
    Q_OBJECT
};

// A caller's window that is told when a save dialog hides and restores it.
class DialogParent : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;
public Q_SLOTS:
    void onParentWindowTempHideForSaveDialog() { calls << QStringLiteral("hide") + (isVisible() ? "" : " (hidden)"); }
    void onParentWindowRestoreFromSaveDialog() { calls << QStringLiteral("restore") + (isVisible() ? "" : " (hidden)"); }
};

QImage patternImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7 & 255, y * 5 & 255, (x + y) & 255, 255));
    return image;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestZorOutput : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        gSet.appearanceSaveDialogStyle = 0; // the cases below drive the classic dialog
    }

    void metaDataJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QPoint>("pastePos");
        QTest::addColumn<QPoint>("devicePos");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QByteArray>("written");
        const QPoint unset(ClipMetaData::kUnsetPos, ClipMetaData::kUnsetPos);
        QTest::newRow("defaults") << QByteArray("{}") << unset << unset << 0.0 << 1.0 << QByteArray("{}");
        QTest::newRow("origin is a position") << QByteArray(R"({"pastePos":{"x":0,"y":0}})") << QPoint(0, 0) << unset
                                              << 0.0 << 1.0 << QByteArray(R"({"pastePos":{"x":0,"y":0}})");
        QTest::newRow("position as number") << QByteArray(R"({"pastePos":5})") << QPoint(0, 0) << unset << 0.0 << 1.0
                                            << QByteArray(R"({"pastePos":{"x":0,"y":0}})");
        QTest::newRow("device position") << QByteArray(R"({"pasteDevicePos":{"x":161,"y":121},"pastePos":{"x":80,"y":60}})")
                                         << QPoint(80, 60) << QPoint(161, 121) << 0.0 << 1.0
                                         << QByteArray(R"({"pasteDevicePos":{"x":161,"y":121},"pastePos":{"x":80,"y":60}})");
        QTest::newRow("device position without y") << QByteArray(R"({"pasteDevicePos":{"x":161}})") << unset << unset
                                                   << 0.0 << 1.0 << QByteArray("{}");
        QTest::newRow("radius and ratio") << QByteArray(R"({"borderRadius":0.5,"devicePixelRatio":2})") << unset << unset
                                          << 0.5 << 2.0 << QByteArray(R"({"borderRadius":0.5,"devicePixelRatio":2})");
        QTest::newRow("not json") << QByteArray("nonsense") << unset << unset << 0.0 << 1.0 << QByteArray("{}");
    }
    void metaDataJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QPoint, pastePos);
        QFETCH(QPoint, devicePos);
        QFETCH(double, radius);
        QFETCH(double, ratio);
        QFETCH(QByteArray, written);
        const ClipMetaData data = ClipMetaData::fromJson(json);
        QCOMPARE(data.pastePos, pastePos);
        QCOMPARE(data.pasteDevicePos, devicePos);
        QCOMPARE(data.borderRadius, radius);
        QCOMPARE(data.devicePixelRatio, ratio);
        QCOMPARE(data.toJson(), written);
    }

    void metaDataInMimeData()
    {
        ClipMetaData data;
        data.pastePos.setY(40); // x unset: no position
        data.winTitle = QStringLiteral("Editor");
        data.borderParams = QJsonObject{{"module", 2}, {"strength", 8}, {"color", "#ffffff"}, {"extra", true}};
        QMimeData mime;
        SetClipMetaDataToMimeData(&mime, &data);
        const QByteArray bytes = mime.data("ZorbelData");
        QVERIFY(!bytes.contains("pastePos"));
        const ClipMetaData back = GetClipMetaDataToMimeData(&mime);
        QCOMPARE(back.winTitle, QStringLiteral("Editor"));
        QCOMPARE(back.borderParams, data.borderParams);
        SetClipMetaDataToMimeData(&mime, nullptr);
        QVERIFY(mime.hasFormat("ZorbelData"));
        QVERIFY(mime.data("ZorbelData").isEmpty());
        QVERIFY(!GetClipMetaDataToMimeData(&mime).hasPastePos());
    }

    void clipboardHoldsExactPixels()
    {
        QPixmap pixmap = QPixmap::fromImage(patternImage(QSize(64, 32)));
        pixmap.setDevicePixelRatio(2.0);
        ClipMetaData data;
        data.pastePos = QPoint(-120, 15);
        data.devicePixelRatio = 2.0;
        QVERIFY(ClipSetPixmap(pixmap, &data));
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QImage image = qvariant_cast<QImage>(mime->imageData());
        QCOMPARE(image.devicePixelRatio(), 2.0);
        image.setDevicePixelRatio(1.0);
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32), patternImage(QSize(64, 32)));
        QImage png;
        QVERIFY(png.loadFromData(mime->data("image/png"), "PNG"));
        png.setDevicePixelRatio(1.0);
        QCOMPARE(png.convertToFormat(QImage::Format_ARGB32), patternImage(QSize(64, 32)));
        const ClipMetaData back = ClipMetaData::fromJson(mime->data("ZorbelData"));
        QCOMPARE(back.pastePos, QPoint(-120, 15));
        QCOMPARE(back.devicePixelRatio, 2.0);

        QVERIFY(!ClipSetPixmap(QPixmap(), &data));
        QVERIFY(ClipSetText(QStringLiteral("/tmp/a b.png")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/tmp/a b.png"));
    }

    void nameConflicts_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << "shot.png" << "shot.png";
        QTest::newRow("taken") << QStringList{"shot.png"} << "shot.png" << "shot_1.png";
        QTest::newRow("two taken") << QStringList{"shot.png", "shot_1.png"} << "shot.png" << "shot_2.png";
        QTest::newRow("two dots") << QStringList{"a.b.png"} << "a.b.png" << "a.b_1.png";
        QTest::newRow("no suffix") << QStringList{"notes"} << "notes" << "notes_1";
    }
    void nameConflicts()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : existing)
            writeFile(dir.filePath(name), "x");
        QCOMPARE(HandleFileNameConflict(dir.filePath(wanted)), dir.filePath(expected));
    }

    void atomicWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.png");
        writeFile(path, "old");
        QVERIFY(SaveQImage(patternImage(QSize(20, 10)), path, 100, false));
        QImage saved(path);
        QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), patternImage(QSize(20, 10)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"shot.png"}); // no temporary left

        // A path whose parent is a file cannot be written; the reason says why.
        writeFile(dir.filePath("file"), "keep");
        QString reason;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[PixmapUtils::SaveQImage\\] Failed to save image"));
        QVERIFY(!SaveQImage(patternImage(QSize(4, 4)), dir.filePath("file/shot.png"), 100, false, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(readFile(dir.filePath("file")), QByteArray("keep"));
    }

    void directSave()
    {
        QTemporaryDir dir;
        const QPixmap pixmap = QPixmap::fromImage(patternImage(QSize(30, 20)));
        const auto vars = [](QString name, bool *ok) {
            *ok = name == "title";
            return *ok ? QStringLiteral("Term") : QString();
        };
        const QString first = DirectSavePixmap(pixmap, dir.path() + "/sub/%title%.png", FileSaveAddNumericSuffix, false, vars, 0);
        QCOMPARE(first, dir.filePath("sub/Term.png"));
        QCOMPARE(QImage(first).convertToFormat(QImage::Format_ARGB32), patternImage(QSize(30, 20)));
        const QString second = DirectSavePixmap(pixmap, dir.path() + "/sub/%title%.png", FileSaveAddNumericSuffix, false, vars, 0);
        QCOMPARE(second, dir.filePath("sub/Term_1.png"));

        writeFile(dir.filePath("file"), "keep");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PrepareDirectSavePath.*Folder could not be created"));
        QVERIFY(DirectSavePixmap(pixmap, dir.path() + "/file/x.png", FileSaveAddNumericSuffix, false, vars, 0).isEmpty());
    }

    // Saves queued behind busy workers when the quit begins are all written
    // before shut-down returns; one asked for afterwards is written at once.
    void savesSurviveQuit()
    {
        QTemporaryDir dir;
        const QPixmap pixmap = QPixmap::fromImage(patternImage(QSize(64, 48)));
        ThreadWorker *worker = ThreadWorker::globalInstance();
        QSemaphore release;
        for (int i = 0; i < ThreadWorker::kMaxThreads; ++i)
            worker->runCommonTask([&release] { release.acquire(); });
        ZOR_TRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), ThreadWorker::kMaxThreads);
        QStringList paths;
        for (int i = 0; i < 8; ++i)
            paths << AutoSaveImage(pixmap, dir.filePath(QStringLiteral("auto-%1.png").arg(i)), FileSaveCover, {});
        bool dialogSaved = false;
        const QString dialogPath = dir.filePath(QStringLiteral("dialog.png"));
        SaveImage(pixmap, dialogPath, nullptr, [&dialogSaved](bool ok) { dialogSaved = ok; });
        paths << dialogPath;
        // The workers go on once the quit waits for the saves.
        ZorLogCapture capture;
        const QString waiting = QStringLiteral("[ThreadWorker::shutdown] Waiting for 9 image saves");
        std::thread releaser([&release, &capture, &waiting] {
            static_cast<void>(
                QTest::qWaitFor([&] { return capture.count(waiting) > 0; }, zorTestCeiling(kZorTestWaitMs)));
            release.release(ThreadWorker::kMaxThreads);
        });
        ThreadWorker::shutdown(100);
        releaser.join();
        for (const QString &path : qAsConst(paths))
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(capture.count(waiting), 1);
        ZOR_TRY_VERIFY(dialogSaved);

        const QString late = AutoSaveImage(pixmap, dir.filePath(QStringLiteral("late.png")), FileSaveCover, {});
        QCOMPARE(late, dir.filePath(QStringLiteral("late.png")));
        QCOMPARE(QImage(late).convertToFormat(QImage::Format_ARGB32), patternImage(QSize(64, 48)));
        ThreadWorker::resetShutdownForTests();
    }

    void dialogSaveCallsWriterWithChosenPath()
    {
        QTemporaryDir dir;
        const QString chosen = dir.filePath("picked.png");
        QString written;
        zorAnswerNextDialog([&](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            files->selectFile(chosen);
            QMetaObject::invokeMethod(files, "accept");
        });
        const QString result = SaveImageWithDialog(
            [&](const QString &path) { written = path; return true; }, QPixmap(4, 4), {}, nullptr);
        QCOMPARE(written, chosen);
        QCOMPARE(result, chosen);

        written.clear();
        zorAnswerNextDialog([](QDialog *dialog) { dialog->reject(); });
        QVERIFY(SaveImageWithDialog([&](const QString &path) { written = path; return true; }, QPixmap(4, 4), {}, nullptr)
                    .isEmpty());
        QVERIFY(written.isEmpty());
    }

    void classicDialogHidesAndRestoresParent()
    {
        QTemporaryDir dir;
        DialogParent parent;
        parent.show();
        bool parentVisibleDuringDialog = true;
        QStringList filters;
        zorAnswerNextDialog([&](QDialog *dialog) {
            parentVisibleDuringDialog = parent.isVisible();
            auto *files = qobject_cast<QFileDialog *>(dialog);
            filters = files->nameFilters();
            files->selectFile(dir.filePath("typed"));
            QMetaObject::invokeMethod(files, "accept");
        });
        QString written;
        SaveImageWithDialog([&](const QString &path) { written = path; return true; }, QPixmap(4, 4), {}, &parent);
        QVERIFY(!parentVisibleDuringDialog);
        QVERIFY(parent.isVisible());
        QCOMPARE(parent.calls, (QStringList{"hide", "restore"}));
        QCOMPARE(filters.size(), 5);
        QCOMPARE(written, dir.filePath("typed.png"));
    }

    void printPlacement_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeft");
        // A4's paint rectangle at 1200 dpi with 10 mm margins: 8977 x 13087.
        const QSize a4(8977, 13087);
        QTest::newRow("pin 200x140 at 1200 dpi") << QSize(200, 140) << 1.0 << 1200 << a4 << QSize(2500, 1750)
                                                 << QPoint(3238, 5668);
        QTest::newRow("capture 400x300 at 1200 dpi") << QSize(400, 300) << 1.0 << 1200 << a4 << QSize(5000, 3750)
                                                     << QPoint(1988, 4668);
        QTest::newRow("ratio 2 halves") << QSize(400, 280) << 2.0 << 1200 << a4 << QSize(2500, 1750)
                                        << QPoint(3238, 5668);
        QTest::newRow("ratio 1.5") << QSize(300, 150) << 1.5 << 600 << QSize(4000, 6000) << QSize(1250, 625)
                                   << QPoint(1375, 2687);
        QTest::newRow("screen resolution 1:1") << QSize(1000, 500) << 1.0 << 96 << QSize(4000, 6000)
                                               << QSize(1000, 500) << QPoint(1500, 2750);
        QTest::newRow("wide shrinks") << QSize(8000, 4000) << 1.0 << 600 << QSize(4000, 6000) << QSize(4000, 2000)
                                      << QPoint(0, 2000);
        QTest::newRow("tall shrinks") << QSize(1000, 12000) << 1.0 << 96 << QSize(4000, 6000) << QSize(500, 6000)
                                      << QPoint(1750, 0);
        QTest::newRow("odd halves") << QSize(3, 3) << 1.0 << 96 << QSize(10, 10) << QSize(3, 3) << QPoint(3, 3);
        QTest::newRow("no ratio counts as 1") << QSize(96, 48) << 0.0 << 300 << QSize(4000, 6000) << QSize(300, 150)
                                              << QPoint(1850, 2925);
    }
    void printPlacement()
    {
        QFETCH(QSize, image);
        QFETCH(double, ratio);
        QFETCH(int, dpi);
        QFETCH(QSize, page);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        const ImagePrintPlacement place = PlaceImageOnPage(image, ratio, dpi, page);
        QCOMPARE(place.size, size);
        QCOMPARE(place.topLeft, topLeft);
    }

    void printToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("printed.pdf");
        QString askedTitle;
        SetPrintDialogRunner([&](QPrinter *printer, const QString &title, QWidget *) {
            askedTitle = title;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        });
        QVERIFY(PrintImage(QPixmap::fromImage(patternImage(QSize(400, 300))), "Print pin", nullptr));
        QCOMPARE(askedTitle, QStringLiteral("Print pin"));
        QVERIFY(readFile(pdf).startsWith("%PDF"));

        SetPrintDialogRunner([](QPrinter *, const QString &, QWidget *) { return false; });
        QVERIFY(!PrintImage(QPixmap(10, 10), "Print", nullptr));
        SetPrintDialogRunner({});
    }

    // A picture printed to a PDF shows on its page at the picture's own
    // size: its pixels at the screen's 96 dpi (times its pixel ratio),
    // shrunk to the printable area when larger, centred in it. The page is
    // read back with pdftoppm at 96 dpi.
    void printedSizeOnPaper_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("onPaper"); // at 96 dpi; empty: the printable width, keeping the aspect
        QTest::newRow("200x140 pin") << QSize(200, 140) << 1.0 << QSize(200, 140);
        QTest::newRow("400x300 capture") << QSize(400, 300) << 1.0 << QSize(400, 300);
        QTest::newRow("ratio 2 capture") << QSize(400, 300) << 2.0 << QSize(200, 150);
        QTest::newRow("larger than the page") << QSize(3000, 1500) << 1.0 << QSize();
    }
    void printedSizeOnPaper()
    {
        QFETCH(QSize, picture);
        QFETCH(double, ratio);
        QFETCH(QSize, onPaper);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("printed.pdf");
        QRect paint;
        SetPrintDialogRunner([&](QPrinter *printer, const QString &, QWidget *) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            paint = printer->pageLayout().paintRectPixels(96);
            return true;
        });
        QImage image(picture, QImage::Format_RGB32);
        image.fill(QColor(20, 40, 160));
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        QVERIFY(PrintImage(pixmap, "Print", nullptr));
        SetPrintDialogRunner({});
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                    QStringLiteral("-singlefile"), pdf, dir.filePath("page")});
        QVERIFY(pdftoppm.waitForFinished(zorTestCeiling(20000)) && pdftoppm.exitCode() == 0);
        const QImage page(dir.filePath("page.png"));
        QVERIFY(!page.isNull());
        QRect printed;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (qBlue(page.pixel(x, y)) > 120 && qRed(page.pixel(x, y)) < 80)
                    printed |= QRect(x, y, 1, 1);
            }
        }
        if (onPaper.isEmpty())
            onPaper = QSize(paint.width(), paint.width() * picture.height() / picture.width());
        const QString seen = QStringLiteral("printed %1x%2 at %3,%4 on a %5x%6 page, printable %7x%8 at %9,%10")
                                 .arg(printed.width()).arg(printed.height()).arg(printed.x()).arg(printed.y())
                                 .arg(page.width()).arg(page.height()).arg(paint.width()).arg(paint.height())
                                 .arg(paint.x()).arg(paint.y());
        QVERIFY2(qAbs(printed.width() - onPaper.width()) <= 2 && qAbs(printed.height() - onPaper.height()) <= 2,
                 qPrintable(seen));
        QVERIFY2((printed.center() - paint.center()).manhattanLength() <= 3, qPrintable(seen));
    }

    void renderScene_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QSize>("result");
        QTest::newRow("scene rect at its size") << QSize() << QRectF() << QSize(121, 60);
        QTest::newRow("half-open size takes the rectangle") << QSize(200, 0) << QRectF(0, 0, 50.4, 20.6) << QSize(50, 21);
        QTest::newRow("given size") << QSize(30, 15) << QRectF(0, 0, 100, 50) << QSize(30, 15);
    }
    void renderScene()
    {
        QFETCH(QSize, size);
        QFETCH(QRectF, source);
        QFETCH(QSize, result);
        TrigerGraphicScene scene;
        scene.setProperty("SceneRect", QRectF(0, 0, 120.6, 60.2));
        scene.addItem(new QGraphicsPixmapItem(QPixmap::fromImage(patternImage(QSize(200, 100)))));
        QPainterFlag::setPaintFlags(&scene, QPainterFlag::NoEditItem);
        const QPixmap out = renderSceneToPixmap(&scene, size, source, QPainterFlag::NoRectSelection);
        QCOMPARE(out.size(), result);
        QCOMPARE(QPainterFlag::getPaintFlags(&scene), 0);
    }

    void paintFlagsLiveOnTheAnnotationScene()
    {
        TrigerGraphicScene triger;
        QPainterFlag::setPaintMaxZValue(&triger, 12.5);
        QCOMPARE(QPainterFlag::getPaintMaxZValue(&triger), 12.5);
        QGraphicsScene plain;
        QTest::ignoreMessage(QtWarningMsg, "[QPainterFlag::GetTrigerGraphicScene] Expected TrigerGraphicScene");
        QPainterFlag::setPaintFlags(&plain, 3);
        QTest::ignoreMessage(QtWarningMsg, "[QPainterFlag::GetTrigerGraphicScene] Expected TrigerGraphicScene");
        QCOMPARE(QPainterFlag::getPaintFlags(&plain), 0);
        QCOMPARE(QPainterFlag::getPaintMaxZValue(nullptr), std::numeric_limits<double>::max());
    }

    void imageItem_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("ratio below 1 counts as 1") << 0.5 << QRectF(0, 0, 80, 40);
        QTest::newRow("ratio 2 halves") << 2.0 << QRectF(0, 0, 40, 20);
    }
    void imageItem()
    {
        QFETCH(double, ratio);
        QFETCH(QRectF, bounds);
        QPixmap pixmap = QPixmap::fromImage(patternImage(QSize(80, 40)));
        pixmap.setDevicePixelRatio(ratio);
        QGraphicsScene scene;
        auto *item = new TrigerGraphicImageItem(&pixmap, &scene, TrigerGraphicImageItem::NoCache);
        QCOMPARE(item->boundingRect(), bounds);
        QCOMPARE(item->scene(), &scene);
    }

    void pixmapHelpers()
    {
        const QPixmap source = QPixmap::fromImage(patternImage(QSize(40, 20)));
        const QImage mosaic = applyMosaicToPixmap(source, 10).toImage();
        QCOMPARE(mosaic.size(), QSize(40, 20));
        QCOMPARE(mosaic.pixel(0, 0), mosaic.pixel(9, 9)); // one block
        QCOMPARE(applyMosaicToPixmap(source, 1000).toImage().pixel(5, 5), qRgba(0, 0, 0, 0));
        QCOMPARE(resizePixmap(source, QSize(10, 30)).size(), QSize(10, 30));
        QVERIFY(applyEffectToPixmap(QPixmap(), new QGraphicsBlurEffect).isNull());
        QCOMPARE(applyEffectToPixmap(source, new QGraphicsOpacityEffect).size(), QSize(40, 20));
    }

    void sceneExport_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("radius");
        QTest::newRow("plain") << 1.0 << 0.0;
        QTest::newRow("double ratio") << 2.0 << 0.0;
        QTest::newRow("rounded") << 1.0 << 10.0;
    }
    void sceneExport()
    {
        QFETCH(double, ratio);
        QFETCH(double, radius);
        QGraphicsScene scene;
        scene.addItem(new QGraphicsPixmapItem(QPixmap::fromImage(patternImage(QSize(200, 100)))));
        const QRect rect(30, 20, 100, 50);
        const QPixmap out = getSceneExportRectPixmap(&scene, rect, ratio, 1.0, radius);
        QCOMPARE(out.size(), QSize(int(100 * ratio), int(50 * ratio)));
        QCOMPARE(out.devicePixelRatio(), ratio);
        const QImage image = out.toImage().convertToFormat(QImage::Format_ARGB32);
        if (ratio == 1.0 && radius == 0.0)
            QCOMPARE(image, patternImage(QSize(200, 100)).copy(rect));
        if (radius > 0) {
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(image.pixel(50, 25), patternImage(QSize(200, 100)).pixel(80, 45));
        }
    }
};

QTEST_MAIN(TestZorOutput)
#include "test_zoroutput.moc"
