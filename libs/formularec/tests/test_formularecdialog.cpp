// The formula recognition window against the recognition service on a local
// stub: the client's request and replies, the window's pages and sizes, the
// six copy formats and seven delimiter formats, saving and Word export.

#include "formulacopymenu.h"
#include "zorfakejwtprovider.h"
#include "formuladisplay.h"
#include "formulalist.h"
#include "formulamenustyle_p.h"
#include "zordialoganswer.h"
#include "zorformularecdialog.h"
#include "zorformularecinterface.h"
#include "zorformularender.h"
#include "zorformulatext.h"
#include "zorstartedprogram.h"
#include "zorpasteroads.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zortoastsmessage.h>
#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>
#include <zorstyletheme.h>

#include <QBuffer>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <zorflatbutton.h>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

using FakeJwtProvider = ZorFakeJwtProvider;

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Records the addresses the desktop services would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

const QStringList kKeys{"FormulaRec.WindowTopmost", "FormulaRec.ShowOriginalImage", "FormulaRec.CopyType",
                        "FormulaRec.RemoveSpaces", "FormulaRec.CloseOtherWindowsOnNewRecognition",
                        "FormulaRec.CloseAfterCopyCurrentFormat", "FormulaRec.CloseAfterCopySelectedText",
                        "FormulaRec.LatexFormat", "FormulaRec.CloseSourcePinAfterRecognition",
                        "FormulaRec.CopySuccessToast.ShowToast", "FormulaRec.CopySuccessToast.DontAskAgain",
                        "FormulaRec.SaveDir", "FormulaRec.SaveFilter"};

// Every formula view of the dialog has laid its formulas out.
bool laidOut(QWidget *dialog)
{
    const QList<ZorFormulaDisplayWidget *> views = dialog->findChildren<ZorFormulaDisplayWidget *>();
    return std::none_of(views.begin(), views.end(), [](ZorFormulaDisplayWidget *view) { return view->layoutPending(); });
}

// A toast fully faded in.
bool shownWhole(ZorToastsMessage *toast)
{
    if (!toast || !toast->isVisible())
        return false;
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(toast->graphicsEffect());
    return effect ? effect->opacity() == 1.0 : toast->windowOpacity() == 1.0;
}

} // namespace

class TestFormulaRecDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void unregisteredEndpointFailsAtOnce();
    void requestCarriesTheImage();
    void replies_data();
    void replies();
    void newerCallSupersedes();
    void unreachableServer();

    void resultFillsListAndBadge();
    void oneFormulaHidesTheList_data();
    void oneFormulaHidesTheList();
    void fixedSizeWhileLoadingAndWithoutFormula();
    void nothingToRenderShowsNoCard_data();
    void nothingToRenderShowsNoCard();
    void failureIsShownInTheWindow_data();
    void failureIsShownInTheWindow();
    void signedOutOffersSignInAndRetry();
    void deletingFormulas();
    void singleWindowMode();
    void closePinOnlyAfterAFormula_data();
    void closePinOnlyAfterAFormula();
    void storedValuesAreClamped_data();
    void storedValuesAreClamped();
    void ratioChangeRescalesAboutTheCursor();

    void latexFormats_data();
    void latexFormats();
    void copyAllCounts();
    void copyFormats_data();
    void copyFormats();
    void handEditedFormula();
    void answeredMarksStayFew_data();
    void answeredMarksStayFew();
    void pastedMarksStayFew_data();
    void pastedMarksStayFew();
    void overlongFormulasShowTheLengthMessage();
    void refusedFormulasAreNamed();
    void exportsOfAllNameWhatTheyLeaveOut_data();
    void exportsOfAllNameWhatTheyLeaveOut();
    void copyShortcut_data();
    void copyShortcut();
    void buttonAndPopupNeverClose();
    void copyToastQuestion_data();
    void copyToastQuestion();

    void saveDefaultNames_data();
    void saveDefaultNames();
    void saveImageFormats_data();
    void saveImageFormats();
    void multiFormulaSvg();
    void exportSvg_data();
    void exportSvg();
    void exportGraphImage();
    void docxHoldsTheSelection();
    void openInWordWritesAPrivateFolder();
    void listRowMenuSurvivesARebuild();
    void developerSheetOnlyInDebugBuilds();
    void windowPages_data();
    void windowPages();

private:
    ZorFormulaRecDialog *recognized(const QByteArray &reply, const QImage &image = picture(120, 60));
    void ensureEndpoint();

    QTemporaryDir m_home;
    ZorTestHttpServer m_server;
    ZorTestHttpResponse m_response;
    bool m_endpoint = false;
};

Q_DECLARE_METATYPE(ZorTestHttpResponse)

void TestFormulaRecDialog::initTestCase()
{
    ZorbelIcon::Init();
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
}

void TestFormulaRecDialog::ensureEndpoint()
{
    if (m_endpoint)
        return;
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("FormulaRec"),
                                             {m_server.url(QStringLiteral("/api2/ai/ocr/latexformula")), true, {}, {}});
    m_endpoint = true;
}

void TestFormulaRecDialog::init()
{
    for (const QString &key : kKeys)
        LocalStorage.remove(key);
    LocalStorage.set(QStringLiteral("FormulaRec.CopySuccessToast.ShowToast"), false);
    m_server.clearRequests();
    m_response = ZorTestHttpResponse::json(R"({"result":["x^2","\\frac{a}{b}"]})");
    QApplication::clipboard()->clear();
}

void TestFormulaRecDialog::cleanup()
{
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ZorFormulaRecDialog *>(widget))
            dialogs.append(widget);
    }
    qDeleteAll(dialogs);
}

ZorFormulaRecDialog *TestFormulaRecDialog::recognized(const QByteArray &reply, const QImage &image)
{
    ensureEndpoint();
    m_response = ZorTestHttpResponse::json(reply);
    auto *dialog = new ZorFormulaRecDialog(ZorFormulaRecDialog::Params());
    dialog->recognize(image);
    auto *loading = dialog->findChild<QWidget *>(QStringLiteral("loadingWidget"));
    if (!QTest::qWaitFor([loading] { return loading->isHidden(); }, 15000))
        qWarning("the recognition did not end");
    return dialog;
}

// ---- client ----

void TestFormulaRecDialog::unregisteredEndpointFailsAtOnce()
{
    QVERIFY(!ZorNetwork::instance()->hasEndpoint(QStringLiteral("FormulaRec")));
    FormulaRectApi api;
    QSignalSpy errors(&api, &ZorFormulaRecInterface::onError);
    api.recognize(picture(10, 10));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Network request failed"));
}

