// Speaking and saving a text: segments synthesised and downloaded from a
// local server, cached, played one after another through a fake player;
// the first plays while the next ones are still being fetched.

#include "zortranslatespeech.h"

#include "translatetestsupport.h"
#include "zorchmodrefusal.h"
#include "zorspeechaudioutils.h"
#include "zorwavutils.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QtTest>

namespace {

class FakePlayer : public ZorSpeechPlayer
{
public:
    void play(const QString &path) override { played << path; }
    void stop() override { ++stops; }
    void end(Ending ending = Ending::Finished) { emit sigEnded(ending); }

    QStringList played;
    int stops = 0;
};

// A streamed WAV answer: placeholder sizes, 16-bit mono samples.
QByteArray streamedWav(char fill)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(1, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 2);
    qToLittleEndian<quint32>(16000, fmt.data() + 4);
    qToLittleEndian<quint32>(32000, fmt.data() + 8);
    qToLittleEndian<quint16>(2, fmt.data() + 12);
    qToLittleEndian<quint16>(16, fmt.data() + 14);
    const QByteArray huge("\xFF\xFF\xFF\x7F", 4);
    return "RIFF" + huge + "WAVE" + "fmt " + QByteArray("\x10\0\0\0", 4) + fmt + "data" + huge + QByteArray(64, fill);
}

} // namespace

class TestTranslateSpeech : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void serviceMissing();
    void speakTwoSegments();
    void firstSegmentPlaysWhileNextIsFetched();
    void segmentFailureWhilePlaying();
    void cachedReplay();
    void cachedReplayWhereModesAreNotHeld_data();
    void cachedReplayWhereModesAreNotHeld();
    void deletedFileResynthesised();
    void sameSideStopsOtherSwitches();
    void unplayableFileSkipped();
    void saveWav();
    void ownerGone();
    void badReplies_data();
    void badReplies();
    void audioAddressOfAnOutsideService_data();
    void audioAddressOfAnOutsideService();

private:
    int count(const QByteArray &path) const;
    QString longText() const;

    ZorTestHttpServer m_server;
    QByteArray m_synthesisReply; // empty: the default answer with a fresh audio address
    int m_heldSynthesis = 0;     // the n-th synthesis request (from 1) never answered; 0: none
    int m_failedSynthesis = 0;   // the n-th synthesis request answered with an error; 0: none
    int m_synthesisCount = 0;
    QString m_serviceBase;
    int m_audioServed = 0;
    FakePlayer *m_player = nullptr;
    TranslateSpeech *m_speech = nullptr;
};

void TestTranslateSpeech::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.listen());
    m_serviceBase = m_server.url();
    m_server.setHandler([this](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/ai/tts/synthesize") {
            ++m_synthesisCount;
            if (m_synthesisCount == m_heldSynthesis) {
                ZorTestHttpResponse held;
                held.hang = true;
                return held;
            }
            if (m_synthesisCount == m_failedSynthesis)
                return ZorTestHttpResponse::json(R"({"error": "quota"})");
            if (!m_synthesisReply.isEmpty())
                return ZorTestHttpResponse::json(m_synthesisReply);
            const QString url = m_server.url(QStringLiteral("/audio/%1.wav").arg(m_server.requests().size()));
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", url}}}}).toJson());
        }
        ZorTestHttpResponse audio;
        audio.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("audio/wav")));
        audio.body = streamedWav(char('a' + m_audioServed++ % 26));
        return audio;
    });
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new TestTokenProvider(parent); });
}

void TestTranslateSpeech::init()
{
    m_server.clearRequests();
    m_synthesisReply.clear();
    m_heldSynthesis = m_failedSynthesis = m_synthesisCount = 0;
    m_player = new FakePlayer;
    m_speech = new TranslateSpeech(m_player);
}

void TestTranslateSpeech::cleanup()
{
    delete m_speech;
    // No cache folder gives no path, whose folder would be the working one.
    const QString cached = ZorSpeechAudioUtils::CacheFilePath("x", "y");
    if (!cached.isEmpty())
        QDir(QFileInfo(cached).path()).removeRecursively();
}

int TestTranslateSpeech::count(const QByteArray &prefix) const
{
    int n = 0;
    for (const ZorTestHttpRequest &request : m_server.requests())
        n += request.path().startsWith(prefix) ? 1 : 0;
    return n;
}

