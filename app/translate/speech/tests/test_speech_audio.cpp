#include "zorspeechaudioutils.h"
#include "zorspeechsegments.h"
#include "zorwavutils.h"
#include "zortestfiles.h"
#include "zortesttime.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray &id, const QByteArray &payload, quint32 size)
{
    QByteArray bytes = id + le32(size) + payload;
    if (payload.size() % 2 != 0)
        bytes += '\0';
    return bytes;
}

QByteArray chunk(const QByteArray &id, const QByteArray &payload)
{
    return chunk(id, payload, static_cast<quint32>(payload.size()));
}

QByteArray pcmFormat(quint32 rate, quint16 channels = 1)
{
    QByteArray fmt(16, '\0');
    char *p = fmt.data();
    qToLittleEndian<quint16>(1, p);
    qToLittleEndian<quint16>(channels, p + 2);
    qToLittleEndian<quint32>(rate, p + 4);
    qToLittleEndian<quint32>(rate * channels * 2, p + 8);
    qToLittleEndian<quint16>(channels * 2, p + 12);
    qToLittleEndian<quint16>(16, p + 14);
    return fmt;
}

QByteArray riff(const QByteArray &chunks, quint32 size)
{
    return "RIFF" + le32(size) + "WAVE" + chunks;
}

QByteArray riff(const QByteArray &chunks)
{
    return riff(chunks, static_cast<quint32>(chunks.size() + 4));
}

// A plain 44-byte-header PCM file.
QByteArray wavFile(const QByteArray &samples, quint32 rate = 16000)
{
    return riff(chunk("fmt ", pcmFormat(rate)) + chunk("data", samples));
}

// One second of a 440 Hz tone, 16-bit mono.
QByteArray toneSamples(quint32 rate, double seconds)
{
    const int count = static_cast<int>(rate * seconds);
    QByteArray samples(count * 2, '\0');
    for (int i = 0; i < count; ++i) {
        const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        qToLittleEndian<qint16>(value, samples.data() + 2 * i);
    }
    return samples;
}

quint32 sizeAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

using ZorTestFiles::readAll;
using ZorTestFiles::writeAll;


QString repeated(const QString &unit, int times)
{
    return unit.repeated(times);
}

} // namespace

class TestSpeechAudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fixStreamingHeader_data();
    void fixStreamingHeader();
    void parse_data();
    void parse();
    void joinWav_data();
    void joinWav();
    void joinedLayout();
    void normalizeOutputPath_data();
    void normalizeOutputPath();
    void saveAsMp3();
    void characterCount_data();
    void characterCount();
    void split_data();
    void split();
    void cacheFileName();
    void cacheFolderIsPrivate();
    void cacheFolderBlocked();
    void cacheFileReuse_data();
    void cacheFileReuse();

private:
    QString writeTemp(const QString &name, const QByteArray &bytes);
    QString cacheFolder() const;

    QTemporaryDir mDir;
};

void TestSpeechAudio::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

void TestSpeechAudio::cleanup()
{
    QDir(cacheFolder()).removeRecursively();
    QFile::remove(cacheFolder());
}

QString TestSpeechAudio::writeTemp(const QString &name, const QByteArray &bytes)
{
    const QString path = mDir.filePath(name);
    return writeAll(path, bytes) ? path : QString();
}

QString TestSpeechAudio::cacheFolder() const
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("tts"));
}

