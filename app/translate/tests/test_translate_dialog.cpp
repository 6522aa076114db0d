// The translation window in text mode against a local service: the bodies it
// sends, the result and error pages, Retry with the identical request, stale
// replies, language changes and the window sizes; renders of its pages.

#include "zortranslatedialog.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatelanguage.h"
#include "zortranslatev3.h"
#include "zortranslatespeechsave.h"
#include "translatetestsupport.h"
#include "zordialoganswer.h"
#include "zoreventloopstallprobe.h"
#include "zorhostilerichtext.h"
#include "zorpasteroads.h"
#include "zorrichtextbudget.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zornetwork.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QtTest>

namespace {

QByteArray answer(const QString &translated, const QString &srcLang = QStringLiteral("en"),
                  const QString &dstLang = QStringLiteral("zh-cn"))
{
    return QJsonDocument(QJsonObject{{"translatedText", translated}, {"srcLang", srcLang}, {"dstLang", dstLang}})
        .toJson();
}

void saveRender(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name));
}

// The token provider of a user who has not signed in.
class SignedOutProvider : public ZorNetworkInterfaceFetchJWT
{
public:
    using ZorNetworkInterfaceFetchJWT::ZorNetworkInterfaceFetchJWT;
    void fetchJWT() override { emit sigJwtFetchFailed(QStringLiteral("Not signed in")); }
};

QString shownError(ZorTranslateDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("errorTextLabel"))->text();
}

} // namespace

class TestTranslateDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestBody_data();
    void requestBody();
    void resultShown();
    void refusedConnectionRetriesSameBytes();
    void serviceErrorOffersNoRetry();
    void serviceWordsShowQuickly_data();
    void serviceWordsShowQuickly();
    void translationOfMarksShowsQuickly_data();
    void translationOfMarksShowsQuickly();
    void pastedMarksStayFew_data();
    void pastedMarksStayFew();
    void failureWords_data();
    void failureWords();
    void receivedRequestNotResent();
    void cancelEndsWaitAtOnce();
    void failedSwitchKeepsResult();
    void speechWhenSignedOut();
    void speechSaveChoice_data();
    void speechSaveChoice();
    void speechSaveProposesSideName_data();
    void speechSaveProposesSideName();
    void speechFailureBoxes_data();
    void speechFailureBoxes();
    void staleReplyIgnored();
    void languageChangeSendsNoFallback();
    void swapAfterDetection();
    void emptyTextFails();
    void fallbackTip_data();
    void fallbackTip();
    void sizes_data();
    void sizes();
    void waitingRing_data();
    void waitingRing();
    void popupWidthCountsScrollBar();
    void secondWindowStandsApart();

private:
    ZorTranslateDialog *open(const QString &text, const QString &target = QStringLiteral("zh-cn"),
                             const QString &fallback = QString());
    QJsonObject lastBody() const;
    // Where the endpoint's requests go: the local server, or a closed port.
    void pointEndpointAt(const QString &base);

    QTemporaryDir m_storage;
    ZorTestHttpServer m_server;
    std::function<ZorTestHttpResponse(const ZorTestHttpRequest &)> m_reply;
    QPointer<ZorTranslateDialog> m_dialog;
    QString m_base;
    bool m_signedIn = true;
};

void TestTranslateDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ZorbelIcon::Init();
    LocalStorage.init(m_storage.filePath(QStringLiteral("local.ini")));
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &request) { return m_reply(request); });
    ZorNetwork::instance()->registerFetchJWTInterface([this](QObject *parent) -> ZorNetworkInterfaceFetchJWT * {
        if (!m_signedIn)
            return new SignedOutProvider(parent);
        return new TestTokenProvider(parent);
    });
    ZorNetwork::instance()->registerVariableCallback(
        QStringLiteral("TEST_BASE"), [this](const QString &) { return m_base; }, ZorNetwork::VariableKind::BaseAddress);
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TranslateTextAI"),
                                             {QStringLiteral("{TEST_BASE}/api2/ai/translate/text"), true, {}, {}});
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TTSSynthesize"),
                                             {QStringLiteral("{TEST_BASE}/api2/ai/tts/synthesize"), true, {}, {}});
    pointEndpointAt(m_server.url());
}

