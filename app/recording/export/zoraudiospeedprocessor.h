#pragma once

// Prepares a WAV file for an export at another speed: the whole file is
// time-stretched (pitch kept) with the player's overlap-add, so the audio
// stays in step with the sped-up video. Written atomically.

#include <QObject>
#include <QString>

class ZorAudioSpeedProcessor : public QObject
{
    Q_OBJECT

public:
    explicit ZorAudioSpeedProcessor(QObject *parent = nullptr);

    bool process(const QString &inputPath, const QString &outputPath, double speed);
    QString errorString() const { return mError; }

signals:
    void progressChanged(int percentage);
    void processingFinished(bool success);

private:
    bool fail(const QString &error, bool emitSignal);
    QString mError;
};