void TestSpeechAudio::fixStreamingHeader_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray fmt = chunk("fmt ", pcmFormat(16000));
    const QByteArray samples(100, 'x');
    // 36 + 8 + 100 bytes in all: a plain 44-byte header.
    QTest::newRow("streamed data size") << riff(fmt + chunk("data", samples, 0x7FFFFFFF), 0x7FFFFFFF)
                                        << riff(fmt + chunk("data", samples, 100), 136);
    QTest::newRow("data size past the end") << riff(fmt + chunk("data", samples, 5000), 0)
                                            << riff(fmt + chunk("data", samples, 100), 136);
    QTest::newRow("usable data size kept") << riff(fmt + chunk("data", samples, 60), 7)
                                           << riff(fmt + chunk("data", samples, 60), 136);
    const QByteArray list = chunk("LIST", QByteArray(3, 'l'));
    QTest::newRow("odd chunk skipped with its pad") << riff(fmt + list + chunk("data", samples, 0x7FFFFFFF), 1)
                                                    << riff(fmt + list + chunk("data", samples, 100));
    QTest::newRow("unusable other chunk ends the walk")
        << riff(fmt + chunk("LIST", QByteArray(6, 'l'), 0x7FFFFFFF) + chunk("data", samples, 0x7FFFFFFF), 0)
        << riff(fmt + chunk("LIST", QByteArray(6, 'l'), 6 + 8 + 100) + chunk("data", samples, 0x7FFFFFFF));
    QTest::newRow("half a chunk header left alone") << riff(fmt + "dat", 0) << riff(fmt + "dat");
    const QByteArray notWave = "RIFF" + le32(0) + "AVI " + chunk("data", samples, 0x7FFFFFFF);
    QTest::newRow("not a WAVE file") << notWave << notWave;
    QTest::newRow("shorter than 12 bytes") << QByteArray("RIFF\0\0\0\0WAV", 11) << QByteArray("RIFF\0\0\0\0WAV", 11);
}

void TestSpeechAudio::fixStreamingHeader()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    ZorWavUtils::FixStreamingHeader(input);
    QCOMPARE(input.toHex(' '), expected.toHex(' '));
}

void TestSpeechAudio::parse_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("dataSizeOffset");
    QTest::addColumn<QByteArray>("data");

    const QByteArray fmt = chunk("fmt ", pcmFormat(16000));
    const QByteArray list = chunk("LIST", QByteArray(5, 'l'));
    QTest::newRow("plain") << wavFile("abcd") << true << 40 << QByteArray("abcd");
    QTest::newRow("streamed") << riff(fmt + chunk("data", "abcd", 0x7FFFFFFF), 0x7FFFFFFF) << true << 40
                              << QByteArray("abcd");
    QTest::newRow("odd chunk before data") << riff(fmt + list + chunk("data", "ab")) << true << 40 + 14
                                           << QByteArray("ab");
    QTest::newRow("format after data") << riff(chunk("data", "ab") + fmt) << false << 0 << QByteArray();
    QTest::newRow("no data chunk") << riff(fmt) << false << 0 << QByteArray();
    QTest::newRow("no format chunk") << riff(chunk("data", "ab")) << false << 0 << QByteArray();
    QTest::newRow("not RIFF") << QByteArray("RIFX") + wavFile("ab").mid(4) << false << 0 << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << 0 << QByteArray();
}

void TestSpeechAudio::parse()
{
    QFETCH(QByteArray, wav);
    QFETCH(bool, ok);
    QFETCH(int, dataSizeOffset);
    QFETCH(QByteArray, data);

    ZorWavUtils::Internal::WavData out;
    QCOMPARE(ZorWavUtils::Parse(wav, &out), ok);
    QVERIFY(!ZorWavUtils::Parse(wav, nullptr));
    if (!ok)
        return;
    QCOMPARE(out.dataSizeOffset, dataSizeOffset);
    QCOMPARE(out.data, data);
    QCOMPARE(out.format, pcmFormat(16000));
    QCOMPARE(out.header.size(), dataSizeOffset + 4);
    QVERIFY(out.header.endsWith("data" + le32(static_cast<quint32>(data.size()))));
}