void TestFormulaRecDialog::requestCarriesTheImage()
{
    ensureEndpoint();
    FormulaRectApi api;
    QSignalSpy results(&api, &ZorFormulaRecInterface::onRecognize);
    api.recognize(picture(123, 45));
    QVERIFY(results.wait(zorTestCeiling(15000)));
    QCOMPARE(m_server.requests().size(), 1);
    const ZorTestHttpRequest &request = m_server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path(), QByteArray("/api2/ai/ocr/latexformula"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer test-token"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.keys(), QStringList{QStringLiteral("imageUrl")});
    const QString url = body.value(QStringLiteral("imageUrl")).toString();
    QVERIFY(url.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    QByteArray jpeg = QByteArray::fromBase64(url.mid(23).toLatin1());
    QBuffer buffer(&jpeg);
    QImageReader reader(&buffer, "JPEG");
    QCOMPARE(reader.size(), QSize(123, 45));
}

void TestFormulaRecDialog::replies_data()
{
    QTest::addColumn<ZorTestHttpResponse>("response");
    QTest::addColumn<QStringList>("latex");
    QTest::addColumn<QString>("error");
    QTest::newRow("two") << ZorTestHttpResponse::json(R"({"result":["x^2","y"],"other":1})")
                         << QStringList{"x^2", "y"} << QString();
    QTest::newRow("empty array") << ZorTestHttpResponse::json(R"({"result":[]})") << QStringList() << QString();
    QTest::newRow("not an array") << ZorTestHttpResponse::json(R"({"result":"x"})") << QStringList() << QString();
    QTest::newRow("not a string") << ZorTestHttpResponse::json(R"({"result":["a",1]})") << QStringList{"a", ""}
                                  << QString();
    QTest::newRow("plain text") << ZorTestHttpResponse::json("hello") << QStringList()
                                << QStringLiteral("Invalid response format");
    QTest::newRow("empty object") << ZorTestHttpResponse::json("{}") << QStringList()
                                  << QStringLiteral("Invalid response format");
    QTest::newRow("service error") << ZorTestHttpResponse::json(R"({"error":"quota used up"})") << QStringList()
                                   << QStringLiteral("quota used up");
}

void TestFormulaRecDialog::replies()
{
    QFETCH(ZorTestHttpResponse, response);
    QFETCH(QStringList, latex);
    QFETCH(QString, error);
    ensureEndpoint();
    m_response = response;
    FormulaRectApi api;
    QSignalSpy results(&api, &ZorFormulaRecInterface::onRecognize);
    QSignalSpy errors(&api, &ZorFormulaRecInterface::onError);
    api.recognize(picture(20, 20));
    ZOR_TRY_COMPARE_WITH_TIMEOUT(results.size() + errors.size(), 1, 15000);
    if (error.isEmpty()) {
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().first().toStringList(), latex);
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().first().toString().contains(error), qPrintable(errors.first().first().toString()));
    }
}

void TestFormulaRecDialog::newerCallSupersedes()
{
    ensureEndpoint();
    int calls = 0;
    m_server.setHandler([&calls](const ZorTestHttpRequest &) {
        ++calls;
        return ZorTestHttpResponse::json(calls == 1 ? R"({"result":["first"]})" : R"({"result":["second"]})");
    });
    FormulaRectApi api;
    QSignalSpy results(&api, &ZorFormulaRecInterface::onRecognize);
    QSignalSpy errors(&api, &ZorFormulaRecInterface::onError);
    api.recognize(picture(20, 20));
    api.recognize(picture(30, 30));
    QVERIFY(results.wait(zorTestCeiling(15000)));
    // A pause: the answer to the request the second one replaced is not told.
    zorTestPause(300);
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    QCOMPARE(results.size(), 1);
    QCOMPARE(errors.size(), 0);
    QCOMPARE(results.first().first().toStringList().size(), 1);
}

void TestFormulaRecDialog::unreachableServer()
{
    // A server that drops the connection, then one that answers nonsense:
    // the window shows the message over an empty result page.
    for (const QByteArray &reply : {QByteArray("dropped"), QByteArray("not json at all")}) {
        if (reply == "dropped")
            m_server.setHandler([](const ZorTestHttpRequest &) {
                ZorTestHttpResponse response;
                response.cutAfterBytes = 0;
                response.body = "x";
                return response;
            });
        auto *dialog = recognized(reply);
        m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
        QCOMPARE(dialog->formulas().size(), 0);
        auto *toast = dialog->findChild<ZorToastsMessage *>();
        QVERIFY(toast);
        QVERIFY(!toast->messageLabel()->text().isEmpty());
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("noFormulaWidget"))->isVisibleTo(dialog));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("noFormulaTextLabel"))->text(),
                 toast->messageLabel()->text());
        delete dialog;
    }
}

// ---- window ----

void TestFormulaRecDialog::resultFillsListAndBadge()
{
    auto *dialog = recognized(R"({"result":["x^2","\\frac{a}{b}","a}"]})");
    QCOMPARE(dialog->formulas().size(), 2);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("formulaCountBadge"))->text(), QStringLiteral("2"));
    auto *list = dialog->findChild<ZorFormulaListWidget *>();
    QCOMPARE(list->count(), 3);
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("widget_4"))->isHidden());
    QCOMPARE(dialog->minimumSize().width(), dialog->units(562));
    QCOMPARE(dialog->size(), dialog->defaultDialogSize(false));
}

void TestFormulaRecDialog::oneFormulaHidesTheList_data()
{
    QTest::addColumn<bool>("original");
    QTest::addColumn<int>("minimumWidth");
    QTest::newRow("without original") << false << 332;
    QTest::newRow("with original") << true << 549;
}

void TestFormulaRecDialog::oneFormulaHidesTheList()
{
    QFETCH(bool, original);
    QFETCH(int, minimumWidth);
    LocalStorage.set(QStringLiteral("FormulaRec.ShowOriginalImage"), original);
    auto *dialog = recognized(R"({"result":["x^2"]})");
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("widget_4"))->isHidden());
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("formulaCountBadge"))->isHidden());
    QCOMPARE(dialog->minimumSize().width(), dialog->units(minimumWidth));
    QCOMPARE(dialog->currentFormulaIndex(), 0);
}

void TestFormulaRecDialog::fixedSizeWhileLoadingAndWithoutFormula()
{
    ensureEndpoint();
    m_response.hang = true;
    ZorFormulaRecDialog dialog{ZorFormulaRecDialog::Params()};
    dialog.recognize(picture(40, 40));
    const QSize fixed(dialog.units(1080), dialog.units(690));
    QCOMPARE(dialog.minimumSize(), fixed);
    QCOMPARE(dialog.maximumSize(), fixed);
    QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("loadingWidget"))->isVisibleTo(&dialog));

    auto *empty = recognized(R"({"result":["\\unknowncommand"]})");
    QVERIFY(empty->findChild<QWidget *>(QStringLiteral("noFormulaWidget"))->isVisibleTo(empty));
    QCOMPARE(empty->minimumSize(), fixed);
    QCOMPARE(empty->maximumSize(), fixed);
}