void TestTranslateDialog::init()
{
    m_server.clearRequests();
    m_reply = [](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(answer(QStringLiteral("你好，世界"))); };
}

void TestTranslateDialog::cleanup()
{
    m_signedIn = true;
    if (m_dialog)
        m_dialog->close();
    ZOR_TRY_VERIFY(!m_dialog);
    pointEndpointAt(m_server.url());
}

void TestTranslateDialog::pointEndpointAt(const QString &base)
{
    m_base = base;
}

ZorTranslateDialog *TestTranslateDialog::open(const QString &text, const QString &target, const QString &fallback)
{
    ZorTranslateDialog::TextParams params;
    params.text = text;
    params.targetLanguage = target;
    params.fallbackLanguage = fallback;
    m_dialog = new ZorTranslateDialog(params);
    m_dialog->show();
    return m_dialog;
}

QJsonObject TestTranslateDialog::lastBody() const
{
    return m_server.requests().isEmpty() ? QJsonObject()
                                         : QJsonDocument::fromJson(m_server.requests().last().body).object();
}

void TestTranslateDialog::requestBody_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("sentTarget");
    QTest::addColumn<bool>("hasBackup");
    QTest::newRow("plain") << "ja-jp" << "" << "ja-jp" << false;
    QTest::newRow("fallback set") << "ja-jp" << "en-us" << "ja-jp" << true;
    // The selectors list "zh-cn"; the empty default must be one of them.
    QTest::newRow("empty target") << "" << "" << "zh-cn" << false;
    QTest::newRow("follow software") << "follow_software" << "follow_software" << "de-de" << true;
}

void TestTranslateDialog::requestBody()
{
    QFETCH(QString, target);
    QFETCH(QString, fallback);
    QFETCH(QString, sentTarget);
    QFETCH(bool, hasBackup);
    qApp->setProperty("AppLanguage", QStringLiteral("de-de"));
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"), target, fallback);
    auto *targetCombo = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    QCOMPARE(targetCombo->currentData().toString(), sentTarget);
    ZOR_TRY_COMPARE(m_server.requests().size(), 1);
    const ZorTestHttpRequest request = m_server.requests().first();
    QCOMPARE(request.path(), QByteArray("/api2/ai/translate/text"));
    const QJsonObject body = lastBody();
    QCOMPARE(body.value("text").toString(), QStringLiteral("Hello world"));
    QCOMPARE(body.value("sourceLang").toString(), QStringLiteral("auto"));
    QCOMPARE(body.value("targetLang").toString(), sentTarget);
    QCOMPARE(body.contains("backupLang"), hasBackup);
}

void TestTranslateDialog::resultShown()
{
    m_reply = [](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(answer(QStringLiteral("你好😀"))); };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello 😀"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Waiting);
    QCOMPARE(dialog->size(), ZorTranslateDialog::scaledSize(ZorTranslateDialog::waitingSize(), dialog->pixelRatio()));
    saveRender(dialog, QStringLiteral("translate_dialog_waiting.png"));
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    const QJsonObject result = finished.first().first().toJsonObject();
    QCOMPARE(result.value("translatedText").toString(), QStringLiteral("你好😀"));
    QCOMPARE(result.value("sourceText").toString(), QStringLiteral("Hello 😀"));
    QCOMPARE(result.value("targetLang").toString(), QStringLiteral("zh-cn"));
    auto *translated = dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"));
    QCOMPARE(translated->toPlainText(), QStringLiteral("你好😀"));
    // One line shows whole: the theme's padding is part of the fitted height.
    ZOR_TRY_COMPARE(translated->verticalScrollBar()->maximum(), 0);
    // An emoji is one character to the reader.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("sourceCharacterCountLabel"))->text(), QStringLiteral("7"));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("translatedCharacterCountLabel"))->text(), QStringLiteral("3"));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("ratingWidget"))->isVisible());
    QVERIFY(dialog->width() >= dialog->minimumWidth());
    QVERIFY(dialog->height() >= ZorTranslateDialog::scaledSize(ZorTranslateDialog::minimumTextSize(), 1).height());

    auto *copy = dialog->findChild<ZorIconButton *>(QStringLiteral("translatedCopyButton"));
    QVERIFY(copy->isEnabled());
    copy->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("你好😀"));
    saveRender(dialog, QStringLiteral("translate_dialog_text.png"));

    // A rating fades the row out for good.
    auto *thumbsUp = dialog->findChild<QAbstractButton *>(QStringLiteral("thumbsUpButton"));
    thumbsUp->click();
    QVERIFY(thumbsUp->isChecked());
    QVERIFY(!thumbsUp->isEnabled());
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!dialog->findChild<QWidget *>(QStringLiteral("ratingWidget"))->isVisible(), 3000);
    QCOMPARE(finished.count(), 1);
}

