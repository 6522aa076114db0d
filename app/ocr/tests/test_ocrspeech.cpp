// Speaking recognised text: chunks sent to the speech service on a local
// stub, their audio downloaded into the cache and reused, played through a
// fake player, saved as one file; every failure reported once. The text
// recognition window's speech menu follows the pointer and saves the file
// type the user chose.

#include "ocrconfirmeddialog.h"
#include "zorfakejwtprovider.h"
#include "ocrspeechjob.h"
#include "zordialoganswer.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorflatbutton.h>
#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>
#include <zorspeechaudioutils.h>
#include <zorspeechplayer.h>

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

using FakeJwtProvider = ZorFakeJwtProvider;

// Plays nothing; the test ends each file or fails it.
class FakePlayer : public ZorSpeechPlayer
{
public:
    using ZorSpeechPlayer::ZorSpeechPlayer;
    void play(const QString &file) override { played.append(file); }
    void stop() override { ++stops; }
    void end() { emit sigEnded(Ending::Finished); }
    void breakDown() { emit sigEnded(Ending::Unplayable); }
    QStringList played;
    int stops = 0;
};

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A 16-bit mono PCM file of the given number of samples.
QByteArray wavFile(int samples)
{
    QByteArray fmt(16, '\0');
    qToLittleEndian<quint16>(1, fmt.data());
    qToLittleEndian<quint16>(1, fmt.data() + 2);
    qToLittleEndian<quint32>(8000, fmt.data() + 4);
    qToLittleEndian<quint32>(16000, fmt.data() + 8);
    qToLittleEndian<quint16>(2, fmt.data() + 12);
    qToLittleEndian<quint16>(16, fmt.data() + 14);
    const QByteArray data(samples * 2, '\x10');
    const QByteArray chunks = "fmt " + le32(16) + fmt + "data" + le32(quint32(data.size())) + data;
    return "RIFF" + le32(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

QString letters(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text.append(QChar('a' + i % 26));
    return text;
}

} // namespace

class TestOcrSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void chunksAreRequestedOnceThenCached();
    void firstChunkPlaysWhileNextIsFetched();
    void failures_data();
    void failures();
    void unplayableFileEndsTheJob();
    void downloadJoinsTheChunks();
    void speechMenuFollowsThePointer();
    void speechMenuStaysClosed_data();
    void speechMenuStaysClosed();
    void savedFileTakesTheChosenType_data();
    void savedFileTakesTheChosenType();
    void signedOutSpeechIsToldInTheUsersWords();
    void speechLanguage_data();
    void speechLanguage();

private:
    int posts() const { return count("POST"); }
    int gets() const { return count("GET"); }
    int count(const QByteArray &method) const
    {
        int n = 0;
        for (const ZorTestHttpRequest &request : m_server.requests())
            n += request.method == method ? 1 : 0;
        return n;
    }

    ZorTestHttpServer m_server;
    ZorTestHttpServer::Handler m_normal;
};

void TestOcrSpeech::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.listen());
    ZorNetwork::instance()->registerFetchJWTInterface(
        [](QObject *parent) { return new FakeJwtProvider(parent); });
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TTSSynthesize"),
                                             {m_server.url(QStringLiteral("/api2/ai/tts/synthesize")), true, {}, {}});
    m_normal = [this](const ZorTestHttpRequest &request) {
        if (request.method == "POST") {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const int n = m_server.requests().size();
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", m_server.url(QStringLiteral("/audio/%1.wav").arg(n))}}}})
                    .toJson());
        }
        ZorTestHttpResponse response;
        response.body = wavFile(400);
        return response;
    };
}

void TestOcrSpeech::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    m_server.clearRequests();
    m_server.setHandler(m_normal);
}