void TestFormulaRecDialog::nothingToRenderShowsNoCard_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty and non-string beside a formula") << QByteArray(R"({"result":["\\frac{a}{","x^{2}",7]})")
                                                           << QStringList{QStringLiteral("x^{2}")};
    QTest::newRow("blank and delimiters only") << QByteArray(R"({"result":["  ","$$",""]})") << QStringList();
    QTest::newRow("only a non-string") << QByteArray(R"({"result":[7]})") << QStringList();
}

// A card is shown only for a formula that has something to draw; when none
// is left the window says so and offers nothing to copy or save.
void TestFormulaRecDialog::nothingToRenderShowsNoCard()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    auto *dialog = recognized(reply);
    QStringList latex;
    for (ZorFormulaRender *render : dialog->formulas())
        latex << render->latexFormula();
    QCOMPARE(latex, shown);
    auto *noFormula = dialog->findChild<QWidget *>(QStringLiteral("noFormulaWidget"));
    QCOMPARE(noFormula->isVisibleTo(dialog), shown.isEmpty());
    if (shown.isEmpty()) {
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("noFormulaTextLabel"))->text(),
                 QStringLiteral("No formula was recognized"));
    }
    for (const char *name : {"btnFormulaCopy", "btnFormulaSave", "btnFormulaOpenDocx"})
        QCOMPARE(dialog->findChild<ZorFlatButton *>(QLatin1String(name))->isEnabled(), !shown.isEmpty());
}

void TestFormulaRecDialog::failureIsShownInTheWindow_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("no result member") << QByteArray(R"({"formulas":["x"]})") << "Invalid response format";
    QTest::newRow("not json") << QByteArray("<html>busy</html>") << "Invalid response format";
}

// A failed recognition leaves no live Copy, Save or Open in Word button and
// says what went wrong in the window itself, not only in a passing toast.
void TestFormulaRecDialog::failureIsShownInTheWindow()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    auto *dialog = recognized(R"({"result":["x^2"]})");
    QCOMPARE(dialog->formulas().size(), 1);
    m_response = ZorTestHttpResponse::json(reply);
    dialog->recognize(picture(120, 60));
    auto *loading = dialog->findChild<QWidget *>(QStringLiteral("loadingWidget"));
    QVERIFY(QTest::qWaitFor([loading] { return loading->isHidden(); }, 15000));
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("noFormulaWidget"))->isVisibleTo(dialog));
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("mainWidget"))->isVisibleTo(dialog));
    QVERIFY2(dialog->findChild<QLabel *>(QStringLiteral("noFormulaTextLabel"))->text().contains(message),
             qPrintable(dialog->findChild<QLabel *>(QStringLiteral("noFormulaTextLabel"))->text()));
    for (const char *name : {"btnFormulaCopy", "btnFormulaSave", "btnFormulaOpenDocx"})
        QVERIFY2(!dialog->findChild<ZorFlatButton *>(QLatin1String(name))->isEnabled(), name);

    // The next good answer brings the result page and the buttons back.
    m_response = ZorTestHttpResponse::json(R"({"result":["y^2"]})");
    dialog->recognize(picture(120, 60));
    QVERIFY(QTest::qWaitFor([loading] { return loading->isHidden(); }, 15000));
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("noFormulaWidget"))->isVisibleTo(dialog));
    QVERIFY(dialog->findChild<ZorFlatButton *>(QStringLiteral("btnFormulaCopy"))->isEnabled());
}

// Signed out, the window says why in the words of the other services' windows
// and offers Sign in and Retry; a retry once signed in reads the same picture.
void TestFormulaRecDialog::signedOutOffersSignInAndRetry()
{
    ensureEndpoint();
    ZorNetwork::instance()->registerFetchJWTInterface(
        [](QObject *parent) { return new ZorSignedOutJwtProvider(parent); });
    auto restore = qScopeGuard([] {
        ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    });
    auto *dialog = new ZorFormulaRecDialog(ZorFormulaRecDialog::Params());
    dialog->recognize(picture(120, 60));
    auto *loading = dialog->findChild<QWidget *>(QStringLiteral("loadingWidget"));
    QVERIFY(QTest::qWaitFor([loading] { return loading->isHidden(); }, 15000));
    QCOMPARE(m_server.requests().size(), 0);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("noFormulaTextLabel"))->text(),
             QStringLiteral("Formulas are read by Zorbel's online service, which needs you to be signed in to "
                            "a Zorbel account. Sign in, then select Retry. Text recognition works on this "
                            "computer without it."));
    auto *signIn = dialog->findChild<QPushButton *>(QStringLiteral("noFormulaSignInButton"));
    auto *retry = dialog->findChild<QPushButton *>(QStringLiteral("noFormulaRetryButton"));
    QVERIFY(signIn && signIn->isVisibleTo(dialog));
    QVERIFY(retry && retry->isVisibleTo(dialog));
    QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("noFormulaCloseButton"))->isVisibleTo(dialog));
    // Said once, in the window: no toast repeats it over the page.
    QVERIFY(dialog->findChildren<ZorToastsMessage *>().isEmpty());

    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    m_response = ZorTestHttpResponse::json(R"({"result":["x^2"]})");
    QTest::mouseClick(retry, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([dialog] { return dialog->formulas().size() == 1; }, 15000));
    QCOMPARE(m_server.requests().size(), 1);
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("noFormulaWidget"))->isVisibleTo(dialog));
}

void TestFormulaRecDialog::deletingFormulas()
{
    auto *dialog = recognized(R"({"result":["x^2","y^2","z^2"]})");
    auto *list = dialog->findChild<ZorFormulaListWidget *>();
    auto *badge = dialog->findChild<QLabel *>(QStringLiteral("formulaCountBadge"));
    emit list->deleteFormulaRequested(1);
    QCOMPARE(dialog->formulas().size(), 2);
    QCOMPARE(badge->text(), QStringLiteral("2"));
    QCOMPARE(list->rowWidget(2)->displayIndex(), 2);
    QCOMPARE(dialog->formulas().at(1)->latexFormula(), QStringLiteral("z^2"));
    emit list->deleteFormulaRequested(0);
    QCOMPARE(dialog->formulas().size(), 1);
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("widget_4"))->isHidden());
    emit list->deleteFormulaRequested(0);
    QCOMPARE(dialog->formulas().size(), 0);
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("mainWidget"))->isVisibleTo(dialog));
    emit list->deleteFormulaRequested(0);
    QCOMPARE(dialog->formulas().size(), 0);
}