// Weight 700: two segments, cut after the full stop.
QString TestTranslateSpeech::longText() const
{
    return QString(560, QLatin1Char('a')) + QStringLiteral(". ") + QString(138, QLatin1Char('b'));
}

void TestTranslateSpeech::serviceMissing()
{
    QSignalSpy errors(m_speech, &TranslateSpeech::sigError);
    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Hello"), QStringLiteral("en-us"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Speech service is not available"));
    m_speech->save(TranslateSpeech::SourceSide, QStringLiteral("Hello"), QStringLiteral("en-us"),
                   QDir::temp().filePath(QStringLiteral("never.wav")));
    QCOMPARE(errors.count(), 2);
    QCOMPARE(m_speech->side(), TranslateSpeech::NoSide);
    // Through a variable, so a test can move the service.
    ZorNetwork::instance()->registerVariableCallback(
        QStringLiteral("SPEECH_SERVICE"), [this](const QString &) { return m_serviceBase; },
        ZorNetwork::VariableKind::BaseAddress);
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TTSSynthesize"),
                                             {QStringLiteral("{SPEECH_SERVICE}/api2/ai/tts/synthesize"), true, {}, {}});
}

void TestTranslateSpeech::speakTwoSegments()
{
    QObject owner;
    StringListPair ownerSource;
    StringListPair ownerTranslated{QStringLiteral("kept"), {}};
    m_speech->setOwnerCaches(&owner, &ownerSource, &ownerTranslated);
    m_speech->speak(TranslateSpeech::SourceSide, longText(), QStringLiteral("en-us"));
    QVERIFY(m_speech->isLoading());
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(count("/audio/"), 2, 15000);
    QCOMPARE(count("/api2/ai/tts/synthesize"), 2);
    const QJsonObject body = QJsonDocument::fromJson(m_server.requests().first().body).object();
    QCOMPARE(body, (QJsonObject{{"text", QString(560, 'a') + "."}, {"language", "en-us"}, {"voice", "Cherry"}}));
    QCOMPARE(m_server.requests().first().header("authorization"), QByteArray("Bearer test-token"));
    QVERIFY(m_speech->isPlaying());
    m_player->end();
    ZOR_TRY_COMPARE(m_player->played.size(), 2);
    m_player->end();
    ZOR_TRY_VERIFY(!m_speech->isPlaying());
    QCOMPARE(m_speech->side(), TranslateSpeech::NoSide);
    // Files are stored repaired and named by the cache.
    QCOMPARE(m_player->played.first(), ZorSpeechAudioUtils::CacheFilePath(QString(560, 'a') + ".", "en-us"));
    QVERIFY(ZorSpeechAudioUtils::IsUsableCacheFile(m_player->played.last()));
    QCOMPARE(ownerSource.text, longText());
    QCOMPARE(ownerSource.files, m_player->played);
    QCOMPARE(ownerTranslated.text, QStringLiteral("kept"));
}

