// The text recognition window speaks its text through the real player: the
// stub service's WAV is heard on the test session's null sink and the Speak
// button comes back when the file has played to its end.

#include "ocrconfirmeddialog.h"
#include "zorfakejwtprovider.h"
#include "ocrspeechjob.h"
#include "zornullsinkrecorder.h"
#include "zortesthttpserver.h"
#include "zortesttone.h"
#include "zortesttime.h"

#include <zorflatbutton.h>
#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

namespace {

using FakeJwtProvider = ZorFakeJwtProvider;

} // namespace

class TestOcrSpeechX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void speechIsHeardAndEnds();
};

void TestOcrSpeechX11::speechIsHeardAndEnds()
{
    ZOR_REQUIRE_SOUND_SERVER();
    QStandardPaths::setTestModeEnabled(true);
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    ZorTestHttpServer server;
    QVERIFY(server.listen());
    server.setHandler([&](const ZorTestHttpRequest &request) {
        if (request.method == "POST")
            return ZorTestHttpResponse::json(
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"audioUrl", server.url("/tone.wav")}}}}).toJson());
        ZorTestHttpResponse response;
        // One second of a 440 Hz tone.
        response.body = ZorTestTone::toneWav(440, 1.0, 44100, 1, 0.37);
        return response;
    });
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TTSSynthesize"),
                                             {server.url(QStringLiteral("/api2/ai/tts/synthesize")), true, {}, {}});

    ZorNullSinkRecorder recorder;
    QVERIFY(recorder.start());

    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Listen to this line.");
    OcrConfirmedDialog dialog(param);
    dialog.show();
    auto *speak = dialog.findChild<ZorFlatButton *>(QStringLiteral("btnSpeakText"));
    QVERIFY(speak);
    QVERIFY(speak->isEnabled());
    QCOMPARE(speak->toolTip(), QStringLiteral("Speak"));
    speak->click();
    ZOR_TRY_COMPARE_WITH_TIMEOUT(dialog.speechJob()->state(), OcrSpeechJob::State::Playing, 10000);
    QCOMPARE(speak->toolTip(), QStringLiteral("Stop"));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(dialog.speechJob()->state(), OcrSpeechJob::State::Idle, 15000);
    QCOMPARE(speak->toolTip(), QStringLiteral("Speak"));
    // The recorder hears the sound a moment after it was played.
    ZOR_TRY_VERIFY2(recorder.peak() >= 3000, QString("peak %1 in %2 bytes").arg(recorder.peak()).arg(recorder.bytes()));
    QCOMPARE(server.requests().size(), 2);
}

QTEST_MAIN(TestOcrSpeechX11)
#include "test_ocrspeech_x11.moc"
