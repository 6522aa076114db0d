// The save dialog: its save task and worker, the preview encoder, PDF pages,
// the inputs, the window's flows, and renders of its states.

#include "imagepreview.h"
#include "imagesave.h"
#include "latestrequest.h"
#include "pathtagbar.h"
#include "pdfexport.h"
#include "savedialogwindow.h"
#include "saveimageencoder.h"
#include "saveinputs.h"
#include "savesettingspanel.h"
#include "savetask.h"
#include "threadworker.h"
#include "zordialoganswer.h"
#include "zorlogcapture.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorsettings.h"
#include "zorstyletheme.h"

#include <QApplication>
#include "zorimageoutput.h"
#include "zortesttime.h"

#include <QBuffer>
#include <QImageWriter>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A screenshot-like picture: flat areas, text, a gradient band.
QImage screenshotLike(const QSize &size, bool transparentCorner = false)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), size.height() / 8, QColor(0x2B, 0x57, 0x9A));
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0xE8, 0x5D, 0x3F));
    band.setColorAt(1, QColor(0x3F, 0xA9, 0xE8));
    painter.fillRect(size.width() / 10, size.height() / 4, size.width() * 8 / 10, size.height() / 6, band);
    painter.setPen(Qt::black);
    for (int y = size.height() / 2; y < size.height() - 20; y += 24)
        painter.drawText(20, y, QStringLiteral("Zorbel saves this line of text at %1").arg(y));
    painter.end();
    if (transparentCorner)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixelColor(x, y, QColor(0, 0, 0, 0));
    return image;
}

QByteArray fileHead(const QString &path, int length)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(length) : QByteArray();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pdfPageCount(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(zorTestCeiling(20000)))
        return -1;
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto match = pages.match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// A page shaped half as wide as high, without margins.
QPageLayout halfWidePage()
{
    QPageLayout layout(QPageSize(QSizeF(100, 200), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMinimumMargins(QMarginsF());
    return layout;
}

QString artifactFolder()
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    return folder;
}

QString boxTitle(ZorMsgBox *box)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("lblTitle"));
    return label ? label->text() : QString();
}

// The save window on screen now (closed ones may wait for deletion).
ZorSaveDialogWindow *openSaveWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ZorSaveDialogWindow *>(widget))
            if (window->isVisible())
                return window;
    return nullptr;
}

// Clicks the button of the next modal message box.
void answerNextBox(ZorMsgBox::ButtonType button, bool tickDontAsk = false, QString *title = nullptr)
{
    zorAnswerNextDialog([=](QDialog *dialog) {
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        QVERIFY(box);
        if (title)
            *title = boxTitle(box);
        if (tickDontAsk)
            box->setNotAskAgainChecked(true);
        box->done(button);
    });
}

// Records the calls the save flows make on the window they hide.
class DialogParent : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;
public Q_SLOTS:
    void onParentWindowTempHideForSaveDialog() { calls << QStringLiteral("hide"); }
    void onParentWindowRestoreFromSaveDialog() { calls << QStringLiteral("restore"); }
};

} // namespace

class TestSaveDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;

    ZorSaveDialogWindow *openWindow(const QImage &image, const QString &folder, const QString &nameTemplate)
    {
        auto *window = new ZorSaveDialogWindow(image, nullptr, nameTemplate, 90);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setInitialSavePath(folder);
        window->show();
        return window;
    }

    // Until the first estimate arrives the size reads "--".
    static void waitIdle(ZorSaveDialogWindow *window)
    {
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!window->isBusy() && window->settings()->estimatedSizeText() != QLatin1String("--")
                                     && window->settings()->estimatedSizeText() != QLatin1String("Estimating..."),
                                 30000);
    }

    static void setName(ZorSaveDialogWindow *window, const QString &text)
    {
        window->settings()->findChild<QLineEdit *>(QStringLiteral("fileNameLineEdit"))->setText(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        LocalStorage.init(m_store.filePath(QStringLiteral("LocalStorage.data")));
    }
    void cleanupTestCase() { ThreadWorker::releaseGlobalInstance(); }

    void latestRequestWins()
    {
        ZorLatestRequest<int> requests;
        requests.post(1);
        requests.post(2);
        requests.post(3);
        int taken = 0;
        QVERIFY(requests.take(taken));
        QCOMPARE(taken, 3);
        requests.post(4);
        requests.stop();
        QVERIFY(!requests.take(taken)); // stop wins over a request not yet taken
    }

    void saveTaskWritesEachFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("exif");
        QTest::addColumn<bool>("preEncoded");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("png") << "png" << false << false << QByteArray("\x89PNG", 4);
        QTest::newRow("png exif into preview bytes") << "png" << true << true << QByteArray("\x89PNG", 4);
        QTest::newRow("jpg exif") << "jpg" << true << false << QByteArray("\xFF\xD8\xFF", 3);
        QTest::newRow("jpg preview bytes") << "jpg" << false << true << QByteArray("\xFF\xD8\xFF", 3);
        QTest::newRow("webp exif") << "webp" << true << true << QByteArray("RIFF", 4);
        QTest::newRow("bmp ignores exif") << "bmp" << true << false << QByteArray("BM", 2);
        QTest::newRow("pdf") << "pdf" << false << false << QByteArray("%PDF", 4);
    }
    void saveTaskWritesEachFormat()
    {
        QFETCH(QString, format);
        QFETCH(bool, exif);
        QFETCH(bool, preEncoded);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        ZorSaveTask task;
        task.filePath = dir.filePath(QStringLiteral("out.") + format);
        task.format = format;
        task.quality = 80;
        task.image = screenshotLike(QSize(320, 200));
        task.writeExif = exif;
        task.isPdf = format == QLatin1String("pdf");
        if (preEncoded)
            task.encodedData = EncodeImageForSave(task.image, format, 80, QSize(), nullptr);
        const ZorSaveResult result = RunZorSaveTask(task);
        QVERIFY2(result.success, qPrintable(result.errorMessage));
        QCOMPARE(result.filePath, QDir::toNativeSeparators(task.filePath));
        QCOMPARE(fileHead(task.filePath, magic.size()), magic);
        const QByteArray bytes = fileBytes(task.filePath);
        QCOMPARE(bytes.toLower().contains("exif"), exif && format != QLatin1String("bmp"));
        if (!task.isPdf)
            QCOMPARE(QImageReader(task.filePath).size(), QSize(320, 200));
    }

    // A capture at pixel ratio 2 states 192 dpi (96 dpi times the ratio) in
    // the format's own density field; WebP in an EXIF chunk.
    void encodedDensityFollowsPixelRatio_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("dotsPerMetre");
        QTest::newRow("jpg") << "jpg" << 7560;
        QTest::newRow("bmp") << "bmp" << 7560;
        QTest::newRow("tif") << "tif" << 7560;
        QTest::newRow("webp") << "webp" << 0;
    }
    void encodedDensityFollowsPixelRatio()
    {
        QFETCH(QString, format);
        QFETCH(int, dotsPerMetre);
        QImage image = screenshotLike(QSize(120, 80));
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        image.setDevicePixelRatio(2.0);
        QByteArray bytes = EncodeImageForSave(image, format, 90, QSize(), nullptr);
        QVERIFY(!bytes.isEmpty());
        if (dotsPerMetre == 0) {
            QVERIFY(bytes.contains("EXIF"));
            QVERIFY(bytes.contains(BuildResolutionExif(7560)));
            QCOMPARE(QImage::fromData(bytes).size(), image.size());
            return;
        }
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        const QImage read = QImageReader(&in, format.toLatin1()).read();
        QVERIFY2(qAbs(read.dotsPerMeterX() - dotsPerMetre) <= 2, qPrintable(QString::number(read.dotsPerMeterX())));
        QVERIFY(qAbs(read.dotsPerMeterY() - dotsPerMetre) <= 2);
    }

    // The label text sits inside the field at its right end, the number
    // keeps the rest; "focused" follows the field's focus.
    void valueInputWithLabel()
    {
        QWidget host;
        auto *input = new ZorValueInputWithLabel(QStringLiteral("px"), &host);
        input->resize(120, 32);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *label = input->findChild<QLabel *>();
        QVERIFY(label && label->isVisible());
        const int advance = label->fontMetrics().horizontalAdvance(QStringLiteral("px"));
        QCOMPARE(label->geometry(), QRect(120 - advance - 8, 0, advance + 8, 32));
        QCOMPARE(input->spinBox()->geometry(), QRect(0, 0, 120 - int(12 + advance), 32));
        input->setLabelText(QString());
        QVERIFY(!label->isVisible());
        QCOMPARE(input->spinBox()->width(), 120);
        input->setValue(123456);
        QCOMPARE(input->value(), 99999);
        host.activateWindow();
        input->spinBox()->setFocus();
        ZOR_TRY_VERIFY(input->property("focused").toBool());
        input->spinBox()->clearFocus();
        ZOR_TRY_VERIFY(!input->property("focused").toBool());
    }

    void sizeRowRender()
    {
        QTemporaryDir dir;
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(1600, 1000)), dir.path(), QStringLiteral("x.png"));
        QPointer<ZorSaveDialogWindow> guard(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ZorImageSizeMode *size = window->settings()->sizeMode;
        size->findChild<ZorValueInputWithLabel *>(QStringLiteral("widthValueInput"))->spinBox()->setFocus();
        QCoreApplication::processEvents();
        const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
            QVERIFY(window->grab().save(QDir(artifacts).filePath(QStringLiteral("save_dialog_size_row.png"))));
        const QRect row = size->geometry();
        QVERIFY(row.width() > 0 && row.height() > 0);
        window->close();
        ZOR_TRY_VERIFY(!guard);
    }

    // A drag across "W" or "H" steps the value by one per 2 pixels from the
    // press, clamped to the range, and never moves the dialog.
    void dragOnSizeLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("expected");
        QTest::newRow("W 10 right") << "widthSuffixLabel" << false << QList<int>{4, 10} << 1605;
        QTest::newRow("H 10 left") << "heightSuffixLabel" << false << QList<int>{-10} << 995;
        QTest::newRow("1 pixel: nothing") << "widthSuffixLabel" << false << QList<int>{1} << 1600;
        QTest::newRow("back past the press") << "widthSuffixLabel" << false << QList<int>{30, -7} << 1597;
        QTest::newRow("clamped at 1") << "heightSuffixLabel" << false << QList<int>{-5000} << 1;
        QTest::newRow("percent clamped at 1000") << "widthSuffixLabel" << true << QList<int>{4000} << 1000;
    }
    void dragOnSizeLabel()
    {
        QFETCH(QString, label);
        QFETCH(bool, percentage);
        QFETCH(QList<int>, moves);
        QFETCH(int, expected);
        QTemporaryDir dir;
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(1600, 1000)), dir.path(), QStringLiteral("x.png"));
        QPointer<ZorSaveDialogWindow> guard(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ZorImageSizeMode *size = window->settings()->sizeMode;
        size->setAspectRatioLocked(false);
        size->setPercentageMode(percentage);
        auto *target = size->findChild<QLabel *>(label);
        QVERIFY(target);
        const QPoint windowAt = window->pos();
        const QPoint local = target->rect().center();
        const QPoint global = target->mapToGlobal(local);
        auto send = [&](QEvent::Type type, int dx, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(local + QPoint(dx, 0)), QPointF(global + QPoint(dx, 0)), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
        for (const int dx : moves)
            send(QEvent::MouseMove, dx, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, moves.last(), Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
        QCOMPARE(label == QLatin1String("widthSuffixLabel") ? size->width() : size->height(), expected);
        QCOMPARE(window->pos(), windowAt);
        window->close();
        ZOR_TRY_VERIFY(!guard);
    }

    // A new output size keeps the preview's chosen mode and shows the whole
    // picture of that mode.
    void sizeChangeKeepsPreviewModeAndFit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("percentage");
        QTest::newRow("encoded, width") << int(ZorImagePreview::EncodedPreview) << false;
        QTest::newRow("encoded, percentage") << int(ZorImagePreview::EncodedPreview) << true;
        QTest::newRow("source, width") << int(ZorImagePreview::SourcePreview) << false;
        QTest::newRow("source, percentage") << int(ZorImagePreview::SourcePreview) << true;
    }
    void sizeChangeKeepsPreviewModeAndFit()
    {
        QFETCH(int, mode);
        QFETCH(bool, percentage);
        QTemporaryDir dir;
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(1600, 1000)), dir.path(), QStringLiteral("x.png"));
        QPointer<ZorSaveDialogWindow> guard(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        waitIdle(window);
        auto *preview = window->findChild<ZorImagePreview *>();
        auto *modeSwitch = window->findChild<ZorImagePreviewMode *>();
        QVERIFY(preview && modeSwitch);
        modeSwitch->setPreviewMode(ZorImagePreview::PreviewMode(mode));
        QCOMPARE(int(preview->previewMode()), mode);
        QCoreApplication::processEvents();
        ZorImageSizeMode *size = window->settings()->sizeMode;
        size->setPercentageMode(percentage);
        // As a user types into the width field.
        auto *field = size->findChild<QWidget *>(QStringLiteral("widthValueInput"));
        QVERIFY(field);
        QSpinBox *spin = qobject_cast<QSpinBox *>(field) ? qobject_cast<QSpinBox *>(field) : field->findChild<QSpinBox *>();
        QVERIFY(spin);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, percentage ? QStringLiteral("25") : QStringLiteral("400"));
        // and leaves it with Tab.
        QTest::keyClick(spin, Qt::Key_Tab);
        QCOMPARE(size->actualWidth(), 400);
        waitIdle(window);
        QCOMPARE(int(preview->previewMode()), mode);
        QCOMPARE(int(modeSwitch->previewMode()), mode);
        QGraphicsItem *shown = mode == ZorImagePreview::EncodedPreview
            ? static_cast<QGraphicsItem *>(preview->encodedItem())
            : static_cast<QGraphicsItem *>(preview->sourceItem());
        QRect onScreen;
        const auto fits = [&] {
            onScreen = preview->mapFromScene(shown->sceneBoundingRect()).boundingRect();
            return preview->viewport()->rect().adjusted(-1, -1, 1, 1).contains(onScreen);
        };
        // The preview fits the new picture once it has laid it out.
        ZOR_TRY_VERIFY2(fits(), QStringLiteral("%1,%2 %3x%4 in %5x%6, zoom %7")
                                    .arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height())
                                    .arg(preview->viewport()->width()).arg(preview->viewport()->height())
                                    .arg(preview->zoomLevel()));
        QCOMPARE(int(preview->previewMode()), mode);
        window->close();
        ZOR_TRY_VERIFY(!guard);
    }

    void saveTaskFailuresKeepTheTarget()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("x");
        blocker.close();
        ZorSaveTask task;
        task.image = screenshotLike(QSize(64, 64));
        task.format = QStringLiteral("png");
        task.filePath = dir.filePath(QStringLiteral("file/out.png")); // the parent is a file
        ZorSaveResult result = RunZorSaveTask(task);
        QVERIFY(!result.success);
        QVERIFY(!result.errorMessage.isEmpty());
        QCOMPARE(fileBytes(blocker.fileName()), QByteArray("x"));

        // A folder not there yet is made.
        task.filePath = dir.filePath(QStringLiteral("new/folder/out.png"));
        QVERIFY(RunZorSaveTask(task).success);
        QVERIFY(QFile::exists(task.filePath));
        task.filePath = dir.filePath(QStringLiteral("file/out.png"));

        // Preview bytes that are no image: the EXIF cannot be placed and the
        // existing file stays as it was.
        const QString existing = dir.filePath(QStringLiteral("keep.jpg"));
        QFile keep(existing);
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("old content");
        keep.close();
        task.filePath = existing;
        task.format = QStringLiteral("jpg");
        task.writeExif = true;
        task.encodedData = QByteArray("not an image");
        result = RunZorSaveTask(task);
        QVERIFY(!result.success);
        QCOMPARE(result.errorMessage, QStringLiteral("Failed to write image EXIF metadata."));
        QCOMPARE(fileBytes(existing), QByteArray("old content"));

        ZorSaveTask pdf;
        pdf.isPdf = true;
        pdf.filePath = dir.filePath(QStringLiteral("empty.pdf"));
        result = RunZorSaveTask(pdf);
        QCOMPARE(result.errorMessage, QStringLiteral("Source image is empty"));
        QVERIFY(!QFile::exists(pdf.filePath));
    }

    void saveWorkerRunsTheNewestPendingTask()
    {
        QTemporaryDir dir;
        ZorSaveWorker worker;
        QSignalSpy finished(&worker, &ZorSaveWorker::saveFinished);
        auto taskFor = [&](int generation) {
            ZorSaveTask task;
            task.generation = generation;
            task.image = screenshotLike(QSize(64, 64));
            task.format = QStringLiteral("png");
            task.filePath = dir.filePath(QStringLiteral("g%1.png").arg(generation));
            return task;
        };
        // Queued before the thread runs: only the newest is taken.
        worker.requestSave(taskFor(1));
        worker.requestSave(taskFor(2));
        worker.requestSave(taskFor(3));
        worker.start();
        ZOR_TRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 3);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("g1.png"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("g3.png"))));
    }

    void encoderKeepsBytesWithTheirSettings()
    {
        ZorSaveImageEncoder encoder(screenshotLike(QSize(200, 120)));
        QSignalSpy finished(&encoder, &ZorSaveImageEncoder::encodeFinished);
        ZorSaveImageEncoder::Params png;
        png.format = QStringLiteral("png");
        encoder.setParams(png);
        ZOR_TRY_COMPARE(finished.size(), 1);
        QVERIFY(encoder.encodedImageData().startsWith("\x89PNG"));
        ZorSaveImageEncoder::Params jpg = png;
        jpg.format = QStringLiteral("jpg");
        jpg.quality = 70;
        // Until the JPEG pass ends, the PNG bytes are no answer for JPEG settings.
        QCOMPARE(encoder.encodedImageDataFor(png), encoder.encodedImageData());
        QVERIFY(encoder.encodedImageDataFor(jpg).isEmpty());
        encoder.setParams(jpg);
        ZOR_TRY_COMPARE(finished.size(), 2);
        QVERIFY(encoder.encodedImageDataFor(jpg).startsWith("\xFF\xD8\xFF"));
        ZorSaveImageEncoder::Params half = jpg;
        half.size = QSize(100, 60);
        encoder.setParams(half);
        ZOR_TRY_COMPARE(finished.size(), 3);
        QCOMPARE(finished.last().at(1).value<QImage>().size(), QSize(100, 60));
        encoder.setParams(half);
        // A pause: unchanged settings encode nothing.
        zorTestPause(50);
        QCOMPARE(finished.size(), 3);
    }

    void encoderErrorShowsDashAndReason()
    {
        QTemporaryDir dir;
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(100, 80)), dir.path(), QStringLiteral("a.png"));
        waitIdle(window);
        auto *panel = window->settings();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+(\\.\\d\\d)? K?B$")).match(panel->estimatedSizeText()).hasMatch(),
                 qPrintable(panel->estimatedSizeText()));
        // A format no writer knows: the estimate shows "--" and the writer's
        // reason, and the busy mark stops, instead of "Estimating..." forever.
        auto *encoder = window->findChild<ZorSaveImageEncoder *>();
        ZorSaveImageEncoder::Params bad;
        bad.format = QStringLiteral("nosuchformat");
        encoder->setParams(bad);
        ZOR_TRY_VERIFY(panel->estimatedSizeText().startsWith(QLatin1String("--\n")));
        QVERIFY(!window->imagePreview()->isEncodingAnimationVisible());
        window->close();
    }

    void webpHintWhenLossyIsLarger()
    {
        ZorImageQualityControl control;
        control.setCurrentFormat(QStringLiteral("webp"));
        control.checkWebpFileSize(1000, 100);
        QVERIFY(control.hintText().isEmpty());
        control.checkWebpFileSize(1536, 80);
        QCOMPARE(control.hintText(),
                 QStringLiteral("Current quality (80) produces larger file (1.50 KB) than lossless quality 100 (1000 B). "
                                "WEBP uses lossless compression at quality 100, which may be more efficient for this "
                                "image."));
        control.checkWebpFileSize(900, 80);
        QVERIFY(control.hintText().isEmpty());
        control.setCurrentFormat(QStringLiteral("jpg"));
        control.checkWebpFileSize(5000, 80);
        QVERIFY(control.hintText().isEmpty());
        QCOMPARE(ZorImageQualityControl::formatFileSize(1023), QStringLiteral("1023 B"));
        QCOMPARE(ZorImageQualityControl::formatFileSize(1048576), QStringLiteral("1.00 MB"));
        QCOMPARE(ZorImageQualityControl::formatFileSize(3221225472LL), QStringLiteral("3.00 GB"));
    }

    void pdfStrips_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<bool>("paginate");
        QTest::addColumn<int>("pages");
        QTest::newRow("tall image, three strips") << QSize(1000, 5000) << true << 3;
        QTest::newRow("fits one page") << QSize(1000, 1900) << true << 1;
        QTest::newRow("single page mode") << QSize(1000, 5000) << false << 1;
    }
    void pdfStrips()
    {
        QFETCH(QSize, image);
        QFETCH(bool, paginate);
        QFETCH(int, pages);
        QImage source(image, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        const QVector<QImage> strips = SplitImageForPdfPages(source, halfWidePage(), paginate);
        QCOMPARE(strips.size(), pages);
        // A plain cut every strip height (the printable area's shape, about
        // 2000 rows here), the last strip shorter, together the whole image.
        int total = 0;
        for (int i = 0; i < strips.size(); ++i) {
            QCOMPARE(strips.at(i).width(), image.width());
            if (i + 1 < strips.size())
                QVERIFY(qAbs(strips.at(i).height() - 2000) <= 10);
            total += strips.at(i).height();
        }
        QCOMPARE(total, image.height());
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("strips.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString error;
        QVERIFY2(WritePdfDocument(&file, halfWidePage(), strips, &error), qPrintable(error));
        file.close();
        QCOMPARE(pdfPageCount(file.fileName()), pages);
        QVERIFY(EstimatePdfDocumentSize(halfWidePage(), strips, nullptr) > 0);
    }

    void pdfPagesPlaceStripsOnOneScale()
    {
        QImage source(1000, 5000, QImage::Format_RGB32);
        source.fill(Qt::black);
        const QVector<QImage> strips = SplitImageForPdfPages(source, halfWidePage(), true);
        const QVector<QRectF> placed = PdfStripPlacements(halfWidePage(), strips, kPdfPreviewDpi);
        QCOMPARE(placed.size(), 3);
        QCOMPARE(placed.at(0).top(), 0.0); // several strips start at the top
        QCOMPARE(placed.at(2).width(), placed.at(0).width());
        // The short strip keeps the common scale: it is not enlarged.
        QVERIFY(qAbs(placed.at(2).height() / strips.at(2).height() - placed.at(0).height() / strips.at(0).height())
                < 1e-9);
        const QVector<QImage> one = SplitImageForPdfPages(source.copy(0, 0, 1000, 600), halfWidePage(), true);
        const QRectF centred = PdfStripPlacements(halfWidePage(), one, kPdfPreviewDpi).constFirst();
        QVERIFY(centred.top() > 0);
        const ZorPdfRefreshResult refresh = RunZorPdfRefreshTask({7, source, halfWidePage(), true});
        QCOMPARE(refresh.pages.size(), 3);
        QCOMPARE(refresh.pages.first().size(), halfWidePage().fullRectPixels(kPdfPreviewDpi).size());
        QVERIFY(refresh.estimatedSize > 0);
        const ZorPdfRefreshResult empty = RunZorPdfRefreshTask({8, QImage(), halfWidePage(), true});
        QCOMPARE(empty.estimatedSize, -1);
        QCOMPARE(empty.errorMessage, QStringLiteral("Source image is empty"));
    }

    void pdfOriginalSizeForcesItsOptions()
    {
        ZorPdfSettings settings;
        settings.setPaginationVisible(true);
        settings.setOrientation(ZorPdfSettings::Landscape);
        settings.setMarginPreset(ZorPdfSettings::MarginWide);
        settings.setPageMode(ZorPdfSettings::MultiPage);
        QSignalSpy sizeChanged(&settings, &ZorPdfSettings::pageSizeChanged);
        settings.findChildren<QPushButton *>().at(2)->click(); // "Original Size"
        QCOMPARE(sizeChanged.size(), 1);
        QCOMPARE(settings.orientation(), ZorPdfSettings::Portrait);
        QCOMPARE(settings.marginPreset(), ZorPdfSettings::MarginNone);
        QCOMPARE(settings.pageMode(), ZorPdfSettings::SinglePage);
        QVERIFY(!settings.isPaginationVisible());
        const QPageLayout layout = settings.getPageLayout(QSize(1000, 1000), 96, 96);
        QVERIFY(qAbs(layout.fullRect(QPageLayout::Millimeter).width() - 264.58) < 0.5);
        QCOMPARE(layout.margins(), QMarginsF());
        settings.findChildren<QPushButton *>().at(0)->click(); // A4 again: options come back, forced values kept
        QVERIFY(settings.isPaginationVisible());
        QCOMPARE(settings.marginPreset(), ZorPdfSettings::MarginNone);
        QImage tall(1000, 5000, QImage::Format_RGB32);
        QVERIFY(CanPaginatePdf(tall, BuildPdfPageLayout(tall, &settings), &settings));
        QVERIFY(!CanPaginatePdf(QImage(3000, 1000, QImage::Format_RGB32), BuildPdfPageLayout(tall, &settings),
                                &settings));
    }

    void sizeEditor_data()
    {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<bool>("widthSide");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QSize>("actual");
        QTest::newRow("width 1000 locked") << false << true << 1000 << QSize(1000, 563);
        QTest::newRow("height 100 locked") << false << false << 100 << QSize(178, 100);
        QTest::newRow("zero clamps to one") << false << true << 0 << QSize(1, 1);
        QTest::newRow("over the pixel maximum") << false << true << 200000 << QSize(99999, 56249);
        QTest::newRow("percent 50") << true << true << 50 << QSize(960, 540);
        QTest::newRow("percent over 1000") << true << false << 5000 << QSize(19200, 10800);
    }
    void sizeEditor()
    {
        QFETCH(bool, percent);
        QFETCH(bool, widthSide);
        QFETCH(int, typed);
        QFETCH(QSize, actual);
        ZorImageSizeMode size;
        size.setOriginalSize(1920, 1080);
        QVERIFY(!size.isRestoreEnabled());
        size.setPercentageMode(percent);
        size.setAspectRatioLocked(true);
        if (widthSide)
            size.setWidth(typed);
        else
            size.setHeight(typed);
        QCOMPARE(QSize(size.actualWidth(), size.actualHeight()), actual);
        QVERIFY(size.isRestoreEnabled());
        size.restoreOriginalSize();
        QCOMPARE(QSize(size.actualWidth(), size.actualHeight()), QSize(1920, 1080));
    }

    void sizeBeforeTheOriginalIsKnown()
    {
        // Percent mode before the image's size arrives reports at least one
        // pixel, and switching back keeps the values in range.
        ZorImageSizeMode size;
        size.setPercentageMode(true);
        QVERIFY(size.actualWidth() >= 1 && size.actualHeight() >= 1);
        size.setPercentageMode(false);
        QVERIFY(size.width() >= 1 && size.height() >= 1);
        size.setOriginalSize(800, 600);
        size.setAspectRatioLocked(false);
        size.setWidth(800);
        size.setHeight(800);
        size.setAspectRatioLocked(true); // the lock keeps 1:1 from now on
        size.setWidth(400);
        QCOMPARE(size.height(), 400);
    }

    void nameTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("extension selects the format") << "photo.png" << "photo" << "PNG";
        QTest::newRow("upper-case extension") << "photo.PNG" << "photo" << "PNG";
        QTest::newRow("unknown extension stays") << "photo.jpeg" << "photo.jpeg" << "WEBP";
        QTest::newRow("leading dot is a name") << ".png" << ".png" << "WEBP";
        QTest::newRow("quotes removed") << "a\"b\"" << "ab" << "WEBP";
    }
    void nameTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, format);
        ZorImageNameInput input(false);
        input.findChild<QLineEdit *>()->setText(typed);
        QCOMPARE(input.fileName(), name);
        QCOMPARE(input.imageFormat(), format);
        QCOMPARE(input.fullFileName(), name + QLatin1Char('.') + format.toLower());
    }

    void namePathAndHints()
    {
        QTemporaryDir dir;
        ZorImageNameInput input(true);
        QSignalSpy overridden(&input, &ZorImageNameInput::sigSaveDirectoryOverridden);
        input.findChild<QLineEdit *>()->setText(dir.filePath(QStringLiteral("shot.jpg")));
        QCOMPARE(overridden.size(), 1);
        QCOMPARE(overridden.at(0).at(0).toString(), dir.path());
        QCOMPARE(input.fileName(), QStringLiteral("shot"));
        QCOMPARE(input.imageFormat(), QStringLiteral("JPG"));
        QLabel *transparency = input.findChildren<QLabel *>().at(0);
        QVERIFY(transparency->isVisibleTo(&input));
        QCOMPARE(transparency->text(), QStringLiteral("JPG format does not support transparent background"));
        input.setImageFormat(QStringLiteral("png"));
        QVERIFY(!transparency->isVisibleTo(&input));
        input.setSaveDirectory(dir.path());
        QFile existing(dir.filePath(QStringLiteral("shot.png")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        input.setFileName(QStringLiteral("shot"));
        QVERIFY(input.fileExists());
        QTest::keyClick(input.findChild<QLineEdit *>(), Qt::Key_Slash);
        QCOMPARE(input.fileName(), QStringLiteral("shot"));
        QVERIFY(input.findChildren<QLabel *>().at(2)->isVisibleTo(&input));
    }

    void tagFlow()
    {
        ZorPathTagBar bar;
        bar.resize(330, 200);
        bar.setCurrentPath(QStringLiteral("/a/b"));
        bar.addPathTag(QStringLiteral("Work"), QStringLiteral("/a"));
        bar.addPathTag(QStringLiteral("B"), QStringLiteral("/a/./b"));
        QCOMPARE(bar.pathTags().size(), 2);
        QVERIFY(!bar.pathTags().at(0)->property("currentPath").toBool());
        QVERIFY(bar.pathTags().at(1)->property("currentPath").toBool());

        QString title;
        answerNextBox(ZorMsgBox::Confirm, false, &title);
        bar.addPathTag(QStringLiteral("Work"), QStringLiteral("/a"));
        QCOMPARE(title, QStringLiteral("Notice"));
        QCOMPARE(bar.pathTags().size(), 2);

        QSignalSpy retry(&bar, &ZorPathTagBar::nameConflictRetry);
        answerNextBox(ZorMsgBox::Confirm, false, &title);
        bar.addPathTag(QStringLiteral("Work"), QStringLiteral("/c"));
        QCOMPARE(title, QStringLiteral("Name Already Exists"));
        QCOMPARE(retry.size(), 1);
        QCOMPARE(retry.at(0).at(0).toString(), QStringLiteral("/c"));

        answerNextBox(ZorMsgBox::Confirm, false, &title);
        bar.addPathTag(QStringLiteral("Home"), QStringLiteral("/a"));
        QCOMPARE(title, QStringLiteral("Path Already Exists"));
        QCOMPARE(bar.pathTags().size(), 2);
        QCOMPARE(bar.pathTags().at(0)->name(), QStringLiteral("Home"));

        bar.addPathTag(QStringLiteral("C"), QStringLiteral("/c"));
        bar.updateLayout();
        // Dropped left of the first tag's middle: before it.
        const QRect first = bar.pathTags().at(0)->geometry();
        QCOMPARE(bar.calculateInsertIndex(first.topLeft() + QPoint(2, 2), bar.pathTags().at(2)), 0);
        QCOMPARE(bar.calculateInsertIndex(QPoint(329, 190), bar.pathTags().at(0)), 2);
        bar.moveTag(2, 0);
        QCOMPARE(bar.pathTags().at(0)->name(), QStringLiteral("C"));
        bar.removePathTag(bar.pathTags().at(0));
        QCOMPARE(bar.pathTags().size(), 2);
    }

    // A tag is named for a folder, whose name may be anything a file name
    // holds: it shows as written, never read as markup (28 cells closing
    // their rows, 256 characters, are 28 tables in tables to Qt's reader).
    void tagNameShowsAsWritten()
    {
        ZorPathTagBar bar;
        bar.resize(330, 200);
        const QString name = QStringLiteral("<td></tr>").repeated(28) + QStringLiteral("x");
        bar.addPathTag(name, QStringLiteral("/a"));
        QCOMPARE(bar.pathTags().size(), 1);
        bar.updateLayout();
        bar.grab();
        const auto *label = bar.pathTags().at(0)->findChild<QLabel *>(QStringLiteral("pathTagTextLabel"));
        QVERIFY(label);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), name);
    }

    void tagNamesNeverHoldTheSeparator()
    {
        QVERIFY(!ZorPathTagNameDialog::isValidTagName(QStringLiteral("a|b")));
        QVERIFY(!ZorPathTagNameDialog::isValidTagName(QStringLiteral("  ")));
        QVERIFY(ZorPathTagNameDialog::isValidTagName(QStringLiteral("Work")));
        ZorPathTagNameDialog dialog(QStringLiteral("a|b"), QStringLiteral("/tmp"));
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pathTagNameOkButton"))->isEnabled());
        // Stored entries split at the first "|": a path may hold one.
        const auto tags = DecodePathTags({QStringLiteral("Work|/a|b"), QStringLiteral("broken"),
                                          QStringLiteral("|/x"), QStringLiteral("Home|/h")});
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags.at(0), qMakePair(QStringLiteral("Work"), QStringLiteral("/a|b")));
        QCOMPARE(EncodePathTags(tags), (QStringList{QStringLiteral("Work|/a|b"), QStringLiteral("Home|/h")}));
    }

    void formatSwitchThenSaveWritesTheNewFormat()
    {
        QTemporaryDir dir;
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(1600, 1000)), dir.path(), QStringLiteral("x.png"));
        waitIdle(window);
        QSignalSpy saved(window, &ZorSaveDialogWindow::fileSaved);
        window->settings()->nameInput->setImageFormat(QStringLiteral("JPG"));
        window->onSaveClicked(); // at once: the JPEG pass may not have ended
        ZOR_TRY_COMPARE(saved.size(), 1);
        QCOMPARE(fileHead(dir.filePath(QStringLiteral("x.jpg")), 3), QByteArray("\xFF\xD8\xFF"));
        window->close();
    }

    void dialogScenario()
    {
        QTemporaryDir dir;
        LocalStorage.set(QStringLiteral("SaveDialog.OverwriteConfirm.DontAskAgain"), false);
        LocalStorage.set(QStringLiteral("SaveDialog.SuccessPage.ShowPage"), true);
        LocalStorage.set(QStringLiteral("SaveDialog.SuccessToast.ShowToast"), false);
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(800, 3000)), dir.path(), QString());
        QPointer<ZorSaveDialogWindow> guard(window);
        waitIdle(window);
        QCOMPARE(window->settings()->nameInput->imageFormat(), QStringLiteral("WEBP"));
        QSignalSpy saved(window, &ZorSaveDialogWindow::fileSaved);
        QSignalSpy quality(window, &ZorSaveDialogWindow::sigSaveQualityConfirmed);
        setName(window, QStringLiteral("shot.jpg"));
        window->settings()->qualityControl->setQuality(75);
        window->onSaveClicked();
        ZOR_TRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QDir::toNativeSeparators(dir.filePath(QStringLiteral("shot.jpg"))));
        QCOMPARE(quality.at(0).at(0).toInt(), 75);
        QVERIFY(window->isSuccessPageShown());
        QCOMPARE(LocalStorage.get(QStringLiteral("SaveDialog.LastSavePath")).toString(),
                 QDir::toNativeSeparators(dir.path()));
        window->close();
        ZOR_TRY_VERIFY(!guard);

        // Saving again over the file asks; Cancel saves nothing.
        window = openWindow(screenshotLike(QSize(800, 3000)), dir.path(), QString());
        guard = window;
        waitIdle(window);
        setName(window, QStringLiteral("shot.jpg"));
        const QByteArray before = fileBytes(dir.filePath(QStringLiteral("shot.jpg")));
        QSignalSpy again(window, &ZorSaveDialogWindow::fileSaved);
        QString title;
        answerNextBox(ZorMsgBox::Cancel, false, &title);
        window->onSaveClicked();
        QCOMPARE(title, QStringLiteral("File Already Exists"));
        // A pause: Cancel saves nothing.
        zorTestPause(100);
        QCOMPARE(again.size(), 0);
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("shot.jpg"))), before);

        // PDF of a tall image over several pages.
        window->settings()->nameInput->setImageFormat(QStringLiteral("PDF"));
        waitIdle(window);
        ZorPdfSettings *pdf = window->settings()->pdfSettings;
        QVERIFY(pdf->isPaginationVisible());
        pdf->findChildren<QPushButton *>().last()->click(); // "Multi-Page"
        waitIdle(window);
        QVERIFY(window->imagePreview()->pdfPageCount() > 1);
        window->onSaveClicked();
        ZOR_TRY_COMPARE(again.size(), 1);
        QCOMPARE(pdfPageCount(dir.filePath(QStringLiteral("shot.pdf"))), window->imagePreview()->pdfPageCount());
        window->close();
        ZOR_TRY_VERIFY(!guard);
    }

    void failedSaveShowsTheBoxAndStays()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ZorSaveDialogWindow *window =
            openWindow(screenshotLike(QSize(100, 80)), dir.filePath(QStringLiteral("file")), QStringLiteral("a.png"));
        waitIdle(window);
        QString title;
        answerNextBox(ZorMsgBox::Confirm, false, &title);
        window->onSaveClicked();
        ZOR_TRY_COMPARE(title, QStringLiteral("Save Failed"));
        QVERIFY(!window->isSuccessPageShown());
        QVERIFY(window->settings()->saveButton->isEnabled());
        window->close();
    }

    void modernFlowOutcomes()
    {
        QTemporaryDir dir;
        gSet.appearanceSaveDialogStyle = 1;
        gSet.saveAfterSaveActions = 2;
        LocalStorage.set(QStringLiteral("SaveDialog.LastSavePath"), dir.path());
        LocalStorage.set(QStringLiteral("SaveDialog.PathTags"), QStringList());
        LocalStorage.set(QStringLiteral("SaveDialog.OverwriteConfirm.DontAskAgain"), true);
        DialogParent parent;
        parent.show();
        QList<QPair<bool, QString>> outcomes;
        const auto completion = [&](bool ok, const QString &path) { outcomes.append({ok, path}); };
        bool writerCalled = false;
        const ZorImageWriter writer = [&](const QString &) { return writerCalled = true; };
        QPixmap pixmap = QPixmap::fromImage(screenshotLike(QSize(120, 90)));

        // Saved through our window: parent hidden meanwhile, path reported after the write.
        QVERIFY(SaveImageWithDialog(writer, pixmap, {}, &parent, completion).isEmpty());
        ZorSaveDialogWindow *window = openSaveWindow();
        QVERIFY(window);
        QVERIFY(!parent.isVisible());
        QCOMPARE(window->getPathTagsData().size(), 1); // "Desktop" on a fresh start
        setName(window, QStringLiteral("modern.png"));
        waitIdle(window);
        window->onSaveClicked();
        ZOR_TRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.at(0).first, true);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("modern.png"))));
        QCOMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(outcomes.at(0).second));
        QVERIFY(!writerCalled);
        QPointer<ZorSaveDialogWindow> guard(window);
        window->close();
        ZOR_TRY_VERIFY(!guard);
        QVERIFY(parent.isVisible());
        QCOMPARE(parent.calls, (QStringList{"hide", "restore"}));
        QCOMPARE(outcomes.size(), 1);

        // Closed without a save: one (false, "").
        parent.calls.clear();
        SaveImageWithDialog(writer, pixmap, {}, &parent, completion);
        window = openSaveWindow();
        QVERIFY(window);
        guard = window;
        window->close();
        ZOR_TRY_VERIFY(!guard);
        QCOMPARE(outcomes.size(), 2);
        QCOMPARE(outcomes.at(1), qMakePair(false, QString()));
        QCOMPARE(parent.calls, (QStringList{"hide", "restore"}));

        // A parent without the hooks (a pin) is hidden and shown again, and
        // nothing calls what it does not have.
        {
            QWidget plain;
            plain.show();
            const ZorLogCapture log;
            SaveImageWithDialog(writer, pixmap, {}, &plain, completion);
            window = openSaveWindow();
            QVERIFY(window);
            QVERIFY(!plain.isVisible());
            guard = window;
            window->close();
            ZOR_TRY_VERIFY(!guard);
            QVERIFY(plain.isVisible());
            QCOMPARE(outcomes.size(), 3);
            outcomes.removeLast();
            QVERIFY2(log.count(QStringLiteral("No such method")) == 0, qPrintable(log.lines().join('\n')));
        }

        // "Use classic dialog": style 0 stored, the classic panel continues
        // with the parent still hidden, then everything comes back.
        parent.calls.clear();
        SaveImageWithDialog(writer, pixmap, {}, &parent, completion);
        window = openSaveWindow();
        QVERIFY(window);
        guard = window;
        bool parentHiddenInClassic = false;
        zorAnswerNextDialog([&](QDialog *dialog) {
            auto *box = qobject_cast<ZorMsgBox *>(dialog);
            QVERIFY(box);
            QCOMPARE(boxTitle(box), QStringLiteral("Switch save dialog"));
            zorAnswerNextDialog([&](QDialog *files) {
                parentHiddenInClassic = !parent.isVisible();
                auto *fileDialog = qobject_cast<QFileDialog *>(files);
                QVERIFY(fileDialog);
                fileDialog->selectFile(dir.filePath(QStringLiteral("classic.png")));
                QMetaObject::invokeMethod(fileDialog, "accept");
            });
            box->done(ZorMsgBox::Confirm);
        });
        window->findChild<QLabel *>(QStringLiteral("useClassicDialogLink"))->linkActivated(QStringLiteral("switchToClassic"));
        ZOR_TRY_COMPARE(outcomes.size(), 3);
        QCOMPARE(outcomes.at(2), qMakePair(true, dir.filePath(QStringLiteral("classic.png"))));
        QVERIFY(writerCalled);
        QVERIFY(parentHiddenInClassic);
        QCOMPARE(gSet.appearanceSaveDialogStyle, 0);
        ZOR_TRY_VERIFY(!guard);
        QVERIFY(parent.isVisible());
        QCOMPARE(parent.calls, (QStringList{"hide", "restore"}));
        gSet.saveAfterSaveActions = 0;
    }

    void classicWarnsBeforeDroppingTransparency()
    {
        QTemporaryDir dir;
        gSet.appearanceSaveDialogStyle = 0;
        gSet.pinDontShowAlphaWarningWhenSavingJpgBmp = false;
        const QPixmap clear = QPixmap::fromImage(screenshotLike(QSize(40, 40), true));
        QStringList written;
        const ZorImageWriter writer = [&](const QString &path) {
            written << QFileInfo(path).fileName();
            return true;
        };
        const QString folder = dir.path();
        auto chooseThen = [&](const QString &name, std::function<void()> next) {
            zorAnswerNextDialog([folder, name, next](QDialog *dialog) {
                auto *files = qobject_cast<QFileDialog *>(dialog);
                QVERIFY(files);
                if (next)
                    next();
                files->selectFile(QDir(folder).filePath(name));
                QMetaObject::invokeMethod(files, "accept");
            });
        };
        QString title;
        chooseThen(QStringLiteral("a.jpg"), [&] { answerNextBox(ZorMsgBox::Cancel, false, &title); });
        QVERIFY(SaveImageWithDialog(writer, clear, {}, nullptr).isEmpty());
        QCOMPARE(title, QStringLiteral("Transparent Channel Warning"));
        chooseThen(QStringLiteral("b.bmp"), [&] { answerNextBox(ZorMsgBox::Confirm, true); });
        QVERIFY(!SaveImageWithDialog(writer, clear, {}, nullptr).isEmpty());
        QVERIFY(gSet.pinDontShowAlphaWarningWhenSavingJpgBmp);
        chooseThen(QStringLiteral("c.jpg"), {}); // never asked again
        QVERIFY(!SaveImageWithDialog(writer, clear, {}, nullptr).isEmpty());
        gSet.pinDontShowAlphaWarningWhenSavingJpgBmp = false;
        chooseThen(QStringLiteral("d.jpg"), {}); // an opaque image saves without asking
        QVERIFY(!SaveImageWithDialog(writer, QPixmap::fromImage(screenshotLike(QSize(40, 40))), {}, nullptr).isEmpty());
        QCOMPARE(written, (QStringList{"b.bmp", "c.jpg", "d.jpg"}));
    }

    // On a monitor of 960x540 points (1080p at ratio 2) the dialog is as
    // large as the monitor: every text shows whole, the settings column
    // scrolling where it is taller than the dialog. Each format's panel.
    void textsWholeOnASmallMonitor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << QStringLiteral("small.png");
        QTest::newRow("jpg") << QStringLiteral("small.jpg");
        QTest::newRow("pdf") << QStringLiteral("small.pdf");
    }
    void textsWholeOnASmallMonitor()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(1280, 720), true), dir.path(), name);
        waitIdle(window);
        // As the dialog fits itself to the free area of such a monitor.
        const QSize monitor(960, 540);
        window->setMinimumSize(window->minimumSize().boundedTo(monitor));
        window->resize(window->size().boundedTo(monitor));
        ZOR_TRY_COMPARE(window->size(), window->size().boundedTo(monitor));
        QCoreApplication::processEvents();
        window->grab().save(QDir(artifactFolder()).filePath(QStringLiteral("save-dialog-960x540-%1.png")
                                                                .arg(QString::fromLatin1(QTest::currentDataTag()))));
        QStringList cut;
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(window) || label->text().isEmpty())
                continue;
            const QSize need = label->wordWrap()
                                   ? QSize(label->minimumSizeHint().width(), label->heightForWidth(label->width()))
                                   : label->minimumSizeHint();
            if (label->width() < need.width() || label->height() < need.height())
                cut << QStringLiteral("\"%1\" %2x%3 of %4x%5")
                           .arg(label->text().left(40))
                           .arg(label->width())
                           .arg(label->height())
                           .arg(need.width())
                           .arg(need.height());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
        window->close();
    }

    void renders_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<double>("ratio");
        QTest::newRow("light-r1") << int(ZorStyleTheme::Light) << 1.0;
        QTest::newRow("dark-r1") << int(ZorStyleTheme::Dark) << 1.0;
        QTest::newRow("light-r2") << int(ZorStyleTheme::Light) << 2.0;
        QTest::newRow("dark-r2") << int(ZorStyleTheme::Dark) << 2.0;
    }
    void renders()
    {
        QFETCH(int, theme);
        QFETCH(double, ratio);
        ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
        LocalStorage.set(QStringLiteral("SaveDialog.SuccessToast.ShowToast"), false);
        LocalStorage.set(QStringLiteral("SaveDialog.OverwriteConfirm.DontAskAgain"), true);
        QTemporaryDir dir;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        auto save = [&](ZorSaveDialogWindow *window, const QString &state) {
            window->updateQss(ratio);
            window->resize(QSize(1066, 808) * ratio);
            ZOR_TRY_COMPARE(window->size(), QSize(1066, 808) * ratio);
            QCoreApplication::processEvents();
            window->grab().save(QDir(artifactFolder()).filePath(
                QStringLiteral("save-dialog-%1-%2.png").arg(tag, state)));
        };

        ZorSaveDialogWindow *window = openWindow(screenshotLike(QSize(1280, 720), true), dir.path(),
                                                 QStringLiteral("Zorbel_render.jpg"));
        window->addPathTag(QStringLiteral("Desktop"), dir.path());
        window->addPathTag(QStringLiteral("Screenshots"), QStringLiteral("/tmp/screenshots"));
        window->addPathTag(QStringLiteral("Project documents"), QStringLiteral("/tmp/docs"));
        window->settings()->qualityControl->setQuality(80);
        waitIdle(window);
        save(window, QStringLiteral("jpg"));
        window->close();

        window = openWindow(screenshotLike(QSize(900, 4200)), dir.path(), QStringLiteral("long.pdf"));
        waitIdle(window);
        window->settings()->pdfSettings->findChildren<QPushButton *>().last()->click();
        waitIdle(window);
        QCOMPARE(window->imagePreview()->pdfPageCount(), 3);
        save(window, QStringLiteral("pdf"));
        window->onSaveClicked();
        ZOR_TRY_VERIFY(window->isSuccessPageShown());
        save(window, QStringLiteral("success"));
        window->close();
        ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
    }
};

QTEST_MAIN(TestSaveDialog)
#include "test_savedialog.moc"