void TestTranslateDialog::refusedConnectionRetriesSameBytes()
{
    pointEndpointAt(QStringLiteral("http://127.0.0.1:%1").arg(ZorTestHttpServer::closedPort()));
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"), QStringLiteral("ja-jp"), QStringLiteral("en-us"));
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 20000);
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Error);
    auto *retry = dialog->findChild<QAbstractButton *>(QStringLiteral("translateRetryButton"));
    QVERIFY(retry->isVisible());
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("errorTextLabel"))->text().contains("could not be reached"));
    saveRender(dialog, QStringLiteral("translate_dialog_error.png"));

    pointEndpointAt(m_server.url());
    retry->click();
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Waiting);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_server.requests().size(), 1);
    const QByteArray expected = TranslateV3::textRequestBody(QStringLiteral("Hello world"), QStringLiteral("auto"),
                                                             QStringLiteral("ja-jp"), QStringLiteral("en-us"));
    QCOMPARE(m_server.requests().first().body, expected);
}

void TestTranslateDialog::serviceErrorOffersNoRetry()
{
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(R"({"error":"bad request"})", 400);
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE(errors.count(), 1);
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Error);
    QVERIFY(!dialog->findChild<QAbstractButton *>(QStringLiteral("translateRetryButton"))->isVisible());
}

void TestTranslateDialog::serviceWordsShowQuickly_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("keptRich");
    for (const ZorHostileRichText &value : zorHostileRichTexts())
        QTest::newRow(value.name) << value.text << value.keptRich;
}

// The service's own words about why it refused go into the error page's
// line: over the rich-text budget as their plain text, the dialog answering
// all along.
void TestTranslateDialog::serviceWordsShowQuickly()
{
    QFETCH(QString, words);
    QFETCH(bool, keptRich);
    const QByteArray body = QJsonDocument(QJsonObject{{"error", words}}).toJson(QJsonDocument::Compact);
    m_reply = [body](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(body, 400); };
    ZorHostileTextShowing showing;
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 20000);
    dialog->grab();
    const QString fault = showing.fault(QStringLiteral("the words of %1 characters").arg(words.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const auto *label = dialog->findChild<QLabel *>(QStringLiteral("errorTextLabel"));
    if (keptRich)
        QVERIFY2(label->text().contains(words), qPrintable(label->text()));
    else
        QVERIFY(label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()));
}

void TestTranslateDialog::translationOfMarksShowsQuickly_data()
{
    QTest::addColumn<QString>("translation");
    for (const ZorHostileRichText &value : zorHostileRichTexts()) {
        if (value.kind == ZorHostileRichText::Plain && value.text.size() >= 1000)
            QTest::newRow(value.name) << value.text;
    }
}

// A source text (a pin's) and its translation of characters carrying
// thousands of marks show at once, each character with at most the budget's
// marks; the requests, the copy buttons, the copy key on a selection and the
// counts take the words as they came.
void TestTranslateDialog::translationOfMarksShowsQuickly()
{
    QFETCH(QString, translation);
    m_reply = [body = answer(translation)](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(body); };
    ZorHostileTextShowing showing;
    ZorTranslateDialog *dialog = open(translation);
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    dialog->grab();
    const QString fault = showing.fault(QStringLiteral("the texts of %1 characters").arg(translation.size()));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(lastBody().value("text").toString(), translation);
    for (const QString &side : {QStringLiteral("source"), QStringLiteral("translated")}) {
        auto *edit = dialog->findChild<QTextEdit *>(side + QStringLiteral("TextEdit"));
        const QString shown = edit->toPlainText();
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, shown);
        for (int start = 0, end = clusters.toNextBoundary(); end > start; start = end, end = clusters.toNextBoundary()) {
            if (shown.midRef(start, end - start).toUcs4().size() > 1 + ZorRichTextBudget::kMaxMarksPerCharacter)
                QFAIL(qPrintable(
                    QStringLiteral("%1: a character of %2 code points shown at %3").arg(side).arg(end - start).arg(start)));
        }
        dialog->findChild<ZorIconButton *>(side + QStringLiteral("CopyButton"))->click();
        QCOMPARE(QApplication::clipboard()->text(), translation);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), translation.mid(1));
        QCOMPARE(dialog->findChild<QLabel *>(side + QStringLiteral("CharacterCountLabel"))->text(),
                 QString::number(translation.toUcs4().size()));
    }
    // Another language: the source text as it came, not as it shows.
    auto *source = dialog->findChild<QComboBox *>(QStringLiteral("sourceLanguageComboBox"));
    source->setCurrentIndex(source->findData(QStringLiteral("en-us")));
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(lastBody().value("text").toString(), translation);
}