void TestSpeechAudio::joinWav_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing to join") << QList<QByteArray>() << "out.wav" << "No audio data is available";
    QTest::newRow("no output path") << QList<QByteArray>{wavFile("ab")} << "" << "No audio data is available";
    QTest::newRow("missing file") << QList<QByteArray>{wavFile("ab"), QByteArray()} << "out.wav"
                                  << "Failed to read generated audio";
    QTest::newRow("not a WAV file") << QList<QByteArray>{wavFile("ab"), QByteArray("ID3 mp3 bytes")} << "out.wav"
                                    << "Generated audio has an invalid WAV format";
    QTest::newRow("format mismatch") << QList<QByteArray>{wavFile("ab", 16000), wavFile("cd", 24000)} << "out.wav"
                                     << "Generated audio segments use incompatible formats";
    QTest::newRow("unwritable target") << QList<QByteArray>{wavFile("ab")} << "blocker/out.wav"
                                       << "Failed to write the selected file";
    QTest::newRow("two segments") << QList<QByteArray>{wavFile("ab"), wavFile("cd")} << "out.wav" << "";
}

void TestSpeechAudio::joinWav()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QString, output);
    QFETCH(QString, error);

    QVERIFY(writeAll(mDir.filePath(QStringLiteral("blocker")), "a regular file"));
    QStringList files;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString path = mDir.filePath(QStringLiteral("segment%1.wav").arg(i));
        QFile::remove(path);
        // An empty entry stands for a file that is not there.
        if (!inputs.at(i).isEmpty())
            QVERIFY(writeAll(path, inputs.at(i)));
        files << path;
    }
    const QString target = output.isEmpty() ? output : mDir.filePath(output);
    QString errorText;
    const bool saved = ZorSpeechAudioUtils::SaveCombinedFiles(files, target, &errorText);
    QCOMPARE(errorText, error);
    QCOMPARE(saved, error.isEmpty());
    QVERIFY(!ZorWavUtils::SaveCombinedFiles(QStringList(), target, nullptr));
}

void TestSpeechAudio::joinedLayout()
{
    // Odd joined data gets a pad byte that the data size leaves out.
    const QStringList files = {writeTemp(QStringLiteral("a.wav"), wavFile("abc")),
                               writeTemp(QStringLiteral("b.wav"), wavFile("de"))};
    const QString target = mDir.filePath(QStringLiteral("joined.wav"));
    QString errorText;
    QVERIFY2(ZorWavUtils::SaveCombinedFiles(files, target, &errorText), qPrintable(errorText));
    const QByteArray expected = riff(chunk("fmt ", pcmFormat(16000)) + chunk("data", "abcde"));
    QCOMPARE(readAll(target).toHex(' '), expected.toHex(' '));
    QCOMPARE(sizeAt(expected, 40), 5u);
    QCOMPARE(expected.size(), 44 + 6);
}

void TestSpeechAudio::normalizeOutputPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mp3");
    QTest::addColumn<QString>("expected");

    QTest::newRow("wanted suffix kept") << "/d/speech.mp3" << true << "/d/speech.mp3";
    QTest::newRow("wanted suffix in capitals kept") << "/d/speech.WAV" << false << "/d/speech.WAV";
    QTest::newRow("no suffix") << "/d/speech" << true << "/d/speech.mp3";
    QTest::newRow("other audio suffix") << "/d/speech.wav" << true << "/d/speech.mp3";
    QTest::newRow("other audio suffix in capitals") << "/d/speech.Mp3" << false << "/d/speech.wav";
    QTest::newRow("unrelated suffix") << "/d/speech.txt" << false << "/d/speech.txt.wav";
    QTest::newRow("dot in the folder") << "/d.wav/speech" << true << "/d.wav/speech.mp3";
}

void TestSpeechAudio::normalizeOutputPath()
{
    QFETCH(QString, path);
    QFETCH(bool, mp3);
    QFETCH(QString, expected);
    QCOMPARE(ZorSpeechAudioUtils::NormalizeOutputPath(path, mp3), expected);
}

