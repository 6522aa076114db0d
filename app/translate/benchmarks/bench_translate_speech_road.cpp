// A translation spoken as a user hears it: the translation window's Speak
// button clicked on a three-chunk text, the stand-in speech service on
// 127.0.0.1 (in a thread of its own) taking 400 ms to synthesise each chunk
// and answering with a tone, and the session's null sink recorded through
// parec. Measured: the click to the first sound with an
// empty cache and from the cache, the silence between chunks, and paplay
// of the same file for reference. Needs the test session's sound server.

#include "bench_translate_roads.h"

#include "zorfakejwtprovider.h"
#include "zortesthttpserver.h"
#include "zortesttone.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"

#include <zorbelicon.h>
#include <zorfileutils.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zornetwork.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kWindow = 88;           // 2 ms of the recording
constexpr int kLoud = 800;            // a window above this is sound
constexpr double kChunkSeconds = 0.8; // each chunk's tone
constexpr int kChunks = 3;
constexpr int kSynthesisMs = 400;     // the stand-in's time per chunk

// Three sentences of about 450 characters: one chunk each.
QString spokenText()
{
    QStringList sentences;
    for (int i = 0; i < kChunks; ++i) {
        QString sentence = QStringLiteral("Sentence %1 of the spoken text").arg(i + 1);
        while (sentence.size() < 440)
            sentence += QStringLiteral(", with more words that keep it going");
        sentences << sentence + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

// The null sink's monitor, read as it comes: raw 16-bit mono at 44.1 kHz.
// Unlike the tests' recorder it asks parec for 5 ms blocks and reads the
// pipe on demand, so that the click's place in the recording is exact to a
// few milliseconds.
class Recorder
{
public:
    ~Recorder()
    {
        m_parec.kill();
        m_parec.waitForFinished(3000);
    }
    bool start()
    {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--device=test_null.monitor"), QStringLiteral("--raw"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                       QStringLiteral("--latency-msec=5")});
        if (!m_parec.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (m_pcm.size() < kRate && waited.elapsed() < 5000)
            drain(50);
        return m_pcm.size() >= kRate;
    }
    // Everything the pipe holds now; the recording's sample index of "now".
    qint64 drain(int waitMs = 0)
    {
        while (m_parec.waitForReadyRead(waitMs)) {
            m_pcm += m_parec.readAllStandardOutput();
            waitMs = 0;
        }
        m_pcm += m_parec.readAllStandardOutput();
        return m_pcm.size() / 2;
    }
    bool loud(qint64 window) const
    {
        const qint64 first = window * kWindow, last = std::min<qint64>(first + kWindow, m_pcm.size() / 2);
        for (qint64 i = first; i < last; ++i) {
            if (std::abs(int(qFromLittleEndian<qint16>(m_pcm.constData() + 2 * i))) > kLoud)
                return true;
        }
        return false;
    }
    qint64 windows() const { return m_pcm.size() / 2 / kWindow; }

private:
    QProcess m_parec;
    QByteArray m_pcm;
};

struct Heard
{
    double firstSoundMs = -1;
    std::vector<double> gapsMs;
};

// Records from the sample "from" until sound has started and then been
// silent for three and a half seconds (or 30 s have passed), keeping the
// events turning; then reads the onset and the silences between sounds.
Heard listen(Recorder &recorder, qint64 from)
{
    QElapsedTimer waited;
    waited.start();
    const qint64 firstWindow = from / kWindow;
    qint64 onset = -1, lastLoud = -1, scanned = firstWindow;
    Heard heard;
    while (waited.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        recorder.drain(1);
        for (; scanned < recorder.windows(); ++scanned) {
            if (!recorder.loud(scanned))
                continue;
            if (onset < 0)
                onset = scanned;
            else if (scanned - lastLoud > 10) // over 20 ms of silence between sounds
                heard.gapsMs.push_back((scanned - lastLoud - 1) * kWindow * 1000.0 / kRate);
            lastLoud = scanned;
        }
        if (onset >= 0 && (recorder.windows() - lastLoud) * kWindow > 3.5 * kRate)
            break;
    }
    if (onset >= 0)
        heard.firstSoundMs = (onset - firstWindow) * kWindow * 1000.0 / kRate;
    return heard;
}

QString gapsText(const std::vector<double> &gaps)
{
    QStringList parts;
    for (double gap : gaps)
        parts << QString::number(gap, 'f', 0);
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

} // namespace

int speechRun(int rounds)
{
    if (QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("info")}) != 0) {
        std::printf("speech road: no sound server (run inside scripts/test-session.sh)\n");
        return 2;
    }
    QStandardPaths::setTestModeEnabled(true);
    removeTreeWithoutFollowingLinks(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    LocalStorage.init(QDir::temp().filePath(QStringLiteral("bench_translate_view_local.ini")));
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    ZorbelIcon::Init();

    const QString text = spokenText();
    int synthesised = 0;
    // The service answers from its own thread, so that its synthesis time
    // does not hold up the window.
    QThread serviceThread;
    serviceThread.start();
    auto *serviceContext = new QObject;
    serviceContext->moveToThread(&serviceThread);
    ZorTestHttpServer *service = nullptr;
    QMetaObject::invokeMethod(
        serviceContext, [&] { service = new ZorTestHttpServer; service->listen(); }, Qt::BlockingQueuedConnection);
    const auto stopService = [&] {
        QMetaObject::invokeMethod(
            serviceContext, [&] { delete service; delete serviceContext; }, Qt::BlockingQueuedConnection);
        serviceThread.quit();
        serviceThread.wait();
    };
    ZorTestHttpServer &server = *service;
    if (server.port() == 0) {
        stopService();
        return 2;
    }
    server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/ai/translate/text")
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"translatedText", text}, {"srcLang", "de-de"}, {"dstLang", "en-us"}})
                    .toJson());
        if (request.path() == "/api2/ai/tts/synthesize") {
            QThread::msleep(kSynthesisMs);
            const QString url = server.url(QStringLiteral("/audio/%1.wav").arg(synthesised++ % kChunks));
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", url}}}}).toJson());
        }
        const int chunk = request.path().mid(7, 1).toInt();
        ZorTestHttpResponse audio;
        audio.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/wav")));
        audio.body = ZorTestTone::toneWav(440 + 220 * chunk, kChunkSeconds, 24000, 1, 0.4);
        return audio;
    });
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new ZorFakeJwtProvider(parent); });
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TranslateTextAI"),
                                             {server.url(QStringLiteral("/api2/ai/translate/text")), true, {}, {}});
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TTSSynthesize"),
                                             {server.url(QStringLiteral("/api2/ai/tts/synthesize")), true, {}, {}});

    Recorder recorder;
    if (!recorder.start()) {
        std::printf("speech road: parec recorded nothing from test_null.monitor\n");
        stopService();
        return 2;
    }

    // The reference: the sound server itself, the first chunk's file through paplay.
    QTemporaryDir folder;
    const QString reference = folder.filePath(QStringLiteral("reference.wav"));
    ZorTestTone::writeToneWav(reference, 440, kChunkSeconds, 24000, 1, 0.4);
    QProcess paplay;
    const qint64 paplayFrom = recorder.drain();
    ZorTestTone::startPlaying(paplay, reference);
    const Heard plain = listen(recorder, paplayFrom);
    paplay.waitForFinished(5000);
    std::printf("speech road: paplay of one chunk: first sound %.0f ms\n", plain.firstSoundMs);

    ZorTranslateDialog::TextParams params;
    params.text = QStringLiteral("Gesprochener Text");
    params.targetLanguage = QStringLiteral("en-us");
    QPointer<ZorTranslateDialog> dialog = new ZorTranslateDialog(params);
    dialog->show();
    auto *speak = dialog->findChild<ZorIconButton *>(QStringLiteral("translatedTTSButton"));
    QElapsedTimer waited;
    waited.start();
    while (speak && !speak->isEnabled() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!speak || !speak->isEnabled()) {
        std::printf("speech road: the translation never came\n");
        delete dialog;
        stopService();
        return 2;
    }

    std::vector<double> cachedFirst, gaps;
    bool allHeard = true;
    for (int round = 0; round <= rounds; ++round) {
        const qint64 from = recorder.drain();
        speak->click();
        const Heard heard = listen(recorder, from);
        allHeard = allHeard && heard.firstSoundMs >= 0 && int(heard.gapsMs.size()) == kChunks - 1;
        std::printf("speech road, %s: first sound %.0f ms, gaps between chunks %s ms\n",
                    round == 0 ? "empty cache (400 ms a chunk at the service)" : "from the cache", heard.firstSoundMs,
                    qPrintable(gapsText(heard.gapsMs)));
        std::fflush(stdout);
        if (round > 0 && heard.firstSoundMs >= 0)
            cachedFirst.push_back(heard.firstSoundMs);
        gaps.insert(gaps.end(), heard.gapsMs.begin(), heard.gapsMs.end());
    }
    delete dialog;
    stopService();
    std::sort(cachedFirst.begin(), cachedFirst.end());
    const double firstMedian = cachedFirst.empty() ? -1 : cachedFirst[cachedFirst.size() / 2];
    const double worstGap = gaps.empty() ? -1 : *std::max_element(gaps.begin(), gaps.end());
    const bool met = allHeard && firstMedian >= 0 && firstMedian <= 300 && worstGap <= 150;
    std::printf("speech road: first sound from the cache, median of %d: %.0f ms (target <= 300); longest gap "
                "between chunks %.0f ms (target <= 150): %s\n",
                rounds, firstMedian, worstGap, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