void TestTranslateDialog::failureWords_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<bool>("signIn");
    QTest::newRow("not signed in") << 0 << "needs you to be signed in to a Zorbel account" << true << true;
    QTest::newRow("server error without words") << 1 << "has a problem of its own (HTTP 500)" << true << false;
    QTest::newRow("answer without translation") << 2 << "answered without a translation" << true << false;
    QTest::newRow("answer not json") << 3 << "answer Zorbel cannot read" << true << false;
}

// What went wrong and what to do, in the window's words: never Qt's text
// with the service's address, never the service's internals.
void TestTranslateDialog::failureWords()
{
    QFETCH(int, kind);
    QFETCH(QString, words);
    QFETCH(bool, retry);
    QFETCH(bool, signIn);
    m_signedIn = kind != 0;
    m_reply = [kind](const ZorTestHttpRequest &) {
        if (kind == 1) {
            ZorTestHttpResponse response;
            response.status = 500;
            response.body = "oops";
            return response;
        }
        if (kind == 2)
            return ZorTestHttpResponse::json(R"({"srcLang":"en","dstLang":"zh-cn"})");
        if (kind == 3)
            return ZorTestHttpResponse::json("[1, 2]");
        return ZorTestHttpResponse::json(answer(QStringLiteral("你好")));
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Error);
    const QString text = shownError(dialog);
    QVERIFY2(text.contains(words), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("http")) && !text.contains(QLatin1String("JWT"))
                 && !text.contains(QLatin1String("Error transferring")),
             qPrintable(text));
    QCOMPARE(dialog->findChild<QAbstractButton *>(QStringLiteral("translateRetryButton"))->isVisible(), retry);
    QCOMPARE(dialog->findChild<QAbstractButton *>(QStringLiteral("translateSignInButton")) != nullptr
                 && dialog->findChild<QAbstractButton *>(QStringLiteral("translateSignInButton"))->isVisible(),
             signIn);
    saveRender(dialog, QStringLiteral("translate_dialog_error_%1.png").arg(kind));
}

