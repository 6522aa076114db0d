// The table recognition request and the window's flow around it: what is
// sent for which image size, the service on a local stub with its good and
// bad replies, closing while it works, a pin's existing workbook file and
// the window's own workbook file.

#include "recognitionwindowframe.h"
#include "zorfakejwtprovider.h"
#include "tablerectestsupport.h"
#include "zorsplitimage.h"
#include "zortablerecdialog.h"
#include "zortablerecexceltableview.h"
#include "zortablerecrequest.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorfileutils.h>
#include <zorbelicon.h>
#include <zorlocalstorage.h>
#include <zornetwork.h>
#include <zornetworkinterfacefetchjwt.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using FakeJwtProvider = ZorFakeJwtProvider;

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QByteArray reply(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

const QList<QStringList> kStubTable{{QStringLiteral("Name"), QStringLiteral("Count")},
                                    {QStringLiteral("apples"), QStringLiteral("3")},
                                    {QStringLiteral("pears"), QStringLiteral("12")}};

} // namespace

Q_DECLARE_METATYPE(ZorTestHttpResponse)

class TestTableRecRequest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void bodyForSize_data();
    void bodyForSize();
    void bandHeightByWidth_data();
    void bandHeightByWidth();
    void sizeLimits_data();
    void sizeLimits();
    void largestImageIsSplitIntoOverlappingBands();
    void serviceReplies_data();
    void serviceReplies();
    void signedOutOffersSignInAndRetry();
    void closingWhileLoadingEndsQuietly();
    void pinWorkbookFileOpensWithoutRequest();
    void closePinSignalOnlyAfterSuccess_data();
    void closePinSignalOnlyAfterSuccess();
    void ownWorkbookFilesAreUniqueAndPrivate();
    void failedCachingStillShowsTheTable();
    void unreadableFileShowsTheErrorPane();

private:
    ZorTableRecDialog *recognize(const QImage &image);
    bool waitForEnd(ZorTableRecDialog *dialog);

    QTemporaryDir m_home;
    ZorTestHttpServer m_server;
    ZorTestHttpResponse m_response;
};

void TestTableRecRequest::initTestCase()
{
    ZorbelIcon::Init();
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &) { return m_response; });
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    ZorNetwork::instance()->registerEndpoint(
        QStringLiteral("TableRecognition"),
        {m_server.url(QStringLiteral("/api2/tr/table-recognition/image")), true, {}, {}});
}

void TestTableRecRequest::init()
{
    m_server.clearRequests();
    m_response = ZorTestHttpResponse::json(
        reply({{QStringLiteral("tableData"), QString::fromLatin1(TableRecTest::workbook(kStubTable).toBase64())}}));
    LocalStorage.remove(QStringLiteral("TableRec.CloseSourcePinAfterRecognition"));
}

void TestTableRecRequest::bodyForSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("bands");
    QTest::newRow("1999x4999 whole") << QSize(1999, 4999) << "content" << 1;
    QTest::newRow("2000x100 in bands") << QSize(2000, 100) << "contents" << 1;
    QTest::newRow("100x5000 in bands") << QSize(100, 5000) << "contents" << 1;
    QTest::newRow("100x12000 three bands") << QSize(100, 12000) << "contents" << 3;
}

void TestTableRecRequest::bodyForSize()
{
    QFETCH(QSize, size);
    QFETCH(QString, key);
    QFETCH(int, bands);
    const QJsonObject body = QJsonDocument::fromJson(ZorTableRecRequest::body(picture(size.width(), size.height()))).object();
    QCOMPARE(body.value(QStringLiteral("app_id")).toString(), QStringLiteral("zorbel"));
    QCOMPARE(body.value(QStringLiteral("version")).toString(), QStringLiteral("v2"));
    QVERIFY(body.contains(key));
    QCOMPARE(body.size(), 3);
    QStringList encoded;
    if (key == QLatin1String("content"))
        encoded << body.value(key).toString();
    else
        for (const QJsonValue &value : body.value(key).toArray())
            encoded << value.toString();
    QCOMPARE(encoded.size(), bands);
    int height = 0;
    for (const QString &text : encoded) {
        const QImage decoded = QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "JPEG");
        QVERIFY(!decoded.isNull());
        QCOMPARE(decoded.width(), size.width());
        height = std::max(height, decoded.height());
    }
    QCOMPARE(height, std::min(size.height(), ZorTableRecRequest::sentWhole(size) ? size.height()
                                                                                   : ZorTableRecRequest::bandHeight(size.width())));
}