void TestFormulaRecDialog::singleWindowMode()
{
    LocalStorage.set(QStringLiteral("FormulaRec.CloseOtherWindowsOnNewRecognition"), true);
    QPointer<ZorFormulaRecDialog> first = recognized(R"({"result":["x"]})");
    first->setAttribute(Qt::WA_DeleteOnClose);
    first->show();
    auto *second = recognized(R"({"result":["y"]})");
    ZOR_TRY_VERIFY(!first);
    QVERIFY(second->singleWindowMode());
}

void TestFormulaRecDialog::closePinOnlyAfterAFormula_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("closes");
    QTest::newRow("formula") << QByteArray(R"({"result":["x"]})") << 1;
    QTest::newRow("empty") << QByteArray(R"({"result":[]})") << 0;
    QTest::newRow("error") << QByteArray(R"({"error":"no"})") << 0;
}

void TestFormulaRecDialog::closePinOnlyAfterAFormula()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, closes);
    LocalStorage.set(QStringLiteral("FormulaRec.CloseSourcePinAfterRecognition"), true);
    ensureEndpoint();
    m_response = ZorTestHttpResponse::json(reply);
    ZorFormulaRecDialog dialog{ZorFormulaRecDialog::Params()};
    QSignalSpy spy(&dialog, &ZorFormulaRecDialog::sigCloseSourcePinRequested);
    dialog.recognize(picture(30, 30));
    auto *loading = dialog.findChild<QWidget *>(QStringLiteral("loadingWidget"));
    ZOR_TRY_VERIFY_WITH_TIMEOUT(loading->isHidden(), 15000);
    QCOMPARE(spy.size(), closes);
}

void TestFormulaRecDialog::storedValuesAreClamped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    QTest::newRow("copy type 9") << "FormulaRec.CopyType" << 9 << 0;
    QTest::newRow("copy type 6") << "FormulaRec.CopyType" << 6 << 0;
    QTest::newRow("copy type 5") << "FormulaRec.CopyType" << 5 << 5;
    QTest::newRow("format 9") << "FormulaRec.LatexFormat" << 9 << 2;
    QTest::newRow("format -1") << "FormulaRec.LatexFormat" << -1 << 2;
    QTest::newRow("format 4") << "FormulaRec.LatexFormat" << 4 << 4;
}

void TestFormulaRecDialog::storedValuesAreClamped()
{
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, used);
    LocalStorage.set(key, stored);
    ZorFormulaRecDialog dialog{ZorFormulaRecDialog::Params()};
    if (key.endsWith(QLatin1String("CopyType"))) {
        QCOMPARE(int(dialog.findChild<FormulaCopyMenu *>()->currentType()), used);
        QCOMPARE(dialog.findChild<ZorFlatButton *>(QStringLiteral("btnFormulaCopy"))->iconChar(),
                 FormulaCopyMenu::IconForCopyType(FormulaCopyMenu::CopyType(used)));
    } else {
        QCOMPARE(dialog.latexFormat(), used);
        auto *menu = dialog.findChild<QMenu *>(QStringLiteral("formulaSettingsMenu"));
        const QList<QAction *> formats = menu->actions().first()->menu()->actions();
        QVERIFY(formats.at(used)->isChecked());
    }
}

void TestFormulaRecDialog::ratioChangeRescalesAboutTheCursor()
{
    auto *dialog = recognized(R"({"result":["x^2","y^2"]})");
    auto *list = dialog->findChild<ZorFormulaListWidget *>();
    list->setCurrentRow(2);
    emit list->currentIndexChanged(1);
    dialog->setMinimumSize(0, 0);
    dialog->setGeometry(QRect(QPoint(100, 100), QSize(1000, 600)).marginsAdded(dialog->outerShadowMargin()));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QRect before = dialog->geometry();
    const double old = dialog->pixelRatio();
    // The only screen keeps its ratio, so the doubled window would land on a
    // screen of another ratio: the change is refused and nothing moves.
    dialog->onPixelRatioChanged(old * 2);
    QCOMPARE(dialog->pixelRatio(), old);
    QCOMPARE(dialog->geometry(), before);
    // Applying the new ratio lays everything out again and keeps the selection.
    dialog->refreshWholeLayoutForDpi(old, old * 2);
    QCOMPARE(dialog->currentFormulaIndex(), 1);
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("widget_4"))->width(), qRound(220 * old * 2));
    QCOMPARE(dialog->formulas().first()->renderScale, old * 2);
    QCOMPARE(dialog->findChild<ZorFormulaDisplayWidget *>()->formulaItems().first()->styleFormulaDistance(),
             20 * old);
}

// ---- copying ----

void TestFormulaRecDialog::latexFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mathmlMode");
    QTest::addColumn<QString>("typst");
    QTest::newRow("0 formula only") << 0 << "x^2" << "inline" << "x^2";
    QTest::newRow("1 $") << 1 << "$x^2$" << "inline" << "$x^2$";
    QTest::newRow("2 $$") << 2 << "$$\nx^2\n$$" << "block" << "$ x^2 $";
    QTest::newRow("3 \\[") << 3 << "\\[\nx^2\n\\]" << "block" << "$ x^2 $";
    QTest::newRow("4 \\(") << 4 << "\\(x^2\\)" << "inline" << "$x^2$";
    QTest::newRow("5 equation") << 5 << "\\begin{equation}\nx^2\n\\end{equation}" << "block" << "$ x^2 $";
    QTest::newRow("6 equation*") << 6 << "\\begin{equation*}\nx^2\n\\end{equation*}" << "block" << "$ x^2 $";
}

void TestFormulaRecDialog::latexFormats()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QString, mathmlMode);
    QFETCH(QString, typst);
    LocalStorage.set(QStringLiteral("FormulaRec.LatexFormat"), format);
    auto *dialog = recognized(R"({"result":["x ^ 2"]})");
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyLatexCode));
    QCOMPARE(QApplication::clipboard()->text(), text);
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyMathML));
    const QString mathml = QApplication::clipboard()->text();
    QVERIFY2(mathml.contains(mathmlMode == QLatin1String("block") ? QStringLiteral("display=\"block\"")
                                                                   : QStringLiteral("display=\"inline\"")),
             qPrintable(mathml));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyTypst));
    QCOMPARE(QApplication::clipboard()->text(), typst);
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyAsciiMath));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("x^2"));
}

void TestFormulaRecDialog::copyAllCounts()
{
    LocalStorage.set(QStringLiteral("FormulaRec.CopySuccessToast.ShowToast"), true);
    auto *dialog = recognized(R"({"result":["x^2","y","z"]})");
    QCOMPARE(dialog->currentFormulaIndex(), -1);
    auto toasts = [] {
        QStringList texts;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *toast = qobject_cast<ZorToastsMessage *>(widget))
                texts.append(toast->messageLabel()->text());
        }
        return texts;
    };
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyLatexCode));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("$$\nx^2\n$$\n$$\ny\n$$\n$$\nz\n$$"));
    QVERIFY(toasts().contains(QStringLiteral("Copied 3 LaTeX formula(s)")));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyFormulaImage));
    QVERIFY(toasts().contains(QStringLiteral("Copied 3 formula image(s)")));
    dialog->findChild<ZorFormulaListWidget *>()->setCurrentRow(2);
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyAsciiMath));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("y"));
    QVERIFY(toasts().contains(QStringLiteral("AsciiMath formula copied")));
}