void TestOcrSpeech::chunksAreRequestedOnceThenCached()
{
    FakePlayer player;
    OcrSpeechJob job(&player);
    QVERIFY(OcrSpeechJob::serviceAvailable());
    const QString text = letters(700); // two chunks: 600 and 100
    job.speak(text, QStringLiteral("en-us"));
    QCOMPARE(job.state(), OcrSpeechJob::State::Requesting);
    ZOR_TRY_COMPARE(job.state(), OcrSpeechJob::State::Playing);
    ZOR_TRY_COMPARE(gets(), 2);
    QCOMPARE(posts(), 2);
    const QJsonObject first = QJsonDocument::fromJson(m_server.requests().first().body).object();
    QCOMPARE(first.value("text").toString(), text.left(600));
    QCOMPARE(first.value("language").toString(), QStringLiteral("en-us"));
    QCOMPARE(first.value("voice").toString(), QStringLiteral("Cherry"));
    QCOMPARE(m_server.requests().first().header("authorization"), QByteArray("Bearer test-token"));
    // The audio is fetched anonymously: no token goes to its address.
    QVERIFY(m_server.requests().at(1).header("authorization").isEmpty());
    QCOMPARE(player.played.size(), 1);
    player.end();
    ZOR_TRY_COMPARE(player.played.size(), 2);
    player.end();
    ZOR_TRY_COMPARE(job.state(), OcrSpeechJob::State::Idle);
    const QStringList files = player.played;
    QCOMPARE(files.first(), ZorSpeechAudioUtils::CacheFilePath(text.left(600), QStringLiteral("en-us")));

    // Again: nothing is requested.
    m_server.clearRequests();
    player.played.clear();
    job.speak(text, QStringLiteral("en-us"));
    QCOMPARE(job.state(), OcrSpeechJob::State::Playing);
    QCOMPARE(player.played, QStringList{files.first()});
    job.stop();
    QCOMPARE(m_server.requests().size(), 0);

    // One cache file gone: only that chunk is requested.
    QVERIFY(QFile::remove(files.last()));
    job.speak(text, QStringLiteral("en-us"));
    QCOMPARE(job.state(), OcrSpeechJob::State::Playing);
    ZOR_TRY_COMPARE(gets(), 1);
    QCOMPARE(posts(), 1);
    QCOMPARE(QJsonDocument::fromJson(m_server.requests().first().body).object().value("text").toString(),
             text.mid(600));
}

// The first chunk's audio goes to the player while the second is still with
// the service; a first chunk that ends before the second is there waits.
void TestOcrSpeech::firstChunkPlaysWhileNextIsFetched()
{
    m_server.setHandler([this](const ZorTestHttpRequest &request) {
        if (request.method == "POST" && posts() == 2) {
            ZorTestHttpResponse held;
            held.hang = true;
            return held;
        }
        return m_normal(request);
    });
    FakePlayer player;
    OcrSpeechJob job(&player);
    job.speak(letters(700), QStringLiteral("en-us"));
    ZOR_TRY_COMPARE(player.played.size(), 1);
    QCOMPARE(job.state(), OcrSpeechJob::State::Playing);
    ZOR_TRY_COMPARE(posts(), 2);
    QCOMPARE(gets(), 1);
    player.end();
    // A pause: the held part is not played before it arrives.
    zorTestPause(300);
    QCOMPARE(player.played.size(), 1);
    QCOMPARE(job.state(), OcrSpeechJob::State::Playing);
    job.stop();
    QCOMPARE(job.state(), OcrSpeechJob::State::Idle);
}

void TestOcrSpeech::failures_data()
{
    QTest::addColumn<QByteArray>("speechReply");
    QTest::addColumn<int>("speechStatus");
    QTest::addColumn<int>("audioBytes"); // -1: a WAV file
    QTest::addColumn<QString>("expected");  // empty: any client error text
    QTest::addColumn<int>("gets");

    QTest::newRow("reply not an object") << QByteArray("[1, 2]") << 200 << -1 << "Invalid response format" << 0;
    QTest::newRow("no audio address") << QByteArray(R"({"data":{}})") << 200 << -1 << "Audio URL is empty" << 0;
    QTest::newRow("local file address") << QByteArray(R"({"data":{"audioUrl":"file:///etc/passwd"}})") << 200 << -1
                                        << "Invalid audio URL" << 0;
    QTest::newRow("other scheme") << QByteArray(R"({"data":{"audioUrl":"ftp://127.0.0.1/a.wav"}})") << 200 << -1
                                  << "Invalid audio URL" << 0;
    QTest::newRow("service error") << QByteArray(R"({"error":"busy"})") << 500 << -1 << "" << 0;
    QTest::newRow("empty audio") << QByteArray() << 200 << 0 << "Downloaded audio is empty" << 1;
    QTest::newRow("audio beyond 32 MiB") << QByteArray() << 200 << 33 * 1024 * 1024 << "" << 1;
}

void TestOcrSpeech::failures()
{
    QFETCH(QByteArray, speechReply);
    QFETCH(int, speechStatus);
    QFETCH(int, audioBytes);
    QFETCH(QString, expected);
    QFETCH(int, gets);
    m_server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.method == "POST") {
            const QByteArray body = speechReply.isEmpty()
                                        ? QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", m_server.url("/a.wav")}}}})
                                              .toJson()
                                        : speechReply;
            return ZorTestHttpResponse::json(body, speechStatus);
        }
        ZorTestHttpResponse response;
        response.body = audioBytes < 0 ? wavFile(10) : QByteArray(audioBytes, 'x');
        return response;
    });
    FakePlayer player;
    OcrSpeechJob job(&player);
    QSignalSpy errors(&job, &OcrSpeechJob::sigError);
    job.speak(QStringLiteral("Hello."), QStringLiteral("en-us"));
    ZOR_TRY_COMPARE(errors.count(), 1);
    const QString message = errors.first().first().toString();
    if (expected.isEmpty())
        QVERIFY(!message.isEmpty());
    else
        QCOMPARE(message, expected);
    QCOMPARE(job.state(), OcrSpeechJob::State::Idle);
    QCOMPARE(this->gets(), gets);
    QVERIFY(player.played.isEmpty());
    // A pause: no second error follows.
    zorTestPause(50);
    QCOMPARE(errors.count(), 1);
}