void TestSpeechAudio::saveAsMp3()
{
    const QStringList files = {writeTemp(QStringLiteral("one.wav"), wavFile(toneSamples(24000, 1.0), 24000)),
                               writeTemp(QStringLiteral("two.wav"), wavFile(toneSamples(24000, 1.0), 24000))};
    const QString target = mDir.filePath(QStringLiteral("speech.MP3"));
    QString errorText;
    QVERIFY2(ZorSpeechAudioUtils::SaveCombinedFiles(files, target, &errorText), qPrintable(errorText));

    // The stream starts after the encoder's delay; what plays is the rest.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=format_name:stream=start_time,duration"),
                                            QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), target});
    QVERIFY(probe.waitForFinished(zorTestCeiling(30000)));
    const QString report = QString::fromUtf8(probe.readAllStandardOutput());
    QVERIFY2(report.contains(QLatin1String("format_name=mp3")), qPrintable(report));
    const auto start = QRegularExpression(QStringLiteral("start_time=([0-9.]+)")).match(report);
    const auto duration = QRegularExpression(QStringLiteral("duration=([0-9.]+)")).match(report);
    QVERIFY2(start.hasMatch() && duration.hasMatch(), qPrintable(report));
    const double played = duration.captured(1).toDouble() - start.captured(1).toDouble();
    QVERIFY2(std::abs(played - 2.0) <= 0.05, qPrintable(report));

    // A failed join makes no MP3 file.
    const QString broken = mDir.filePath(QStringLiteral("broken.mp3"));
    QVERIFY(!ZorSpeechAudioUtils::SaveCombinedFiles({mDir.filePath(QStringLiteral("none.wav"))}, broken, &errorText));
    QCOMPARE(errorText, QStringLiteral("Failed to read generated audio"));
    QVERIFY(!QFile::exists(broken));
}

void TestSpeechAudio::characterCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("weight");

    QTest::newRow("empty") << "" << 0;
    QTest::newRow("latin") << "hello" << 5;
    QTest::newRow("ideographs") << QStringLiteral("中文") << 4;
    QTest::newRow("extension A") << QStringLiteral("\u3400\u4DBF") << 4;
    QTest::newRow("hangul") << QStringLiteral("한국") << 4;
    QTest::newRow("kana") << QStringLiteral("\u3040\u30FF") << 4;
    QTest::newRow("full-width stop") << QStringLiteral("\u3002") << 1;
    QTest::newRow("emoji halves") << QStringLiteral("😀") << 2;
}

void TestSpeechAudio::characterCount()
{
    QFETCH(QString, text);
    QFETCH(int, weight);
    QCOMPARE(calculateTTSCharacterCount(text), weight);
}

void TestSpeechAudio::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWeight");
    QTest::addColumn<QStringList>("segments");

    const QString a560 = repeated(QStringLiteral("a"), 560);
    QTest::newRow("within the weight, untrimmed") << "  hello  " << 600 << QStringList{"  hello  "};
    QTest::newRow("empty") << "" << 600 << QStringList{""};
    QTest::newRow("sentence end in the window")
        << a560 + ". " + repeated("b", 138) << 600 << QStringList{a560 + ".", repeated("b", 138)};
    const QString withStop = repeated("a", 550) + "." + repeated("a", 47) + QStringLiteral("\u3002");
    QTest::newRow("full-width stop just before the cut")
        << withStop + repeated("b", 50) << 600 << QStringList{withStop, repeated("b", 50)};
    QTest::newRow("no sentence end") << repeated("a", 1500) << 600
                                     << QStringList{repeated("a", 600), repeated("a", 600), repeated("a", 300)};
    QTest::newRow("trailing space makes no segment")
        << repeated("a", 599) + "." + repeated(" ", 10) << 600 << QStringList{repeated("a", 599) + "."};
    QTest::newRow("ideographs weigh two")
        << repeated(QStringLiteral("中"), 301) << 600 << QStringList{repeated(QStringLiteral("中"), 300), "中"};
    QTest::newRow("stop at the start is outside the window")
        << ".aaaaaaaaaaaa" << 5 << QStringList{".aaaa", "aaaaa", "aaa"};
    QTest::newRow("last of several stops wins") << "a.b.cdefg" << 6 << QStringList{"a.b.", "cdefg"};
    QTest::newRow("emoji at the cut stays whole")
        << repeated("a", 599) + QStringLiteral("😀") + repeated("b", 10) << 600
        << QStringList{repeated("a", 599), QStringLiteral("😀") + repeated("b", 10)};
}