void TestFormulaRecDialog::copyFormats_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 LaTeX") << 0 << "$$\nx^2\n$$\n$$\n\\frac{a}{b}\n$$";
    QTest::newRow("1 text") << 1 << "$$\nx^2\n$$\n$$\n\\frac{a}{b}\n$$";
    QTest::newRow("2 image") << 2 << QString();
    QTest::newRow("3 MathML") << 3 << "<math";
    QTest::newRow("4 AsciiMath") << 4 << "x^2\n(a)/(b)";
    QTest::newRow("5 Typst") << 5 << "$ x^2 $\n$ (a)/(b) $";
}

void TestFormulaRecDialog::copyFormats()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    auto *dialog = recognized(R"({"result":["x^2","\\frac{a}{b}"]})");
    QVERIFY(dialog->copyCurrentFormula(type));
    if (type == FormulaCopyMenu::CopyFormulaImage) {
        const QImage image = QApplication::clipboard()->image();
        QCOMPARE(image, dialog->findChild<ZorFormulaDisplayWidget *>()->allFormulasImage());
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
        return;
    }
    const QString text = QApplication::clipboard()->text();
    if (type == FormulaCopyMenu::CopyMathML) {
        QCOMPARE(text.count(QStringLiteral("<math")), 2);
        QCOMPARE(text.count(QStringLiteral("</math>\n\n<math")), 1);
        return;
    }
    QCOMPARE(text, expected);
    QVERIFY(!dialog->copyCurrentFormula(9));
}

void TestFormulaRecDialog::handEditedFormula()
{
    auto *dialog = recognized(R"({"result":["x^2"]})");
    auto *editor = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtLatexText"));
    QVERIFY(!editor->isReadOnly());
    editor->setPlainText(QStringLiteral("\\(a + b\\)"));
    QCOMPARE(dialog->formulas().first()->latexFormula(), QStringLiteral("a+b"));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyLatexCode));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\\(a + b\\)"));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyMathML));
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("display=\"inline\"")));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyTypst));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("$a+b$"));

    editor->setPlainText(QStringLiteral("\\frac{"));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("latexErrorLabel"))->isVisibleTo(dialog));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyLatexCode));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\\frac{"));
}

// A service's LaTeX with many marks on a character is shown in the editor
// with few, within the layout's time, while a copy of the unedited formula
// gives the LaTeX as it came; the rows are the shared mark rows, whole (too
// long for a formula: the answer names it) and cut to a formula's length.
void TestFormulaRecDialog::answeredMarksStayFew_data()
{
    QTest::addColumn<QString>("latex");
    for (const ZorHostileRichText &row : zorHostileRichTexts()) {
        if (row.kind != ZorHostileRichText::Plain)
            continue;
        QTest::addRow("%s", row.name) << row.text;
        if (row.text.size() > kFormulaMaxLength - 8)
            QTest::addRow("%s, cut to a formula's length", row.name) << row.text.left(kFormulaMaxLength - 8);
    }
}

void TestFormulaRecDialog::answeredMarksStayFew()
{
    QFETCH(QString, latex);
    const QByteArray reply =
        QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonArray{QStringLiteral("x") + latex}}}).toJson();
    ZorHostileTextShowing showing;
    auto *dialog = recognized(reply);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *editor = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtLatexText"));
    editor->viewport()->repaint();
    const QString fault = showing.fault(QStringLiteral("an answer of %1 characters").arg(latex.size() + 1));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    if (dialog->formulas().isEmpty())
        return;
    const QString given = dialog->formulas().first()->latexFormula();
    QCOMPARE(editor->toPlainText(), ZorRichTextBudget::withFewMarks(editor->toPlainText()));
    QVERIFY(dialog->copyCurrentFormula(FormulaCopyMenu::CopyLatexCode));
    QVERIFY(QApplication::clipboard()->text().contains(given));
    editor->selectAll();
    QTest::keySequence(editor, QKeySequence::Copy);
    QVERIFY(QApplication::clipboard()->text().contains(given));
    // The editor's own menu's Copy.
    QApplication::clipboard()->clear();
    QTimer::singleShot(0, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (auto *copy = menu->findChild<QAction *>(QStringLiteral("edit-copy")))
            copy->trigger();
        menu->close();
    });
    const QPoint at = editor->viewport()->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor->viewport(), &menuEvent);
    QTRY_VERIFY(QApplication::clipboard()->text().contains(given));
    QCOMPARE(dialog->formulas().first()->latexFormula(), given);
}

// Another program's marks pasted into the editor by every road are taken
// with few on each character, within the layout's time.
void TestFormulaRecDialog::pastedMarksStayFew_data()
{
    zorAddPastedMarkRows();
}

void TestFormulaRecDialog::pastedMarksStayFew()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    auto *dialog = recognized(R"({"result":["x^2"]})");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *editor = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtLatexText"));
    const ZorPastedMarks pasted = zorPasteMarks(editor, road, text, QStringLiteral("the LaTeX editor"));
    if (!pasted.missing.isEmpty())
        QSKIP(qPrintable(pasted.missing));
    QVERIFY2(pasted.fault.isEmpty(), qPrintable(pasted.fault));
}

// A service answer, the editor and the conversions all refuse a formula
// past the length limit and say why.
void TestFormulaRecDialog::overlongFormulasShowTheLengthMessage()
{
    const QString overlong = QStringLiteral("x+").repeated(kFormulaMaxLength / 2) + QStringLiteral("y");
    const QByteArray reply =
        QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonArray{QStringLiteral("x^2"), overlong}}}).toJson();
    auto *dialog = recognized(reply);
    QCOMPARE(dialog->formulas().size(), 1);
    const auto lastToast = [dialog] {
        const QList<ZorToastsMessage *> toasts = dialog->findChildren<ZorToastsMessage *>();
        return toasts.isEmpty() ? QString() : toasts.last()->messageLabel()->text();
    };
    QCOMPARE(lastToast(), FormulaLengthError(overlong));

    auto *editor = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtLatexText"));
    editor->setPlainText(overlong);
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("latexErrorLabel"));
    QVERIFY(error->isVisibleTo(dialog));
    QCOMPARE(error->text(), FormulaLengthError(overlong));
    QCOMPARE(dialog->formulas().first()->latexFormula(), QStringLiteral("x^2"));
    for (int type : {int(FormulaCopyMenu::CopyTypst), int(FormulaCopyMenu::CopyAsciiMath), int(FormulaCopyMenu::CopyMathML)}) {
        QVERIFY(!dialog->copyCurrentFormula(type));
        QCOMPARE(lastToast(), FormulaLengthError(overlong));
    }
    editor->setPlainText(QStringLiteral("\\frac{"));
    QCOMPARE(error->text(), QStringLiteral("LaTeX parsing failed. Please revise it."));
    delete dialog;
}