// A request whose connection broke off after it was sent may have been
// translated already: it goes once, and the user decides on Retry.
void TestTranslateDialog::receivedRequestNotResent()
{
    m_reply = [](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response = ZorTestHttpResponse::json(answer(QStringLiteral("你好")));
        response.cutAfterBytes = 0;
        return response;
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    // A pause past any retry: none is sent.
    zorTestPause(1700);
    QCOMPARE(m_server.requests().size(), 1);
    QVERIFY2(shownError(dialog).contains("broke off"), qPrintable(shownError(dialog)));
    QVERIFY(dialog->findChild<QAbstractButton *>(QStringLiteral("translateRetryButton"))->isVisible());
}

// The wait says how long it may last, and Cancel ends it at once.
void TestTranslateDialog::cancelEndsWaitAtOnce()
{
    m_reply = [](const ZorTestHttpRequest &) {
        ZorTestHttpResponse never;
        never.hang = true;
        return never;
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE(m_server.requests().size(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(dialog, zorTestCeiling(5000)));
    auto *waiting = dialog->findChild<QLabel *>(QStringLiteral("waitingTextLabel"));
    QVERIFY2(waiting->text().contains(QLatin1String("up to 30 seconds")), qPrintable(waiting->text()));
    auto *cancel = dialog->findChild<QAbstractButton *>(QStringLiteral("waitingCancelButton"));
    QVERIFY(cancel);
    QVERIFY(cancel->isVisible());
    saveRender(dialog, QStringLiteral("translate_dialog_waiting_cancel.png"));
    cancel->click();
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Error);
    QVERIFY(shownError(dialog).contains(QLatin1String("cancelled")));
    QCOMPARE(errors.count(), 0);

    m_reply = [](const ZorTestHttpRequest &) { return ZorTestHttpResponse::json(answer(QStringLiteral("你好"))); };
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    dialog->findChild<QAbstractButton *>(QStringLiteral("translateRetryButton"))->click();
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_server.requests().size(), 2);
}

// Another language that fails leaves the translation the user had on
// screen, with the failure and Retry above it.
void TestTranslateDialog::failedSwitchKeepsResult()
{
    m_reply = [](const ZorTestHttpRequest &request) {
        const QString target = QJsonDocument::fromJson(request.body).object().value("targetLang").toString();
        if (target == QLatin1String("ko-kr"))
            return ZorTestHttpResponse::json(R"({"error":"busy"})", 503);
        return ZorTestHttpResponse::json(answer(QStringLiteral("你好，世界")));
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE(finished.count(), 1);
    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    target->setCurrentIndex(target->findData(QStringLiteral("ko-kr")));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    auto *translated = dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"));
    QCOMPARE(translated->toPlainText(), QStringLiteral("你好，世界"));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("targetLanguageComboBox"))->isVisible());
    auto *bar = dialog->findChild<QWidget *>(QStringLiteral("translateErrorBar"));
    QVERIFY(bar && bar->isVisible());
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("translateErrorBarText"))->text().contains("busy"));
    auto *retry = dialog->findChild<QAbstractButton *>(QStringLiteral("translateErrorBarRetryButton"));
    QVERIFY(retry->isVisible());
    saveRender(dialog, QStringLiteral("translate_dialog_failure_beside_result.png"));

    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(answer(QStringLiteral("안녕하세요"), "en", "ko-kr"));
    };
    retry->click();
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(translated->toPlainText(), QStringLiteral("안녕하세요"));
    QVERIFY(!bar->isVisible());
}

// Speak while signed out: the window says so and offers Sign in, not the
// token provider's words.
void TestTranslateDialog::speechWhenSignedOut()
{
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    m_signedIn = false;
    QString shown;
    QStringList buttons;
    zorAnswerNextDialog([&](QDialog *box) {
        for (QLabel *label : box->findChildren<QLabel *>())
            shown += label->text() + QLatin1Char('|');
        for (QPushButton *button : box->findChildren<QPushButton *>())
            buttons << button->text();
        box->reject();
    }, 10000);
    dialog->findChild<QAbstractButton *>(QStringLiteral("sourceTTSButton"))->click();
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 10000);
    // The user's words: what makes speech and what it needs, not the
    // service's token or an error prefix.
    QVERIFY2(shown.contains(QLatin1String("Speak|")), qPrintable(shown));
    QVERIFY2(shown.contains(QLatin1String("needs you to be signed in")), qPrintable(shown));
    QVERIFY2(!shown.contains(QLatin1String("JWT")) && !shown.contains(QLatin1String("Error")), qPrintable(shown));
    QVERIFY2(buttons.contains(QStringLiteral("Sign in")), qPrintable(buttons.join(',')));
}

void TestTranslateDialog::speechSaveChoice_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<bool>("mp3");
    const QString mp3Filter = QStringLiteral("MP3 Audio (*.mp3)");
    const QString wavFilter = QStringLiteral("WAV Audio (*.wav)");
    QTest::newRow("source, MP3 filter") << 1 << mp3Filter << "/tmp/a.mp3" << "source_speech.mp3" << true;
    QTest::newRow("translated, MP3 filter, WAV path") << 2 << mp3Filter << "/tmp/a.wav" << "translated_speech.mp3" << true;
    QTest::newRow("WAV filter") << 2 << wavFilter << "/tmp/a.wav" << "translated_speech.mp3" << false;
    QTest::newRow("WAV filter, MP3 path") << 1 << wavFilter << "/tmp/a.MP3" << "source_speech.mp3" << true;
    QTest::newRow("no filter, MP3 path") << 1 << QString() << "/tmp/a.mp3" << "source_speech.mp3" << true;
    QTest::newRow("no filter, MP3 path in capitals") << 2 << QString() << "/tmp/a.Mp3" << "translated_speech.mp3" << true;
    QTest::newRow("no filter, other path") << 2 << QString() << "/tmp/a.ogg" << "translated_speech.mp3" << false;
}

