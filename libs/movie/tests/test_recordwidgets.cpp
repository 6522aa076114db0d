// The recording controls: what a click asks for, the texts they show, the
// camera size limit and an unavailable camera, and their look in a light
// and a dark palette.

#include "zormovieconfig.h"
#include "zormultitrackrecorder.h"
#include "zorplaywidgets.h"
#include "zorrecordwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

class TestRecordWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The playback bar's audio panel offers only the tracks the session has.
    void audioPanelShowsRecordedTracks()
    {
        AudioCtrlWidget audio;
        audio.setTracks(true, false);
        audio.popup()->show();
        const QList<QSpinBox *> gains = audio.popup()->findChildren<QSpinBox *>();
        const QList<QCheckBox *> mutes = audio.popup()->findChildren<QCheckBox *>();
        QCOMPARE(gains.size(), 2);
        QCOMPARE(mutes.size(), 2);
        QVERIFY(gains[0]->isVisible() && mutes[0]->isVisible());
        QVERIFY(!gains[1]->isVisible() && !mutes[1]->isVisible());
        audio.popup()->hide();
    }

    // The format's name is the same on the bar and in its box, and the box
    // is wide enough for it.
    void formatNamedAlike()
    {
        gZorMovieConfig.encodeFormat = 3;
        EncodeFormatLabel format;
        format.popup()->show();
        auto *box = format.popup()->findChild<QComboBox *>();
        QVERIFY(box);
        QCOMPARE(format.text(), box->currentText());
        QCOMPARE(format.text(), QStringLiteral("WebP"));
        QVERIFY2(box->width() >= box->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(box->sizeHint().width())));
        format.popup()->hide();
        gZorMovieConfig.encodeFormat = 0;
    }

    void recordButtonAsksForTheOtherState()
    {
        ZorRecordButton button;
        QSignalSpy asked(&button, &ZorRecordButton::sigRecordStateChanged);
        button.click();
        QCOMPARE(asked.takeFirst().first().toBool(), true);
        QVERIFY(!button.isRecording()); // the window decides
        button.setRecording(true);
        button.click();
        QCOMPARE(asked.takeFirst().first().toBool(), false);
    }

    void pauseButtonToggles()
    {
        ZorRecordPauseButton button;
        QSignalSpy changed(&button, &ZorRecordPauseButton::sigPauseStateChanged);
        button.click();
        button.click();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed[0].first().toBool(), true);
        QCOMPARE(changed[1].first().toBool(), false);
    }

    void timeText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("under a second") << qint64(999) << "00:00:00";
        QTest::newRow("h m s") << qint64(3723000) << "01:02:03";
        QTest::newRow("negative") << qint64(-5) << "00:00:00";
    }
    void timeText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(ZorRecordTimeLable::timeText(ms), text);
    }

    void modePanelReportsTheChoice()
    {
        RecordModePanel panel;
        panel.setSelectedMode(1);
        QCOMPARE(panel.selectedMode(), 1);
        QSignalSpy selected(&panel, &RecordModePanel::sigRecordModeSelected);
        panel.findChildren<QToolButton *>().first()->click();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toInt(), 0);
        QCOMPARE(panel.selectedMode(), 0);
    }

    void keyboardStartsOffAndReachesTheRecorder()
    {
        QCOMPARE(gZorMovieConfig.recordKeyboard, false);
        ZorMultiTrackRecorder recorder;
        KeyboardMouseCtrlLabel label;
        label.setRecorder(&recorder);
        QSignalSpy updated(&label, &KeyboardMouseCtrlLabel::sigConfigUpdated);
        QCheckBox *keys = label.findChildren<QCheckBox *>().first();
        QVERIFY(!keys->isChecked());
        keys->click();
        QCOMPARE(updated.count(), 1);
        QVERIFY(recorder.recordConfig().recordKeyboard);
        keys->click();
        QVERIFY(!recorder.recordConfig().recordKeyboard);
    }

    void cameraLimitAndUnavailable()
    {
        CameraCtrlWidget control;
        QSignalSpy updated(&control, &CameraCtrlWidget::sigConfigUpdated);
        QSignalSpy applied(&control, &CameraCtrlWidget::sigApplyConfigOnly);
        control.setCameraSizeLimit(200);
        QCOMPARE(control.cameraSizeLimit(), 200);
        QSpinBox *size = control.findChild<QSpinBox *>();
        QCOMPARE(size->value(), 200); // clamped to the limit
        QCOMPARE(applied.count(), 1);
        QCheckBox *enabled = control.findChild<QCheckBox *>();
        enabled->click();
        QCOMPARE(updated.count(), 1);
        QVERIFY(gZorMovieConfig.cameraEnabled);
        control.markCameraUnavailable();
        QVERIFY(!enabled->isChecked());
        QVERIFY(!gZorMovieConfig.cameraEnabled);
        QCOMPARE(updated.count(), 1);
    }

    void look_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void look()
    {
        QFETCH(bool, dark);
        QWidget bar;
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf5, 0xf5, 0xf5));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xee, 0xee, 0xee) : QColor(0x22, 0x22, 0x22));
        palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::WindowText));
        palette.setColor(QPalette::Button, dark ? QColor(0x3c, 0x3c, 0x3c) : QColor(0xe8, 0xe8, 0xe8));
        palette.setColor(QPalette::Base, dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xff, 0xff, 0xff));
        bar.setPalette(palette);
        bar.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&bar);
        auto *time = new ZorRecordTimeLable;
        time->setIsRecording(true);
        time->setRecordTime(83000);
        layout->addWidget(time);
        layout->addWidget(new ZorRecordFpsLabel);
        auto *record = new ZorRecordButton;
        record->setRecording(true);
        layout->addWidget(record);
        layout->addWidget(new ZorRecordPauseButton);
        auto *paused = new ZorRecordPauseButton;
        paused->setPause(true);
        layout->addWidget(paused);
        layout->addWidget(new ZorRecordButton);
        layout->addWidget(new RecordModePanel);
        layout->addWidget(new RecordAudioCtrlWidget);
        layout->addWidget(new KeyboardMouseCtrlLabel);
        layout->addWidget(new CameraCtrlWidget);
        bar.resize(bar.sizeHint());
        const QImage image = bar.grab().toImage();
        QVERIFY(image.width() > 300);
        // The recording square is red.
        const QRect r = record->geometry();
        QCOMPARE(image.pixelColor(r.center()).red() > 200 && image.pixelColor(r.center()).green() < 100, true);
        const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
        if (!folder.isEmpty() && QDir().mkpath(folder))
            image.save(folder + QStringLiteral("/record-controls-%1.png").arg(dark ? "dark" : "light"));
    }
};

QTEST_MAIN(TestRecordWidgets)
#include "test_recordwidgets.moc"