// An answer the typesetter refuses is named with its LaTeX, not dropped
// without a word; the others are listed.
void TestFormulaRecDialog::refusedFormulasAreNamed()
{
    auto *dialog = recognized(R"({"result":["x^2","\\frac{a","A\\xleftarrow[g]{f}B"]})");
    QCOMPARE(dialog->formulas().size(), 2);
    const QList<ZorToastsMessage *> toasts = dialog->findChildren<ZorToastsMessage *>();
    QVERIFY(!toasts.isEmpty());
    const QString message = toasts.last()->messageLabel()->text();
    QVERIFY2(message.contains(QStringLiteral("1 formula could not be typeset")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("\\frac{a")), qPrintable(message));
    delete dialog;
}

// Every export of all formulas names the answers it leaves out; one of a
// single formula has none to name.
void TestFormulaRecDialog::exportsOfAllNameWhatTheyLeaveOut_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("Word") << -1;
    QTest::newRow("LaTeX") << int(FormulaCopyMenu::CopyLatexCode);
    QTest::newRow("Typst") << int(FormulaCopyMenu::CopyTypst);
    QTest::newRow("AsciiMath") << int(FormulaCopyMenu::CopyAsciiMath);
    QTest::newRow("MathML") << int(FormulaCopyMenu::CopyMathML);
}

void TestFormulaRecDialog::exportsOfAllNameWhatTheyLeaveOut()
{
    QFETCH(int, type);
    UrlRecorder recorder;
    ZorStartedProgram::setUrlOpenerForTests([&recorder](const QUrl &url) {
        recorder.open(url);
        return true;
    });
    auto *dialog = recognized(R"({"result":["x^2","\\frac{a","{\\rm sin}\\,x"]})");
    QCOMPARE(dialog->formulas().size(), 2);
    const auto lastToast = [dialog] {
        const QList<ZorToastsMessage *> toasts = dialog->findChildren<ZorToastsMessage *>();
        return toasts.isEmpty() ? QString() : toasts.last()->messageLabel()->text();
    };
    const auto exportNow = [dialog, type] {
        if (type < 0)
            dialog->openDocx();
        else
            QVERIFY(dialog->copyCurrentFormula(type));
    };
    exportNow();
    const QString all = lastToast();
    QVERIFY2(all.contains(QStringLiteral("1 formula left out")) && all.contains(QStringLiteral("\\frac{a")), qPrintable(all));
    const int toasts = dialog->findChildren<ZorToastsMessage *>().size();
    dialog->findChild<ZorFormulaListWidget *>()->setCurrentRow(2);
    exportNow();
    // A single formula's export says it is done, in the copy toast of its own or the dialog's.
    const QList<ZorToastsMessage *> after = dialog->findChildren<ZorToastsMessage *>();
    QVERIFY(after.size() == toasts || !after.last()->messageLabel()->text().contains(QStringLiteral("left out")));
    ZorStartedProgram::setUrlOpenerForTests({});
    delete dialog;
}

void TestFormulaRecDialog::copyShortcut_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("closeAfterFormat");
    QTest::addColumn<bool>("closeAfterSelection");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("closed");
    const QString all = QStringLiteral("$$\nx^2\n$$\n$$\ny\n$$");
    QTest::newRow("selection, stays") << true << true << false << "x^2\n$$" << false;
    QTest::newRow("selection, closes") << true << false << true << "x^2\n$$" << true;
    QTest::newRow("format, stays") << false << false << true << all << false;
    QTest::newRow("format, closes") << false << true << false << all << true;
}

void TestFormulaRecDialog::copyShortcut()
{
    QFETCH(bool, selection);
    QFETCH(bool, closeAfterFormat);
    QFETCH(bool, closeAfterSelection);
    QFETCH(QString, clipboard);
    QFETCH(bool, closed);
    LocalStorage.set(QStringLiteral("FormulaRec.CloseAfterCopyCurrentFormat"), closeAfterFormat);
    LocalStorage.set(QStringLiteral("FormulaRec.CloseAfterCopySelectedText"), closeAfterSelection);
    auto *dialog = recognized(R"({"result":["x^2","y"]})");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *editor = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtLatexText"));
    if (selection) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(3);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
    QTest::keySequence(editor, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(!dialog->isVisible(), closed);
}

void TestFormulaRecDialog::buttonAndPopupNeverClose()
{
    LocalStorage.set(QStringLiteral("FormulaRec.CloseAfterCopyCurrentFormat"), true);
    auto *dialog = recognized(R"({"result":["x^2","y"]})");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *button = dialog->findChild<ZorFlatButton *>(QStringLiteral("btnFormulaCopy"));
    button->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("$$\nx^2\n$$\n$$\ny\n$$"));
    auto *menu = dialog->findChild<FormulaCopyMenu *>();
    dialog->showCopyMenu();
    QVERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(5).center());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("$ x^2 $\n$ y $"));
    QCOMPARE(LocalStorage.get(QStringLiteral("FormulaRec.CopyType")).toInt(), 5);
    QCOMPARE(button->iconChar(), QChar(0xE6BF));
    QVERIFY(!menu->isVisible());
    QVERIFY(dialog->isVisible());
}

void TestFormulaRecDialog::copyToastQuestion_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<bool>("showToast");
    QTest::newRow("continue") << 0 << false << true;
    QTest::newRow("continue, don't ask") << 0 << true << true;
    QTest::newRow("stop") << 1 << false << false;
    QTest::newRow("closed") << -1 << false << true;
}

void TestFormulaRecDialog::copyToastQuestion()
{
    QFETCH(int, button);
    QFETCH(bool, dontAsk);
    QFETCH(bool, showToast);
    bool asked = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        asked = true;
        auto *box = qobject_cast<ZorMsgBox *>(dialog);
        QVERIFY(box);
        box->setNotAskAgainChecked(dontAsk);
        if (button < 0)
            box->reject();
        else
            box->button(ZorMsgBox::ButtonType(button))->click();
    });
    ZorFormulaRecDialog::handleCopySuccessMessageClose();
    ZOR_TRY_VERIFY(asked);
    ZOR_TRY_COMPARE(LocalStorage.get(QStringLiteral("FormulaRec.CopySuccessToast.ShowToast")).toBool(), showToast);
    QCOMPARE(LocalStorage.get(QStringLiteral("FormulaRec.CopySuccessToast.DontAskAgain"), false).toBool(), dontAsk);
}