void TestOcrSpeech::unplayableFileEndsTheJob()
{
    FakePlayer player;
    OcrSpeechJob job(&player);
    QSignalSpy errors(&job, &OcrSpeechJob::sigError);
    job.speak(QStringLiteral("Speak this."), QStringLiteral("en-us"));
    ZOR_TRY_COMPARE(job.state(), OcrSpeechJob::State::Playing);
    player.breakDown();
    QCOMPARE(job.state(), OcrSpeechJob::State::Idle);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("The audio cannot be played"));
}

void TestOcrSpeech::downloadJoinsTheChunks()
{
    FakePlayer player;
    OcrSpeechJob job(&player);
    QSignalSpy saved(&job, &OcrSpeechJob::sigSaved);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("speech.wav"));
    job.download(letters(700), QStringLiteral("en-us"), target);
    ZOR_TRY_COMPARE(saved.count(), 1);
    QCOMPARE(job.state(), OcrSpeechJob::State::Idle);
    QVERIFY(player.played.isEmpty());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Two chunks of 400 samples: one header, the data of both.
    QCOMPARE(file.size(), qint64(wavFile(800).size()));
}

namespace {

ZorFlatButton *speakButton(OcrConfirmedDialog &dialog)
{
    return dialog.findChild<ZorFlatButton *>(QStringLiteral("btnSpeakText"));
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

void sendEvent(QObject *target, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(target, &event);
}

} // namespace

// The menu opens over the Speak button, stays while the pointer moves onto
// it, and goes once the pointer has left both.
void TestOcrSpeech::speechMenuFollowsThePointer()
{
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Read this line.");
    OcrConfirmedDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    ZorFlatButton *speak = speakButton(dialog);
    QVERIFY(speak && speak->isEnabled());
    QMenu *menu = dialog.ttsMenu();
    QVERIFY(menu);

    QCursor::setPos(centreOf(speak));
    sendEvent(speak, QEvent::Enter);
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), speak->mapToGlobal(QPoint(0, speak->height())));
    // A pause past the menu's 120 ms hover checks: it stays while hovered.
    zorTestPause(300);
    QVERIFY(menu->isVisible());

    QCursor::setPos(menu->geometry().center());
    sendEvent(speak, QEvent::Leave);
    sendEvent(menu, QEvent::Enter);
    // A pause past the hover checks: the pointer on the menu keeps it.
    zorTestPause(300);
    QVERIFY(menu->isVisible());

    const QRect both = menu->geometry().united(QRect(speak->mapToGlobal(QPoint(0, 0)), speak->size()));
    QCursor::setPos(both.bottomRight() + QPoint(40, 40));
    sendEvent(menu, QEvent::Leave);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 1000);
}

void TestOcrSpeech::speechMenuStaysClosed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("requesting");
    QTest::newRow("no text, Speak disabled") << QString() << false;
    QTest::newRow("chunks being requested") << QStringLiteral("Read this line.") << true;
}

