// Exporting a recording as a GIF or a video where FFmpeg cannot be loaded
// (CTest runs this test with an empty file under libavformat's name first
// on the library path): the export dialog tells the user which library is
// missing and ends; the process goes on.

#include "zorplaybackexportdialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestPlaybackExportNoFfmpeg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exportTellsTheMissingLibrary_data();
    void exportTellsTheMissingLibrary();
};

void TestPlaybackExportNoFfmpeg::initTestCase()
{
    QVERIFY2(qEnvironmentVariable("LD_LIBRARY_PATH").contains(QStringLiteral("no-ffmpeg")),
             "run by CTest, with libavformat hidden");
}

void TestPlaybackExportNoFfmpeg::exportTellsTheMissingLibrary_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("feature");
    QTest::newRow("GIF") << 1 << "Exporting a GIF";
    QTest::newRow("video") << 0 << "Exporting a video";
}

void TestPlaybackExportNoFfmpeg::exportTellsTheMissingLibrary()
{
    QFETCH(int, format);
    QFETCH(QString, feature);
    QTemporaryDir out;
    ExportParams params;
    params.format = format;
    params.outputPath = out.filePath(QStringLiteral("clip"));
    ZorPlaybackExportDialog dialog(params);
    // The message box the failure opens, read and closed.
    QString shown;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    closer.start();
    dialog.startExport();
    closer.stop();
    const QString expected = feature + QStringLiteral(" needs FFmpeg (libavformat.so.59), which could not be loaded: ");
    QVERIFY2(dialog.failure().startsWith(expected), qPrintable(dialog.failure()));
    QCOMPARE(shown, dialog.failure());
}

QTEST_MAIN(TestPlaybackExportNoFfmpeg)
#include "test_playbackexportnoffmpeg.moc"