// ---- saving ----

void TestFormulaRecDialog::saveDefaultNames_data()
{
    QTest::addColumn<QString>("storedFilter");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::newRow("all, bmp") << "BMP Image (*.bmp)" << 0 << "all_formulas.bmp";
    QTest::newRow("second, nothing stored") << QString() << 2 << "formula_2.png";
    QTest::newRow("unknown filter") << "Nonsense (*.zzz)" << 0 << "all_formulas.png";
}

void TestFormulaRecDialog::saveDefaultNames()
{
    QFETCH(QString, storedFilter);
    QFETCH(int, row);
    QFETCH(QString, name);
    if (!storedFilter.isEmpty())
        LocalStorage.set(QStringLiteral("FormulaRec.SaveFilter"), storedFilter);
    auto *dialog = recognized(R"({"result":["x^2","y","z"]})");
    auto *list = dialog->findChild<ZorFormulaListWidget *>();
    list->setCurrentRow(row);
    QString proposed;
    zorAnswerNextDialog([&proposed](QDialog *fileDialog) {
        proposed = static_cast<QFileDialog *>(fileDialog)->selectedFiles().value(0);
        fileDialog->reject();
    });
    dialog->saveFormulaFile();
    QCOMPARE(QFileInfo(proposed).fileName(), name);
}

void TestFormulaRecDialog::saveImageFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("saved");
    QTest::newRow("png") << "f.png" << QByteArray("png") << true;
    QTest::newRow("bmp") << "f.bmp" << QByteArray("bmp") << true;
    QTest::newRow("jpeg") << "f.jpeg" << QByteArray("jpeg") << true;
    QTest::newRow("webp") << "f.webp" << QByteArray("webp") << true;
    QTest::newRow("avif") << "f.avif" << QByteArray("avif") << true;
    QTest::newRow("txt") << "f.txt" << QByteArray() << false;
}

void TestFormulaRecDialog::saveImageFormats()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QFETCH(bool, saved);
    if (format == "avif" && !QImageWriter::supportedImageFormats().contains("avif"))
        QFAIL("no AVIF image writer: the kimageformat plugins are missing");
    auto *dialog = recognized(R"({"result":["x^2","y"]})");
    QTemporaryDir folder;
    const QString path = folder.filePath(file);
    QCOMPARE(dialog->saveFormulaImageToFile(path), saved);
    if (!saved) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    QImageReader reader(path);
    QCOMPARE(reader.format(), format == "jpeg" ? QByteArray("jpeg") : format);
    QCOMPARE(reader.size(), dialog->findChild<ZorFormulaDisplayWidget *>()->allFormulasImage().size());
}

void TestFormulaRecDialog::multiFormulaSvg()
{
    auto *dialog = recognized(R"({"result":["x^2","\\frac{a}{b}","\\sqrt{y}"]})");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("all.svg"));
    QVERIFY(dialog->saveSvgToFile(path));
    int width = 0, height = 0;
    for (ZorFormulaRender *render : dialog->formulas()) {
        width = qMax(width, render->renderSize().width());
        height += render->renderSize().height();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    const QString viewBox = QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(width + 40).arg(height + 2 * 20 + 40);
    QVERIFY2(svg.contains(viewBox), qPrintable(viewBox));
    QVERIFY(svg.contains(QStringLiteral("<title>All LaTeX Formulas</title>")));
    QVERIFY(svg.contains(QStringLiteral("Generated by Zorbel - 3 formulas")));
}

void TestFormulaRecDialog::exportSvg_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("proposedPrefix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("inside");
    QTest::newRow("all, suffix added") << R"({"result":["x^2","y"]})" << 0 << "all_formulas_" << "out"
                                       << "out.svg" << "Generated by Zorbel - 2 formulas";
    QTest::newRow("one, suffix kept") << R"({"result":["x^2","y"]})" << 2 << "formula_2_" << "one.SVG"
                                      << "one.SVG" << "<svg";
}

void TestFormulaRecDialog::exportSvg()
{
    QFETCH(QString, reply);
    QFETCH(int, row);
    QFETCH(QString, proposedPrefix);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, inside);
    auto *dialog = recognized(reply.toUtf8());
    if (row > 0)
        dialog->findChild<ZorFormulaListWidget *>()->setCurrentRow(row);
    QTemporaryDir folder;
    QString proposed;
    zorAnswerNextDialog([&](QDialog *fileDialog) {
        auto *files = static_cast<QFileDialog *>(fileDialog);
        proposed = files->selectedFiles().value(0);
        files->setDirectory(folder.path());
        files->selectFile(folder.filePath(typed));
        fileDialog->accept();
    });
    dialog->exportSvg();
    QVERIFY2(QFileInfo(proposed).fileName().startsWith(proposedPrefix), qPrintable(proposed));
    QVERIFY(QFileInfo(proposed).fileName().contains(QRegularExpression(QStringLiteral("_\\d{8}_\\d{6}\\.svg$"))));
    QFile file(folder.filePath(written));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(folder.filePath(written)));
    const QString svg = QString::fromUtf8(file.readAll());
    QVERIFY2(svg.contains(inside), qPrintable(svg.left(400)));
}

void TestFormulaRecDialog::exportGraphImage()
{
    auto *dialog = recognized(R"({"result":["x^2","y"]})");
    QTemporaryDir folder;
    QString proposed;
    zorAnswerNextDialog([&](QDialog *fileDialog) {
        auto *files = static_cast<QFileDialog *>(fileDialog);
        proposed = files->selectedFiles().value(0);
        files->selectFile(folder.filePath(QStringLiteral("graph.bmp")));
        fileDialog->accept();
    });
    dialog->exportGraphImage();
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("formula_graph.png"));
    QImageReader reader(folder.filePath(QStringLiteral("graph.bmp")));
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.read(), QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32));

    // A dialog closed without a name writes nothing.
    zorAnswerNextDialog([](QDialog *fileDialog) { fileDialog->reject(); });
    dialog->exportGraphImage();
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

void TestFormulaRecDialog::docxHoldsTheSelection()
{
    auto *dialog = recognized(R"({"result":["x^2","y","\\frac{a}{b}"]})");
    QTemporaryDir folder;
    // The formulas pandoc finds in the document.
    auto ommlCount = [](const QString &path) {
        QProcess pandoc;
        pandoc.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"),
                                                QStringLiteral("native"), path});
        pandoc.waitForFinished(zorTestCeiling(60000));
        const QString native = QString::fromUtf8(pandoc.readAllStandardOutput());
        return native.count(QStringLiteral("DisplayMath")) + native.count(QStringLiteral("InlineMath"));
    };
    QVERIFY(dialog->saveDocxToFile(folder.filePath(QStringLiteral("all.docx")), false));
    QCOMPARE(ommlCount(folder.filePath(QStringLiteral("all.docx"))), 3);
    dialog->findChild<ZorFormulaListWidget *>()->setCurrentRow(3);
    QVERIFY(dialog->saveDocxToFile(folder.filePath(QStringLiteral("one.docx")), false));
    QCOMPARE(ommlCount(folder.filePath(QStringLiteral("one.docx"))), 1);
}