void TestTableRecRequest::bandHeightByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1999") << 1999 << 5000;
    QTest::newRow("2000") << 2000 << 4000;
    QTest::newRow("4999") << 4999 << 4000;
    QTest::newRow("5000") << 5000 << 3000;
    QTest::newRow("8000") << 8000 << 3000;
}

void TestTableRecRequest::bandHeightByWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(ZorTableRecRequest::bandHeight(width), height);
}

void TestTableRecRequest::sizeLimits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("refusal");
    const QString high = QStringLiteral("The current image is over 30000 pixels high and cannot be recognized.");
    const QString wide = QStringLiteral("The current image is over 8000 pixels wide and cannot be recognized.");
    QTest::newRow("9000x40000 is too high first") << QSize(9000, 40000) << high;
    QTest::newRow("100x30001") << QSize(100, 30001) << high;
    QTest::newRow("8001x100") << QSize(8001, 100) << wide;
    QTest::newRow("8000x30000 passes") << QSize(8000, 30000) << QString();
}

void TestTableRecRequest::sizeLimits()
{
    QFETCH(QSize, size);
    QFETCH(QString, refusal);
    QCOMPARE(ZorTableRecRequest::sizeRefusal(size), refusal);
}

void TestTableRecRequest::largestImageIsSplitIntoOverlappingBands()
{
    // One bit per pixel keeps the largest accepted image small; each row
    // carries its number so that the bands can be placed.
    QImage image(8000, 30000, QImage::Format_Mono);
    image.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        for (int bit = 0; bit < 15; ++bit)
            image.setPixel(bit, y, (y >> bit) & 1);
    }
    const int limit = ZorTableRecRequest::bandHeight(image.width());
    const QList<QImage> bands = SplitImage(image, 1, limit, ZorTableRecRequest::kBandOverlap);
    QCOMPARE(bands.size(), 11);
    int expectedTop = 0;
    int previousBottom = -1;
    for (const QImage &band : bands) {
        QVERIFY(band.height() <= limit);
        QCOMPARE(band.width(), 8000);
        int top = 0;
        for (int bit = 0; bit < 15; ++bit)
            top |= band.pixelIndex(bit, 0) << bit;
        if (previousBottom >= 0)
            QCOMPARE(previousBottom - top + 1, 150); // 5 % of 3000 shared
        QVERIFY(top >= expectedTop);
        expectedTop = top;
        previousBottom = top + band.height() - 1;
    }
    QCOMPARE(previousBottom, 29999);
}

ZorTableRecDialog *TestTableRecRequest::recognize(const QImage &image)
{
    ZorTableRecDialogParam param;
    param.image = image;
    param.recognize = true;
    auto *dialog = new ZorTableRecDialog(param);
    dialog->show();
    return dialog;
}

bool TestTableRecRequest::waitForEnd(ZorTableRecDialog *dialog)
{
    return QTest::qWaitFor([dialog] {
        return !dialog->isRecognizing() && !dialog->frame()->isLoading();
    }, 20000);
}

void TestTableRecRequest::serviceReplies_data()
{
    QTest::addColumn<ZorTestHttpResponse>("response");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("stored");
    const QString failed = QStringLiteral("Table recognition failed: %1");
    // Made once: the package's entries carry the time they were written.
    const QByteArray stub = TableRecTest::workbook(kStubTable);
    QTest::newRow("3x2 table") << ZorTestHttpResponse::json(
        reply({{QStringLiteral("tableData"), QString::fromLatin1(stub.toBase64())}}))
                               << QString() << stub;
    QTest::newRow("empty tableData") << ZorTestHttpResponse::json(reply({{QStringLiteral("tableData"), QString()}}))
                                     << failed.arg(QStringLiteral("No table data found.")) << QByteArray();
    QTest::newRow("no tableData") << ZorTestHttpResponse::json(reply({{QStringLiteral("other"), 1}}))
                                  << failed.arg(QStringLiteral("No table data found.")) << QByteArray();
    QTest::newRow("not a workbook") << ZorTestHttpResponse::json(
        reply({{QStringLiteral("tableData"), QString::fromLatin1(QByteArray("plain words").toBase64())}}))
                                    << failed.arg(QStringLiteral("Failed to load recognized table data.")) << QByteArray();
    QTest::newRow("error member") << ZorTestHttpResponse::json(reply({{QStringLiteral("error"), QStringLiteral("Quota used up")}}))
                                  << failed.arg(QStringLiteral("Quota used up")) << QByteArray();
    QTest::newRow("HTTP 500") << ZorTestHttpResponse::json("{}", 500) << QStringLiteral("*") << QByteArray();
}

