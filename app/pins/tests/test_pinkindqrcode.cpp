// The QR code window of picture pins on the offscreen platform, over codes
// drawn with qrcodegen: the list with its summary row, the window's size
// for one code and for several, which texts are links and how a link is
// opened (only on a click), and its picture in both themes as
// pin-kinds-qrcode-dialog-<theme>-r<ratio>.png (ratio 2 in the "_r2" run).
// Also the picture pin's table entry: a stored workbook is opened again
// whatever the picture's size, a new picture over 8000 wide is refused.
#include "pintesthome.h"
#include "pintestrenders.h"
#include "pinwindowmanager.h"
#include "pinwindowpixmap.h"
#include "pinwindowpixmapocrtable.h"
#include "qrcoderecdialog.h"
#include "zordialoganswer.h"
#include "zorfileutils.h"
#include "zorsettings.h"
#include "zortablerecdialog.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QtTest>

#include <qrcodegen.hpp>

namespace {

QImage codesImage(const QStringList &texts, int scale = 4)
{
    QList<qrcodegen::QrCode> codes;
    int width = 0;
    int height = 0;
    for (const QString &text : texts) {
        codes << qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        width += (codes.last().getSize() + 8) * scale;
        height = std::max(height, (codes.last().getSize() + 8) * scale);
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int left = 0;
    for (const qrcodegen::QrCode &code : codes) {
        for (int y = 0; y < code.getSize(); ++y)
            for (int x = 0; x < code.getSize(); ++x)
                if (code.getModule(x, y))
                    painter.fillRect(left + (x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
        left += (code.getSize() + 8) * scale;
    }
    return image;
}

} // namespace

class TestPinKindQrCode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void links_data();
    void links();
    void twoCodes();
    void oneCode();
    void tableEntry();
    void dialogRenders_data() { addThemeRows(); }
    void dialogRenders();
};

void TestPinKindQrCode::initTestCase()
{
    initQVariantUtils();
}

void TestPinKindQrCode::links_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("link");
    QTest::newRow("https") << "https://example.org/a" << true;
    QTest::newRow("capital scheme") << "HTTP://ab" << true;
    QTest::newRow("ftp too short") << "ftp://a" << false;
    QTest::newRow("www") << "WWW.a" << true;
    QTest::newRow("file scheme") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("plain") << "abc" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPinKindQrCode::links()
{
    QFETCH(QString, text);
    QFETCH(bool, link);
    QCOMPARE(QRCodeRecDialog::isValidUrl(text), link);
}

void TestPinKindQrCode::twoCodes()
{
    QUrl opened;
    QRCodeRecDialog::setLinkOpenerForTests([&](const QUrl &url) {
        opened = url;
        return true;
    });
    QRCodeRecDialog dialog;
    dialog.recognize(codesImage({QStringLiteral("abc"), QStringLiteral("www.example.org")}));
    QCOMPARE(dialog.list()->count(), 3);
    QCOMPARE(dialog.list()->item(0)->text(), QStringLiteral("All QR Codes (2)"));
    QCOMPARE(dialog.contentText(), QStringLiteral("abc"));
    QCOMPARE(dialog.size(), QSize(540, 320));
    QVERIFY(!dialog.isOpenLinkShown());
    QCOMPARE(dialog.buttonSpacing(), 0);
    // Nothing is opened until the button is clicked.
    dialog.onQRCodeItemSelected(1);
    QVERIFY(dialog.isOpenLinkShown());
    QCOMPARE(dialog.buttonSpacing(), 10);
    QVERIFY(opened.isEmpty());
    dialog.onOpenLinkClicked();
    QCOMPARE(opened, QUrl(QStringLiteral("http://www.example.org")));
    dialog.onQRCodeItemSelected(-1);
    QCOMPARE(dialog.contentText(), QStringLiteral("[1] abc\n\n[2] www.example.org"));
    QVERIFY(dialog.isCopyEnabled());
    QVERIFY(!dialog.isOpenLinkShown());
    QRCodeRecDialog::setLinkOpenerForTests({});
}

void TestPinKindQrCode::oneCode()
{
    QRCodeRecDialog dialog;
    dialog.recognize(codesImage({QStringLiteral("ftp://files.example.org/x")}));
    QCOMPARE(dialog.size(), QSize(420, 320));
    QVERIFY(dialog.isOpenLinkShown());
    QVERIFY(dialog.list()->parentWidget()->isHidden());
}

void TestPinKindQrCode::tableEntry()
{
    gSet.pinPosition = 2;
    PinWindowRoute::registerInstance(new PinWindowManager);
    QImage wide(8001, 20, QImage::Format_RGB32);
    wide.fill(Qt::white);
    auto *pin = PinWindowPixmap::fromQPixmap(QPixmap::fromImage(wide), nullptr);
    QVERIFY(QTest::qWaitFor([pin] { return pin->isSourceSaved(); }, 10000));
    // Refused with its message box: answered by closing it.
    zorAnswerNextDialog([](QDialog *box) { box->close(); });
    QVERIFY(!pin->ocrTableAddOn()->ocrTable());
    // A stored workbook opens without the size check or a request.
    QFile::copy(QStringLiteral(ZOR_PIN_TEST_DATA "/../../../tablerec/workbook/tests/data/openpyxl_made.xlsx"), pin->getSaveFilePath(QStringLiteral("xlsx")));
    ZorTableRecDialog *dialog = pin->ocrTableAddOn()->ocrTable();
    QVERIFY(dialog);
    dialog->close();
    PinWindowRoute::release();
}

// Two codes with the link picked, at the run's interface scale.
void TestPinKindQrCode::dialogRenders()
{
    QFETCH(int, theme);
    applyRenderTheme(theme);
    QRCodeRecDialog dialog;
    dialog.recognize(codesImage({QStringLiteral("abc"), QStringLiteral("www.example.org")}));
    QCOMPARE(dialog.size(), QSize(540, 320) * getPixelRatio());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Clicked in the list, as a user picks it.
    QListWidget *list = dialog.list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(dialog.contentText(), QStringLiteral("www.example.org"));
    QVERIFY(dialog.isOpenLinkShown());
    const QImage image = dialog.grab().toImage();
    QVERIFY(saveRenderArtifact(image, "pin-kinds-qrcode-dialog-" + renderSuffix() + ".png"));
    QCOMPARE(image.size(), dialog.size());
}

PIN_TEST_MAIN(TestPinKindQrCode)
#include "test_pinkindqrcode.moc"