void TestFormulaRecDialog::openInWordWritesAPrivateFolder()
{
    UrlRecorder recorder;
    ZorStartedProgram::setUrlOpenerForTests([&recorder](const QUrl &url) {
        recorder.open(url);
        return true;
    });
    auto *dialog = recognized(R"({"result":["x^2","y"]})");
    dialog->openDocx();
    dialog->findChild<ZorFormulaListWidget *>()->setCurrentRow(2);
    dialog->openDocx();
    ZorStartedProgram::setUrlOpenerForTests({});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/formula-docx";
    QCOMPARE(recorder.urls, (QList<QUrl>{QUrl::fromLocalFile(folder + "/all_formulas.docx"),
                                         QUrl::fromLocalFile(folder + "/formula_2.docx")}));
    QVERIFY(QFile::exists(folder + "/all_formulas.docx"));
    QCOMPARE(int(QFileInfo(folder).permissions() & 0x7077),
             int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!QFile::exists(QDir::tempPath() + "/all_formulas.docx")
            || QFileInfo(QDir::tempPath() + "/all_formulas.docx").lastModified().secsTo(QDateTime::currentDateTime())
                > 60);
}

void TestFormulaRecDialog::listRowMenuSurvivesARebuild()
{
    auto *dialog = recognized(R"({"result":["x^2","y"]})");
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *list = dialog->findChild<ZorFormulaListWidget *>();
    QSignalSpy deletes(list, &ZorFormulaListWidget::deleteFormulaRequested);
    QPointer<FormulaListItem> row = list->rowWidget(1);
    bool rebuilt = false;
    // While the menu is up a new result rebuilds the list; then the user
    // picks "Delete Formula" in the menu of the row that is gone.
    QTimer::singleShot(200, [&] { list->NewFormulaList(dialog->formulas()); });
    QTimer::singleShot(400, [&] {
        rebuilt = !row;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), row->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(row, &event);
    QVERIFY(rebuilt);
    QCOMPARE(deletes.size(), 0);
    QCOMPARE(dialog->formulas().size(), 2);
}

void TestFormulaRecDialog::developerSheetOnlyInDebugBuilds()
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("res"));
    QFile sheet(folder.filePath(QStringLiteral("res/ZorFormulaRecDialog.qss")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("QWidget { background: red; }");
    sheet.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QString path = formulaDialogSheetPath();
    QDir::setCurrent(previous);
#ifdef NDEBUG
    QCOMPARE(path, QStringLiteral(":/ZorFormulaRec/ZorFormulaRecDialog.qss"));
#else
    QCOMPARE(path, QStringLiteral("./res/ZorFormulaRecDialog.qss"));
#endif
    QVERIFY(QFile::exists(QStringLiteral(":/ZorFormulaRec/ZorFormulaRecDialog.qss")));
    QCOMPARE(QImageReader(QStringLiteral(":/ZorFormulaRec/transBall")).size(), QSize(93, 93));
}

// ---- pictures ----

void TestFormulaRecDialog::windowPages_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("name");
    QTest::newRow("light") << int(ZorStyleTheme::Light) << "light";
    QTest::newRow("dark") << int(ZorStyleTheme::Dark) << "dark";
}

void TestFormulaRecDialog::windowPages()
{
    QFETCH(int, theme);
    QFETCH(QString, name);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    QImage source(360, 90, QImage::Format_RGB32);
    source.fill(Qt::white);
    {
        ZorFormulaRender render(nullptr, QStringLiteral("x^2+\\frac{a}{b}"));
        render.renderScale = 2;
        render.refreshRender();
        QPainter painter(&source);
        painter.translate(20, 10);
        render.render(&painter);
    }
    auto *dialog = recognized(R"({"result":["x^2","\\frac{a}{b}","\\sqrt{1+y^2}"]})", source);
    dialog->findChild<QCheckBox *>(QStringLiteral("cBoxOriginal"))->setChecked(true);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    ZOR_TRY_VERIFY(laidOut(dialog));
    QVERIFY(dialog->grab().save(folder + "/formularec-result-" + name + "-r1.png"));
    dialog->showCopyMenu();
    QVERIFY(QTest::qWaitForWindowExposed(dialog->findChild<FormulaCopyMenu *>(), zorTestCeiling(kZorTestWaitMs)));
    QVERIFY(dialog->findChild<FormulaCopyMenu *>()->grab().save(folder + "/formularec-copymenu-" + name + ".png"));
    dialog->findChild<FormulaCopyMenu *>()->hide();
    dialog->findChild<ZorFormulaListWidget *>()->setCurrentRow(2);
    emit dialog->findChild<ZorFormulaListWidget *>()->currentIndexChanged(1);
    const double ratio = dialog->pixelRatio();
    dialog->refreshWholeLayoutForDpi(ratio, 2 * ratio);
    dialog->updateQSS(2 * ratio);
    // The offscreen screen is smaller than the window at ratio 2.
    dialog->setMinimumSize(0, 0);
    dialog->resize(dialog->units(1310), dialog->units(690));
    ZOR_TRY_COMPARE(dialog->size(), QSize(dialog->units(1310), dialog->units(690)));
    ZOR_TRY_VERIFY(laidOut(dialog));
    QVERIFY(dialog->grab().save(folder + "/formularec-single-" + name + "-r2.png"));

    // Running text and operator names, upright in the roman face.
    auto *text = recognized(R"({"result":["\\text{für alle } x>0:\\ \\operatorname{rank} A = \\operatorname{dim} V"]})");
    text->show();
    QVERIFY(QTest::qWaitForWindowExposed(text));
    ZOR_TRY_VERIFY(laidOut(text));
    QVERIFY(text->grab().save(folder + "/formularec-text-" + name + ".png"));

    m_response = ZorTestHttpResponse::json(R"({"formulas":[]})");
    text->recognize(source);
    auto *loading = text->findChild<QWidget *>(QStringLiteral("loadingWidget"));
    QVERIFY(QTest::qWaitFor([loading] { return loading->isHidden(); }, zorTestCeiling(15000)));
    // The failure's toast, faded in.
    ZOR_TRY_VERIFY(shownWhole(text->findChild<ZorToastsMessage *>()));
    QVERIFY(text->grab().save(folder + "/formularec-failed-" + name + ".png"));
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Dark);
}

QTEST_MAIN(TestFormulaRecDialog)
#include "test_formularecdialog.moc"