void TestTranslateDialog::speechSaveChoice()
{
    QFETCH(int, side);
    QFETCH(QString, filter);
    QFETCH(QString, path);
    QFETCH(QString, proposed);
    QFETCH(bool, mp3);
    QCOMPARE(TranslateSpeechSave::proposedFileName(TranslateSpeech::Side(side)), proposed);
    QCOMPARE(TranslateSpeechSave::wantsMp3(filter, path), mp3);
}

void TestTranslateDialog::speechSaveProposesSideName_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("source") << "onSourceTTSDownloadClicked" << "source_speech.mp3";
    QTest::newRow("translated") << "onTranslatedTTSDownloadClicked" << "translated_speech.mp3";
}

void TestTranslateDialog::speechSaveProposesSideName()
{
    QFETCH(QString, slot);
    QFETCH(QString, proposed);
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QString offered;
    QStringList filters;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            answer.stop();
            offered = QFileInfo(files->selectedFiles().value(0)).fileName();
            filters = files->nameFilters();
            QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
        }
    });
    answer.start(20);
    QVERIFY(QMetaObject::invokeMethod(dialog, slot.toLatin1().constData()));
    QCOMPARE(offered, proposed);
    QCOMPARE(filters, (QStringList{QStringLiteral("MP3 Audio (*.mp3)"), QStringLiteral("WAV Audio (*.wav)")}));
}

void TestTranslateDialog::speechFailureBoxes_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("speech not made") << "onTTSError" << "Speak"
                                     << "Speech could not be made: Audio URL is empty. Select Speak again to retry.";
    QTest::newRow("speech not saved") << "onSpeechSaveFailed" << "Audio Error" << "Failed to save speech audio";
}

void TestTranslateDialog::speechFailureBoxes()
{
    QFETCH(QString, slot);
    QFETCH(QString, title);
    QFETCH(QString, message);
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QStringList shown;
    zorAnswerNextDialog([&](QDialog *box) {
        for (QLabel *label : box->findChildren<QLabel *>())
            shown << label->text();
        box->reject();
    });
    QVERIFY(QMetaObject::invokeMethod(dialog, slot.toLatin1().constData(),
                                      Q_ARG(QString, QStringLiteral("Audio URL is empty"))));
    QVERIFY2(shown.contains(title), qPrintable(shown.join('|')));
    QVERIFY2(shown.contains(message), qPrintable(shown.join('|')));
}