void TestOcrSpeech::speechMenuStaysClosed()
{
    QFETCH(QString, text);
    QFETCH(bool, requesting);
    m_server.setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.hang = true;
        return response;
    });
    OcrConfirmedDialogParam param;
    param.text = text;
    OcrConfirmedDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    ZorFlatButton *speak = speakButton(dialog);
    QVERIFY(speak);
    QCOMPARE(speak->isEnabled(), !text.isEmpty());
    if (requesting) {
        speak->click();
        QVERIFY(dialog.speechJob());
        QCOMPARE(dialog.speechJob()->state(), OcrSpeechJob::State::Requesting);
        QCOMPARE(speak->toolTip(), QStringLiteral("Loading"));
    }
    QCursor::setPos(centreOf(speak));
    sendEvent(speak, QEvent::Enter);
    QVERIFY(!dialog.ttsMenu()->isVisible());
    if (requesting) {
        speak->click();
        QCOMPARE(dialog.speechJob()->state(), OcrSpeechJob::State::Idle);
        QCOMPARE(speak->toolTip(), QStringLiteral("Speak"));
    }
}

void TestOcrSpeech::savedFileTakesTheChosenType_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("mp3");
    QTest::newRow("a .wav name under the MP3 filter") << "MP3 Audio (*.mp3)" << "speech.wav" << "speech.mp3" << true;
    QTest::newRow("a bare name under the WAV filter") << "WAV Audio (*.wav)" << "speech" << "speech.wav" << false;
}

void TestOcrSpeech::savedFileTakesTheChosenType()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, mp3);
    QTemporaryDir folder;
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Save this line.");
    OcrConfirmedDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    QString caption;
    zorAnswerNextDialog([&](QDialog *shown) {
        auto *files = qobject_cast<QFileDialog *>(shown);
        QVERIFY(files);
        caption = files->windowTitle();
        files->selectNameFilter(filter);
        files->selectFile(folder.filePath(typed));
        shown->accept();
    });
    dialog.ttsMenu()->actions().first()->trigger();
    QCOMPARE(caption, QStringLiteral("Save Speech Audio"));
    QFile file(folder.filePath(saved));
    ZOR_TRY_VERIFY(file.exists());
    ZOR_TRY_VERIFY(dialog.speechJob()->state() == OcrSpeechJob::State::Idle);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4);
    // An MP3 file opens with its tag or a frame's sync bits.
    const bool mp3Head = head.startsWith("ID3") || (head.size() > 1 && quint8(head[0]) == 0xff && (quint8(head[1]) & 0xe0) == 0xe0);
    QCOMPARE(mp3Head, mp3);
    QCOMPARE(head.startsWith("RIFF"), !mp3);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{saved});
}

// Without an account the Speak button says what makes speech and that the
// text is still there to copy: no token, no error prefix.
void TestOcrSpeech::signedOutSpeechIsToldInTheUsersWords()
{
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new ZorSignedOutJwtProvider(parent); });
    auto restore = qScopeGuard([] {
        ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    });
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Read this line.");
    OcrConfirmedDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    QStringList shown;
    zorAnswerNextDialog([&](QDialog *box) {
        shown << box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>())
            shown << label->text();
        box->reject();
    }, 15000);
    speakButton(dialog)->click();
    ZOR_TRY_VERIFY(!shown.isEmpty());
    const QString said = shown.join(QLatin1Char('|'));
    QVERIFY2(said.contains(QLatin1String("Speak|")), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("still here to copy")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("JWT")) && !said.contains(QLatin1String("Error")), qPrintable(said));
    QCOMPARE(m_server.requests().size(), 0);
}

void TestOcrSpeech::speechLanguage_data()
{
    QTest::addColumn<QString>("recognition");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("the recognition language") << "ja" << "en-us" << "ja";
    QTest::newRow("Follow Software speaks the program's language") << "follow_software" << "en-us" << "en-us";
    QTest::newRow("none: the program's language") << "" << "de" << "de";
    QTest::newRow("none at all") << "" << "" << "zh-CN";
}

void TestOcrSpeech::speechLanguage()
{
    QFETCH(QString, recognition);
    QFETCH(QString, application);
    QFETCH(QString, spoken);
    const QVariant before = qApp->property("AppLanguage");
    qApp->setProperty("AppLanguage", application);
    OcrConfirmedDialog dialog{OcrConfirmedDialogParam()};
    ZorOcr::OcrLanguageInfo info;
    info.languageCode = recognition;
    dialog.startOcr(info);
    QCOMPARE(dialog.currentTTSLanguage(), spoken);
    qApp->setProperty("AppLanguage", before);
}

QTEST_MAIN(TestOcrSpeech)
#include "test_ocrspeech.moc"