void TestSpeechAudio::split()
{
    QFETCH(QString, text);
    QFETCH(int, maxWeight);
    QFETCH(QStringList, segments);
    QCOMPARE(splitTextForTTS(text, maxWeight), segments);
}

void TestSpeechAudio::cacheFileName()
{
    const QString path = ZorSpeechAudioUtils::CacheFilePath(QStringLiteral("Hello world."), QStringLiteral("en"));
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray("Hello world._en"), QCryptographicHash::Sha256).toHex());
    QCOMPARE(path, QDir(cacheFolder()).filePath(hash + ".wav"));
    QVERIFY(path != ZorSpeechAudioUtils::CacheFilePath(QStringLiteral("Hello world."), QStringLiteral("de")));
    QVERIFY(!path.startsWith(QDir::tempPath() + "/tts_cache_"));
}

void TestSpeechAudio::cacheFolderIsPrivate()
{
    // A folder left readable by others is closed again.
    QVERIFY(QDir().mkpath(cacheFolder()));
    QVERIFY(QFile::setPermissions(cacheFolder(), QFileDevice::Permissions(0x7755)));
    QVERIFY(!ZorSpeechAudioUtils::CacheFilePath(QStringLiteral("x"), QStringLiteral("en")).isEmpty());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    QCOMPARE(QFileInfo(cacheFolder()).permissions(), ownerOnly);
}

void TestSpeechAudio::cacheFolderBlocked()
{
    QVERIFY(QDir().mkpath(QFileInfo(cacheFolder()).path()));
    QVERIFY(writeAll(cacheFolder(), "a regular file where the folder belongs"));
    QCOMPARE(ZorSpeechAudioUtils::CacheFilePath(QStringLiteral("x"), QStringLiteral("en")), QString());
    QVERIFY(!ZorSpeechAudioUtils::WriteCacheFile(QString(), wavFile("ab")));
}

void TestSpeechAudio::cacheFileReuse_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("reused");

    const QByteArray good = wavFile(toneSamples(16000, 0.1));
    QTest::newRow("none") << QByteArray() << false;
    QTest::newRow("complete file") << good << true;
    QTest::newRow("truncated file") << good.left(good.size() / 2) << false;
    QTest::newRow("not a WAV file") << QByteArray("<html>error</html>") << false;
}

void TestSpeechAudio::cacheFileReuse()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, reused);

    const QString path = ZorSpeechAudioUtils::CacheFilePath(QStringLiteral("segment"), QStringLiteral("en"));
    QVERIFY(!path.isEmpty());
    if (!existing.isEmpty())
        QVERIFY(writeAll(path, existing));
    QCOMPARE(ZorSpeechAudioUtils::IsUsableCacheFile(path), reused);

    // A fresh, streamed download: stored repaired, or the usable file kept.
    const QByteArray download = riff(chunk("fmt ", pcmFormat(16000)) + chunk("data", "fresh!", 0x7FFFFFFF), 0x7FFFFFFF);
    QVERIFY(ZorSpeechAudioUtils::WriteCacheFile(path, download));
    QByteArray repaired = download;
    ZorWavUtils::FixStreamingHeader(repaired);
    QCOMPARE(readAll(path), reused ? existing : repaired);
    QVERIFY(ZorSpeechAudioUtils::IsUsableCacheFile(path));
    QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

QTEST_GUILESS_MAIN(TestSpeechAudio)
#include "test_speech_audio.moc"