void TestTranslateDialog::staleReplyIgnored()
{
    // Japanese stays unanswered; Korean, asked for next, is answered.
    m_reply = [](const ZorTestHttpRequest &request) {
        const QString target = QJsonDocument::fromJson(request.body).object().value("targetLang").toString();
        if (target == QLatin1String("ja-jp")) {
            ZorTestHttpResponse never;
            never.hang = true;
            return never;
        }
        return ZorTestHttpResponse::json(answer(target == QLatin1String("ko-kr") ? QStringLiteral("안녕하세요")
                                                                                 : QStringLiteral("你好"),
                                                "en", target));
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    QSignalSpy errors(dialog, &ZorTranslateDialog::sigTranslateError);
    ZOR_TRY_COMPARE(finished.count(), 1);
    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    target->setCurrentIndex(target->findData(QStringLiteral("ja-jp")));
    ZOR_TRY_COMPARE(m_server.requests().size(), 2);
    target->setCurrentIndex(target->findData(QStringLiteral("ko-kr")));
    ZOR_TRY_COMPARE(finished.count(), 2);
    // A pause: the stale request's answer is not told.
    zorTestPause(100);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(dialog->translationJson().value("translatedText").toString(), QStringLiteral("안녕하세요"));
}

void TestTranslateDialog::languageChangeSendsNoFallback()
{
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello world"), QStringLiteral("zh-cn"), QStringLiteral("en-us"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QVERIFY(lastBody().contains("backupLang"));

    auto *source = dialog->findChild<QComboBox *>(QStringLiteral("sourceLanguageComboBox"));
    source->setCurrentIndex(source->findData(QStringLiteral("en-us")));
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(lastBody().value("sourceLang").toString(), QStringLiteral("en-us"));
    QVERIFY(!lastBody().contains("backupLang"));

    // An edited source text covers the translation with Retranslate.
    auto *edit = dialog->findChild<QTextEdit *>(QStringLiteral("sourceTextEdit"));
    edit->setPlainText(QStringLiteral("Good morning"));
    auto *retranslate = dialog->findChild<QAbstractButton *>(QStringLiteral("retranslateButton"));
    QVERIFY(retranslate->isVisible());
    retranslate->click();
    ZOR_TRY_COMPARE(finished.count(), 3);
    QCOMPARE(lastBody().value("text").toString(), QStringLiteral("Good morning"));
    QVERIFY(!lastBody().contains("backupLang"));
    QVERIFY(!retranslate->isVisible());
    // The same target as shown and no edit: nothing is sent.
    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    const int sent = m_server.requests().size();
    target->setCurrentIndex(target->findData(QStringLiteral("zh-cn")));
    // A pause: no request is sent.
    zorTestPause(50);
    QCOMPARE(m_server.requests().size(), sent);
}

void TestTranslateDialog::swapAfterDetection()
{
    m_reply = [](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(answer(QStringLiteral("Hello"), QStringLiteral("ja-jp"), QStringLiteral("en-us")));
    };
    ZorTranslateDialog *dialog = open(QStringLiteral("こんにちは"), QStringLiteral("en-us"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    auto *source = dialog->findChild<QComboBox *>(QStringLiteral("sourceLanguageComboBox"));
    QCOMPARE(source->currentText(), QStringLiteral("Auto Detect(Japanese)"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("languageSwapButton"))->click();
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(lastBody().value("sourceLang").toString(), QStringLiteral("en-us"));
    QCOMPARE(lastBody().value("targetLang").toString(), QStringLiteral("ja-jp"));
    QCOMPARE(source->itemText(0), QStringLiteral("Auto Detect"));
}

void TestTranslateDialog::emptyTextFails()
{
    ZorTranslateDialog *dialog = open(QString());
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Error);
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("errorTextLabel"))->text().endsWith("Source text is empty"));
    QCOMPARE(m_server.requests().size(), 0);
}

void TestTranslateDialog::fallbackTip_data()
{
    QTest::addColumn<QString>("dstLang");
    QTest::addColumn<bool>("noAsk");
    QTest::addColumn<bool>("shown");
    QTest::newRow("fallback used") << "zh-cn" << false << true;
    QTest::newRow("target used") << "ja-jp" << false << false;
    QTest::newRow("not again") << "zh-cn" << true << false;
}

void TestTranslateDialog::fallbackTip()
{
    QFETCH(QString, dstLang);
    QFETCH(bool, noAsk);
    QFETCH(bool, shown);
    LocalStorage.set(QStringLiteral("Translate.FallbackLanguageNoAsk"), noAsk);
    m_reply = [dstLang](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(answer(QStringLiteral("x"), QStringLiteral("ja-jp"), dstLang));
    };
    QString message;
    zorAnswerNextDialog(
        [&message](QDialog *dialog) {
            if (auto *box = qobject_cast<ZorMsgBox *>(dialog)) {
                const QList<QLabel *> labels = box->findChildren<QLabel *>();
                for (QLabel *label : labels)
                    message += label->text();
                if (auto *notAgain = box->findChild<QCheckBox *>())
                    notAgain->setChecked(true);
            }
            dialog->accept();
        },
        1500);
    ZorTranslateDialog *dialog = open(QStringLiteral("こんにちは"), QStringLiteral("ja-jp"), QStringLiteral("zh-cn"));
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    zorTestPause(1700);
    QCOMPARE(message.contains(QStringLiteral("Japanese")), shown);
    QCOMPARE(message.contains(QStringLiteral("Simplified Chinese")), shown);
    // Ticking "Don't remind again" keeps the tip away from now on.
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.FallbackLanguageNoAsk")).toBool(), shown || noAsk);
    LocalStorage.set(QStringLiteral("Translate.FallbackLanguageNoAsk"), false);
}

void TestTranslateDialog::sizes_data()
{
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("image default at 2") << QSize(980, 620) << 2.0 << QSize(1960, 1240);
    QTest::newRow("image minimum at 2") << QSize(760, 480) << 2.0 << QSize(1520, 960);
    QTest::newRow("waiting at 2") << ZorTranslateDialog::waitingSize() << 2.0 << QSize(1126, 344);
    QTest::newRow("text default at 1.25") << ZorTranslateDialog::defaultTextSize() << 1.25 << QSize(704, 494);
    QTest::newRow("ratio below 0.01") << QSize(563, 395) << 0.0 << QSize(6, 4);
}

void TestTranslateDialog::sizes()
{
    QFETCH(QSize, logical);
    QFETCH(double, ratio);
    QFETCH(QSize, expected);
    QCOMPARE(ZorTranslateDialog::scaledSize(logical, ratio), expected);
}

void TestTranslateDialog::waitingRing_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("ring");
    QTest::addColumn<int>("outer");
    QTest::newRow("1") << 1.0 << 4 << 12;
    QTest::newRow("2") << 2.0 << 8 << 24;
    QTest::newRow("0.1") << 0.1 << 1 << 2;
}