void TestTableRecRequest::serviceReplies()
{
    QFETCH(ZorTestHttpResponse, response);
    QFETCH(QString, error);
    QFETCH(QByteArray, stored);
    m_response = response;
    QPointer<ZorTableRecDialog> dialog = recognize(picture(240, 120));
    QVERIFY(waitForEnd(dialog));
    QCOMPARE(m_server.requests().size(), 1);
    const ZorTestHttpRequest request = m_server.requests().first();
    QCOMPARE(request.path(), QByteArray("/api2/tr/table-recognition/image"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer test-token"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QImage sent = QImage::fromData(QByteArray::fromBase64(body.value(QStringLiteral("content")).toString().toLatin1()));
    QCOMPARE(sent.size(), QSize(240, 120));

    if (error.isEmpty()) {
        QVERIFY(dialog->errorText().isEmpty());
        QVERIFY(dialog->frame()->contentPane()->isVisible());
        QAbstractItemModel *model = dialog->tableView()->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
        QCOMPARE(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("pears"));
        QFile cached(dialog->tableFilePath());
        QVERIFY(cached.open(QIODevice::ReadOnly));
        QCOMPARE(cached.readAll(), stored);
        TableRecTest::saveArtifact(dialog, QStringLiteral("tablerec_content_beside.png"));
    } else {
        QVERIFY(dialog->errorPane()->isVisible());
        QVERIFY(!dialog->frame()->contentPane()->isVisible());
        if (error == QLatin1String("*"))
            QVERIFY2(dialog->errorText().startsWith(QStringLiteral("Table recognition failed: ")),
                     qPrintable(dialog->errorText()));
        else
            QCOMPARE(dialog->errorText(), error);
        // A reply that is no workbook leaves the cached file as it was.
        QCOMPARE(QFileInfo(dialog->tableFilePath()).size(), 0);
        if (QTest::currentDataTag() == QLatin1String("no tableData"))
            TableRecTest::saveArtifact(dialog, QStringLiteral("tablerec_error_pane.png"));
    }
    delete dialog;
}

// Signed out, the window says why in the words of the other services' windows
// and offers Sign in and Retry; a retry once signed in sends the same picture.
void TestTableRecRequest::signedOutOffersSignInAndRetry()
{
    ZorNetwork::instance()->registerFetchJWTInterface(
        [](QObject *parent) { return new ZorSignedOutJwtProvider(parent); });
    auto restore = qScopeGuard([] {
        ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    });
    const QByteArray stub = TableRecTest::workbook(kStubTable);
    m_response = ZorTestHttpResponse::json(reply({{QStringLiteral("tableData"), QString::fromLatin1(stub.toBase64())}}));
    QPointer<ZorTableRecDialog> dialog = recognize(picture(240, 120));
    QVERIFY(waitForEnd(dialog));
    QCOMPARE(m_server.requests().size(), 0);
    QCOMPARE(dialog->errorText(), QStringLiteral("Tables are read by Zorbel's online service, which needs you to be "
                                                 "signed in to a Zorbel account. Sign in, then select Retry. Text "
                                                 "recognition and QR codes work on this computer without it."));
    auto *signIn = dialog->findChild<QAbstractButton *>(QStringLiteral("tableRecSignInButton"));
    auto *retry = dialog->findChild<QAbstractButton *>(QStringLiteral("tableRecRetryButton"));
    QVERIFY(signIn && signIn->isVisible());
    QVERIFY(retry && retry->isVisible());
    TableRecTest::saveArtifact(dialog, QStringLiteral("tablerec_signed_out.png"));

    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new FakeJwtProvider(parent); });
    QTest::mouseClick(retry, Qt::LeftButton);
    QVERIFY(waitForEnd(dialog));
    QCOMPARE(m_server.requests().size(), 1);
    QVERIFY(dialog->errorText().isEmpty());
    QCOMPARE(dialog->tableView()->model()->rowCount(), 3);
    delete dialog;
}

