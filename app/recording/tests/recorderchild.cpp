// A multi-track recording in a process of its own, for tests that kill it
// hard: records the desktop rectangle 100,100 320x240 at 10 frames a second
// with mouse and keyboard tracks into the folder given, says "recording" on
// its standard output once started, and runs until it is killed.

#include "zormultitrackrecorder.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    RecordConfig config;
    config.folder = QString::fromLocal8Bit(argv[1]);
    config.frameRate = 10;
    config.recordMouse = true;
    config.recordKeyboard = true;
    ZorMultiTrackRecorder recorder;
    recorder.setRecordConfig(config);
    recorder.setRecordArea(QRect(100, 100, 320, 240));
    if (!recorder.startRecording())
        return 1;
    std::printf("recording\n");
    std::fflush(stdout);
    return app.exec();
}
