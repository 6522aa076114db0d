// The program's speech player on the session's sound server: two short WAV
// files play to their end, and a file that is no audio is reported as such.

#include "zorspeechplayer.h"
#include "zortesttime.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// A quarter second of a tone, 16-bit mono at 16 kHz.
QByteArray toneWav(double frequency)
{
    const int rate = 16000;
    const int count = rate / 4;
    QByteArray samples(count * 2, '\0');
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(qint16(6000 * std::sin(2 * M_PI * frequency * i / rate)), samples.data() + 2 * i);
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(1, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 2);
    qToLittleEndian<quint32>(rate, fmt.data() + 4);
    qToLittleEndian<quint32>(rate * 2, fmt.data() + 8);
    qToLittleEndian<quint16>(2, fmt.data() + 12);
    qToLittleEndian<quint16>(16, fmt.data() + 14);
    QByteArray size(4, '\0');
    qToLittleEndian<quint32>(quint32(samples.size()), size.data());
    QByteArray riffSize(4, '\0');
    qToLittleEndian<quint32>(quint32(36 + samples.size()), riffSize.data());
    return "RIFF" + riffSize + "WAVE" + "fmt " + QByteArray("\x10\0\0\0", 4) + fmt + "data" + size + samples;
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

} // namespace

class TestTranslateSpeechX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<ZorSpeechPlayer::Ending>(); }
    void playsToTheEnd();
    void reportsUnplayable();
};

void TestTranslateSpeechX11::playsToTheEnd()
{
    QTemporaryDir dir;
    ZorMediaSpeechPlayer player;
    QSignalSpy ended(&player, &ZorSpeechPlayer::sigEnded);
    for (double frequency : {440.0, 660.0}) {
        const QString path = write(dir, QStringLiteral("tone%1.wav").arg(int(frequency)), toneWav(frequency));
        QVERIFY(!path.isEmpty());
        const int before = ended.count();
        player.play(path);
        ZOR_TRY_COMPARE_WITH_TIMEOUT(ended.count(), before + 1, 20000);
        QCOMPARE(ended.last().first().value<ZorSpeechPlayer::Ending>(), ZorSpeechPlayer::Ending::Finished);
    }
}

void TestTranslateSpeechX11::reportsUnplayable()
{
    QTemporaryDir dir;
    ZorMediaSpeechPlayer player;
    QSignalSpy ended(&player, &ZorSpeechPlayer::sigEnded);
    player.play(write(dir, QStringLiteral("broken.wav"), QByteArray("<html>not audio</html>")));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
    QCOMPARE(ended.first().first().value<ZorSpeechPlayer::Ending>(), ZorSpeechPlayer::Ending::Unplayable);
}

QTEST_MAIN(TestTranslateSpeechX11)
#include "test_translate_speech_x11.moc"