// The first segment's audio goes to the player while the second is still
// with the service; when the first ends before the second is there, the
// reading waits for it.
void TestTranslateSpeech::firstSegmentPlaysWhileNextIsFetched()
{
    m_heldSynthesis = 2;
    m_speech->speak(TranslateSpeech::SourceSide, longText(), QStringLiteral("en-us"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    QCOMPARE(m_player->played.first(), ZorSpeechAudioUtils::CacheFilePath(QString(560, 'a') + ".", "en-us"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(count("/api2/ai/tts/synthesize"), 2, 15000);
    QCOMPARE(count("/audio/"), 1);
    QVERIFY(m_speech->isPlaying());
    QVERIFY(!m_speech->isLoading());

    m_player->end();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(m_speech->isLoading(), 15000);
    QVERIFY(m_speech->isPlaying());
    QCOMPARE(m_player->played.size(), 1);
    m_speech->stop();
    QVERIFY(!m_speech->isLoading());
    QVERIFY(!m_speech->isPlaying());
}

// A later segment the service refuses ends the reading that has begun.
void TestTranslateSpeech::segmentFailureWhilePlaying()
{
    m_failedSynthesis = 2;
    QSignalSpy errors(m_speech, &TranslateSpeech::sigError);
    m_speech->speak(TranslateSpeech::SourceSide, longText(), QStringLiteral("pt-pt"));
    QVERIFY(errors.wait(zorTestCeiling(15000)));
    QCOMPARE(errors.first().first().toString(), QStringLiteral("quota"));
    QCOMPARE(m_player->played.size(), 1);
    QCOMPARE(m_player->stops, 1);
    QVERIFY(!m_speech->isPlaying());
    QVERIFY(!m_speech->isLoading());
    QCOMPARE(m_speech->side(), TranslateSpeech::NoSide);
    // The end of the stopped file changes nothing.
    m_player->end();
    // A pause past the gap before a next part: none is played.
    zorTestPause(TranslateSpeech::kGapMs * 2);
    QCOMPARE(m_player->played.size(), 1);
}

void TestTranslateSpeech::cachedReplay()
{
    m_speech->speak(TranslateSpeech::TranslatedSide, longText(), QStringLiteral("de-de"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    m_player->end();
    ZOR_TRY_COMPARE(m_player->played.size(), 2);
    m_player->end();
    ZOR_TRY_VERIFY(!m_speech->isPlaying());
    m_server.clearRequests();

    m_speech->speak(TranslateSpeech::TranslatedSide, longText(), QStringLiteral("de-de"));
    QVERIFY(m_speech->isPlaying());
    QCOMPARE(m_player->played.size(), 3);
    QCOMPARE(m_server.requests().size(), 0);
}

void TestTranslateSpeech::cachedReplayWhereModesAreNotHeld_data()
{
    QTest::addColumn<QByteArray>("answer");
    for (const QByteArray &answer : ZorChmodRefusal::modelessAnswers())
        QTest::newRow(answer.constData()) << answer;
}

// On a file system without modes (a FAT home) the speech cache is made and
// kept all the same: the second reading fetches nothing.
void TestTranslateSpeech::cachedReplayWhereModesAreNotHeld()
{
    QFETCH(QByteArray, answer);
    if (!ZorChmodRefusal::shimLoaded())
        QSKIP("run by test_translate_speech_without_modes, with the syscall shim");
    const ZorChmodRefusal refusal(answer);
    cachedReplay();
}

void TestTranslateSpeech::deletedFileResynthesised()
{
    m_speech->speak(TranslateSpeech::SourceSide, longText(), QStringLiteral("fr-fr"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_speech->cache(TranslateSpeech::SourceSide).files.size(), 2, 15000);
    m_speech->stop();
    QVERIFY(QFile::remove(m_speech->cache(TranslateSpeech::SourceSide).files.last()));
    m_server.clearRequests();
    // The first segment is found by name and plays at once; only the
    // missing one is fetched, and it follows.
    m_speech->speak(TranslateSpeech::SourceSide, longText(), QStringLiteral("fr-fr"));
    QCOMPARE(m_player->played.size(), 2);
    QCOMPARE(m_player->played.at(1), m_player->played.at(0));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(count("/audio/"), 1, 15000);
    m_player->end();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 3, 15000);
    QCOMPARE(count("/api2/ai/tts/synthesize"), 1);
    QCOMPARE(m_speech->cache(TranslateSpeech::SourceSide).files.size(), 2);
}

void TestTranslateSpeech::sameSideStopsOtherSwitches()
{
    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Hello."), QStringLiteral("en-us"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Hello."), QStringLiteral("en-us"));
    QVERIFY(!m_speech->isPlaying());
    QCOMPARE(m_player->stops, 1);

    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Hello."), QStringLiteral("en-us"));
    QVERIFY(m_speech->isPlaying());
    m_speech->speak(TranslateSpeech::TranslatedSide, QStringLiteral("Hallo."), QStringLiteral("de-de"));
    QCOMPARE(m_speech->side(), TranslateSpeech::TranslatedSide);
    QVERIFY(m_speech->isLoading());
    // The end of the stopped file arrives late and changes nothing.
    m_player->end();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 3, 15000);
    QVERIFY(m_player->played.last() != m_player->played.first());
}

void TestTranslateSpeech::unplayableFileSkipped()
{
    m_speech->speak(TranslateSpeech::SourceSide, longText(), QStringLiteral("es-es"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    QSignalSpy states(m_speech, &TranslateSpeech::sigStateChanged);
    m_player->end(ZorSpeechPlayer::Ending::Unplayable);
    ZOR_TRY_COMPARE(m_player->played.size(), 2);
    m_player->end(ZorSpeechPlayer::Ending::Unplayable);
    ZOR_TRY_VERIFY(!m_speech->isPlaying());
    QCOMPARE(m_player->played.size(), 2);
}

void TestTranslateSpeech::saveWav()
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("speech.wav"));
    QSignalSpy saved(m_speech, &TranslateSpeech::sigSaved);
    m_speech->save(TranslateSpeech::SourceSide, longText(), QStringLiteral("it-it"), target);
    QVERIFY(saved.wait(zorTestCeiling(15000)));
    QCOMPARE(saved.first().first().toString(), target);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    ZorWavUtils::Internal::WavData wav;
    QVERIFY(ZorWavUtils::Parse(file.readAll(), &wav));
    QCOMPARE(wav.data.size(), 2 * 64);
    QVERIFY(m_player->played.isEmpty());
    // A second save reuses the segments.
    m_server.clearRequests();
    m_speech->save(TranslateSpeech::SourceSide, longText(), QStringLiteral("it-it"), folder.filePath("again.wav"));
    QCOMPARE(saved.count(), 2);
    QVERIFY(m_server.requests().isEmpty());
}

void TestTranslateSpeech::ownerGone()
{
    auto *owner = new QObject;
    StringListPair ownerSource{QStringLiteral("before"), {}};
    m_speech->setOwnerCaches(owner, &ownerSource, nullptr);
    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Bye."), QStringLiteral("en-us"));
    delete owner;
    ZOR_TRY_COMPARE_WITH_TIMEOUT(m_player->played.size(), 1, 15000);
    QCOMPARE(ownerSource.text, QStringLiteral("before"));
    QCOMPARE(m_speech->cache(TranslateSpeech::SourceSide).text, QStringLiteral("Bye."));
}

void TestTranslateSpeech::badReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");

    QTest::newRow("data is an array") << QByteArray(R"({"data": []})") << "Invalid response format";
    QTest::newRow("not an object") << QByteArray(R"([1])") << "Invalid response format";
    QTest::newRow("no audioUrl") << QByteArray(R"({"data": {}})") << "Audio URL is empty";
    QTest::newRow("empty audioUrl") << QByteArray(R"({"data": {"audioUrl": ""}})") << "Audio URL is empty";
    QTest::newRow("endpoint name") << QByteArray(R"({"data": {"audioUrl": "TTSSynthesize"}})") << "Audio URL is empty";
    QTest::newRow("file address") << QByteArray(R"({"data": {"audioUrl": "file:///etc/passwd"}})")
                                  << "Audio URL is empty";
    QTest::newRow("service error") << QByteArray(R"({"error": "quota"})") << "quota";
}

void TestTranslateSpeech::badReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    m_synthesisReply = reply;
    QSignalSpy errors(m_speech, &TranslateSpeech::sigError);
    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Hello."), QStringLiteral("en-us"));
    QVERIFY(errors.wait(zorTestCeiling(15000)));
    QCOMPARE(errors.first().first().toString(), error);
    QCOMPARE(m_server.requests().size(), 1);
    QVERIFY(!m_speech->isLoading());
    QCOMPARE(m_speech->side(), TranslateSpeech::NoSide);
}

// The service moves off this machine while it answers: the audio address it
// names on this machine is then refused, never fetched.
void TestTranslateSpeech::audioAddressOfAnOutsideService_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain http on this machine") << QStringLiteral("http") << QStringLiteral("127.0.0.1");
    QTest::newRow("https on this machine") << QStringLiteral("https") << QStringLiteral("localhost");
}

void TestTranslateSpeech::audioAddressOfAnOutsideService()
{
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    const QString audio = QStringLiteral("%1://%2:%3/audio/outside.wav").arg(scheme, host).arg(m_server.port());
    m_synthesisReply = QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", audio}}}}).toJson();
    connect(&m_server, &ZorTestHttpServer::requestReceived, this,
            [this] { m_serviceBase = QStringLiteral("https://tts.example.com"); });
    QSignalSpy errors(m_speech, &TranslateSpeech::sigError);
    m_speech->speak(TranslateSpeech::SourceSide, QStringLiteral("Hello."), QStringLiteral("en-us"));
    const bool failed = errors.wait(zorTestCeiling(15000));
    disconnect(&m_server, &ZorTestHttpServer::requestReceived, this, nullptr);
    m_serviceBase = m_server.url();
    QVERIFY(failed);
    QVERIFY2(errors.first().first().toString().contains(QStringLiteral("refused")),
             qPrintable(errors.first().first().toString()));
    QCOMPARE(count("/audio"), 0);
    QVERIFY(m_player->played.isEmpty());
}

QTEST_MAIN(TestTranslateSpeech)
#include "test_translate_speech.moc"