void TestTableRecRequest::closingWhileLoadingEndsQuietly()
{
    m_response.hang = true;
    QPointer<ZorTableRecDialog> dialog = recognize(picture(300, 200));
    QSignalSpy closePin(dialog.data(), &ZorTableRecDialog::sigCloseSourcePinRequested);
    QVERIFY(QTest::qWaitFor([this] { return m_server.requests().size() == 1; }, 10000));
    QVERIFY(dialog->isRecognizing());
    QVERIFY(dialog->frame()->isLoading());
    TableRecTest::saveArtifact(dialog, QStringLiteral("tablerec_loading_pane.png"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->close();
    ZOR_TRY_VERIFY(dialog.isNull());
    QCOMPARE(closePin.count(), 0);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestTableRecRequest::pinWorkbookFileOpensWithoutRequest()
{
    const QString path = m_home.filePath(QStringLiteral("pin.xlsx"));
    const QByteArray bytes = TableRecTest::workbook(kStubTable);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QDateTime written = QFileInfo(path).lastModified();
    ZorTableRecDialogParam param;
    param.image = picture(200, 100);
    param.tableFilePath = path;
    param.recognize = false;
    ZorTableRecDialog dialog(param);
    QSignalSpy closePin(&dialog, &ZorTableRecDialog::sigCloseSourcePinRequested);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(kZorTestWaitMs)));
    ZOR_TRY_VERIFY(dialog.frame()->contentPane()->isVisible());
    QCOMPARE(dialog.tableView()->model()->rowCount(), 3);
    // A pause: a table given with the picture asks nothing of the server.
    zorTestPause(100);
    QCOMPARE(m_server.requests().size(), 0);
    QCOMPARE(closePin.count(), 0);
    QCOMPARE(dialog.tableFilePath(), path);
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

void TestTableRecRequest::closePinSignalOnlyAfterSuccess_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("closeSignals");
    QTest::newRow("success") << true << 1;
    QTest::newRow("failure") << false << 0;
}

void TestTableRecRequest::closePinSignalOnlyAfterSuccess()
{
    QFETCH(bool, succeeds);
    QFETCH(int, closeSignals);
    LocalStorage.set(QStringLiteral("TableRec.CloseSourcePinAfterRecognition"), true);
    if (!succeeds)
        m_response = ZorTestHttpResponse::json(reply({{QStringLiteral("tableData"), QString()}}));
    QPointer<ZorTableRecDialog> dialog = recognize(picture(200, 100));
    QSignalSpy closePin(dialog.data(), &ZorTableRecDialog::sigCloseSourcePinRequested);
    QVERIFY(waitForEnd(dialog));
    QCOMPARE(closePin.count(), closeSignals);
    delete dialog;
}

void TestTableRecRequest::ownWorkbookFilesAreUniqueAndPrivate()
{
    ZorTableRecDialogParam param;
    ZorTableRecDialog first(param);
    ZorTableRecDialog second(param);
    QVERIFY(!first.tableFilePath().isEmpty());
    QVERIFY(first.tableFilePath() != second.tableFilePath());
    for (const QString &path : {first.tableFilePath(), second.tableFilePath()}) {
        const QFileInfo info(path);
        QVERIFY(info.fileName().startsWith(QStringLiteral("zorbel_table_rec_")));
        QVERIFY(info.fileName().endsWith(QStringLiteral(".xlsx")));
        QCOMPARE(info.absolutePath(), QFileInfo(getTempFileName(QString())).absoluteFilePath());
        QVERIFY(info.exists());
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }
}

void TestTableRecRequest::failedCachingStillShowsTheTable()
{
    // A parent that is a regular file: the workbook file cannot be written.
    const QString blocker = m_home.filePath(QStringLiteral("blocker"));
    QFile block(blocker);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    ZorTableRecDialogParam param;
    param.tableFilePath = blocker + QStringLiteral("/table.xlsx");
    param.tableData = TableRecTest::workbook(kStubTable);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^\\[ZorTableRecDialog::setTableData\\] Failed to cache table file: ")));
    ZorTableRecDialog dialog(param);
    QCOMPARE(dialog.tableView()->model()->rowCount(), 3);
    QVERIFY(dialog.errorText().isEmpty());
    QVERIFY(!QFileInfo::exists(param.tableFilePath));
}

void TestTableRecRequest::unreadableFileShowsTheErrorPane()
{
    const QString path = m_home.filePath(QStringLiteral("broken.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK broken");
    file.close();
    for (bool asBytes : {false, true}) {
        ZorTableRecDialogParam param;
        if (asBytes)
            param.tableData = "PK broken";
        else
            param.tableFilePath = path;
        ZorTableRecDialog dialog(param);
        dialog.show();
        QVERIFY(dialog.errorPane()->isVisible());
        QCOMPARE(dialog.errorText(), QStringLiteral("Failed to load recognized table data."));
    }
}

QTEST_MAIN(TestTableRecRequest)
#include "test_tablerec_request.moc"