void TestTranslateDialog::waitingRing()
{
    QFETCH(double, ratio);
    QFETCH(int, ring);
    QFETCH(int, outer);
    QCOMPARE(GradientBorderFrame::ringWidth(ratio), ring);
    QCOMPARE(GradientBorderFrame::outerRadius(ratio), outer);
}

// A list longer than the visible rows gets a scroll bar, and the popup
// grows by its width so that no name is cut.
void TestTranslateDialog::popupWidthCountsScrollBar()
{
    TranslateToolbarComboBox combo;
    combo.setMaxVisibleItems(5);
    for (int i = 0; i < 5; ++i)
        combo.addItem(QStringLiteral("Language %1").arg(i));
    setToolbarComboWidths(&combo, 120, 1.0);
    const int fewer = combo.popupWidth;
    QVERIFY(fewer > 0);
    QCOMPARE(combo.width(), 120);
    combo.addItem(QStringLiteral("Language 5"));
    setToolbarComboWidths(&combo, 120, 1.0);
    QCOMPARE(combo.popupWidth - fewer, combo.view()->verticalScrollBar()->sizeHint().width());
}


// A second window opens a step down and right of the first, and keeps its
// place when it translates again.
void TestTranslateDialog::secondWindowStandsApart()
{
    ZorTranslateDialog *first = open(QStringLiteral("Hello world"));
    QSignalSpy firstFinished(first, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(firstFinished.count(), 1);
    ZorTranslateDialog::TextParams params;
    params.text = QStringLiteral("Hello world");
    params.targetLanguage = QStringLiteral("zh-cn");
    QPointer<ZorTranslateDialog> second = new ZorTranslateDialog(params);
    ZorTranslateDialog::placeApartFromOthers(second);
    second->show();
    QSignalSpy secondFinished(second.data(), &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(secondFinished.count(), 1);
    QCOMPARE(second->frameGeometry().center() - first->frameGeometry().center(), QPoint(32, 32));

    const QPoint placed = second->pos();
    auto *target = second->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    target->setCurrentIndex(target->findData(QStringLiteral("ja-jp")));
    ZOR_TRY_COMPARE(secondFinished.count(), 2);
    QCOMPARE(second->pos(), placed);
    second->close();
    ZOR_TRY_VERIFY(!second);
}
QTEST_MAIN(TestTranslateDialog)
// Text the user pastes or drops into the source box is what he then sees and
// edits: every road takes it in with few marks on each character, within the
// layout's time.
void TestTranslateDialog::pastedMarksStayFew_data()
{
    zorAddPastedMarkRows();
}

void TestTranslateDialog::pastedMarksStayFew()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    ZorTranslateDialog *dialog = open(QStringLiteral("Hello"));
    auto *edit = dialog->findChild<QTextEdit *>(QStringLiteral("sourceTextEdit"));
    QVERIFY(edit);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const ZorPastedMarks pasted = zorPasteMarks(edit, road, text, QStringLiteral("the source box"));
    if (!pasted.missing.isEmpty())
        QSKIP(qPrintable(pasted.missing));
    QVERIFY2(pasted.fault.isEmpty(), qPrintable(pasted.fault));
}

#include "test_translate_dialog.moc"
