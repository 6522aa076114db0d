// The formula pin on the offscreen platform: which texts count as LaTeX,
// the length limit, the delimiters, the pin's size, its clipboard forms,
// the Word document in the user's own folder and a failed SVG write.
#include "pindatabase.h"
#include "pintesthome.h"
#include "pinwindowlatex.h"
#include "pinwindowmanager.h"
#include "zorfileutils.h"
#include "zorformulatext.h"
#include "zorlatex2mathml.h"
#include "zorsettings.h"
#include "zorshellutils.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QStandardPaths>
#include <QtTest>

class TestPinKindFormula : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void latexLike_data();
    void latexLike();
    void lengthLimit_data();
    void lengthLimit();
    void delimiters_data();
    void delimiters();
    void pinSize();
    void copiesLatexAndMathML();
    void wordDocumentInOwnFolder();
    void svgWrite();
    void formulaComesBack();
    void overlongFormulaKeepsItsRow();

private:
    PinWindowLatex *pin(const QString &latex);
    QTemporaryDir m_dir;
};

void TestPinKindFormula::initTestCase()
{
    initQVariantUtils();
}

void TestPinKindFormula::init()
{
    gSet.pinPosition = 2;
    gSet.pinSupportedType = 31;
    gSet.pinActionOnRepeatPin = 3;
    PinWindowRoute::registerInstance(new PinWindowManager);
}

void TestPinKindFormula::cleanup()
{
    PinWindowLatex::setSvgPathAskerForTests({});
    PinWindowLatex::setDocumentOpenerForTests({});
    PinWindowRoute::release();
    QFile::remove(getPinWindowDatabaseFilePath());
    QDir data(getAppDataPath(DataDir));
    for (const QString &name : data.entryList(QDir::Files))
        data.remove(name);
}

PinWindowLatex *TestPinKindFormula::pin(const QString &latex)
{
    QMimeData mime;
    mime.setText(latex);
    return qobject_cast<PinWindowLatex *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
}

void TestPinKindFormula::latexLike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("latex");
    QTest::newRow("fraction") << "\\frac{a}{b}" << true;
    QTest::newRow("dollars") << "$$x$$" << true;
    QTest::newRow("inline dollars") << "$E = mc^2$" << true;
    QTest::newRow("braced subscript") << "a_{ij}" << true;
    QTest::newRow("bare superscript") << "a^2+b^2=c^2" << true;
    QTest::newRow("prose with a number") << "x = 3 apples" << false;
    QTest::newRow("snake case") << "my_variable_name" << false;
    QTest::newRow("windows path") << "C:\\Users\\me\\file.txt" << false;
    QTest::newRow("prose with a caret") << "press ^ then type" << false;
    QTest::newRow("lone dollars") << "$$" << false;
    QTest::newRow("price") << "costs $5 today" << false;
}

void TestPinKindFormula::latexLike()
{
    QFETCH(QString, text);
    QFETCH(bool, latex);
    QCOMPARE(isLatexLike(text), latex);
}

void TestPinKindFormula::lengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("kind");
    QTest::newRow("1999") << 1999 << "Latex";
    QTest::newRow("2000") << 2000 << "Text";
}

void TestPinKindFormula::lengthLimit()
{
    QFETCH(int, length);
    QFETCH(QString, kind);
    // "x^{2}" repeated and padded with spaces to the length.
    QString text;
    while (text.size() + 6 <= length)
        text += QStringLiteral("x^{2} ");
    text += QString(length - text.size(), QLatin1Char(' '));
    text.replace(text.size() - 1, 1, QLatin1Char('y'));
    QCOMPARE(text.size(), length);
    QMimeData mime;
    mime.setText(text);
    auto *made = qobject_cast<PinWindow *>(PinWindowRoute::instance()->LoadPinWindowFromMimeData(&mime));
    QVERIFY(made);
    QCOMPARE(made->pinType(), kind);
}

void TestPinKindFormula::delimiters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bare");
    QTest::newRow("two") << "$$x$$" << "x";
    QTest::newRow("one") << " $x$ " << "x";
    QTest::newRow("three") << "$$$x$$$" << "x";
    QTest::newRow("inner blanks") << "$$ a+b $$" << "a+b";
    QTest::newRow("only dollars") << "$$" << "";
    QTest::newRow("one dollar") << "$" << "";
    QTest::newRow("none") << "\\alpha" << "\\alpha";
}

void TestPinKindFormula::delimiters()
{
    QFETCH(QString, text);
    QFETCH(QString, bare);
    QCOMPARE(stripLatexDelimiters(text), bare);
}

void TestPinKindFormula::pinSize()
{
    QCOMPARE(PinWindowLatex::pinSizeFor(QSizeF(100, 40), 2.0), QSize(240, 120));
    QCOMPARE(PinWindowLatex::pinSizeFor(QSizeF(100, 40), 1.0), QSize(120, 60));
    PinWindowLatex *formula = pin(QStringLiteral("\\frac{a}{b}"));
    QVERIFY(formula);
    const QRectF item = formula->formulaItem()->boundingRect();
    QVERIFY(item.width() > 0 && item.height() > 0);
    QCOMPARE(formula->getContentRect().size(), PinWindowLatex::pinSizeFor(item.size(), 1.0));
}

void TestPinKindFormula::copiesLatexAndMathML()
{
    PinWindowLatex *formula = pin(QStringLiteral("x^{2}"));
    QVERIFY(formula);
    formula->onDefaultCopy();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), QStringLiteral("x^{2}"));
    QCOMPARE(copied->html(), QStringLiteral("<latex>x^{2}</latex>"));
    formula->copyAsMathML();
    const QString mathml = QApplication::clipboard()->text();
    QVERIFY(mathml.contains(QLatin1String("<math")));
    QCOMPARE(mathml, Latex2MathML(QStringLiteral("x^{2}"), QStringLiteral("block")));
}

void TestPinKindFormula::wordDocumentInOwnFolder()
{
    PinWindowLatex *formula = pin(QStringLiteral("\\frac{a}{b}"));
    QVERIFY(formula);
    QString opened;
    PinWindowLatex::setDocumentOpenerForTests([&](const QString &path) {
        opened = path;
        return true;
    });
    QVERIFY(formula->openDocx());
    QCOMPARE(opened, PinWindowLatex::docxPath());
    // Not a fixed name in the shared temporary folder: this user's cache.
    QVERIFY(opened.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')));
    const QFileInfo folder(QFileInfo(opened).absolutePath());
    QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    const QString unpacked = m_dir.filePath(QStringLiteral("docx"));
    QString error;
    unzip(opened, unpacked, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QFile document(unpacked + QStringLiteral("/word/document.xml"));
    QVERIFY(document.open(QIODevice::ReadOnly));
    QVERIFY(document.readAll().contains("m:oMath"));
}

void TestPinKindFormula::svgWrite()
{
    PinWindowLatex *formula = pin(QStringLiteral("\\sqrt{2}"));
    QVERIFY(formula);
    // A name without its extension gets ".svg".
    QString suggested;
    PinWindowLatex::setSvgPathAskerForTests([&](const QString &suggestion) {
        suggested = suggestion;
        return m_dir.filePath(QStringLiteral("root"));
    });
    QVERIFY(formula->saveAsSvg());
    QVERIFY(QFileInfo(suggested).fileName().startsWith(QLatin1String("formula_")));
    QVERIFY(suggested.endsWith(QLatin1String(".svg")));
    QFile svg(m_dir.filePath(QStringLiteral("root.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    // A folder that does not exist: the failure is reported, not success.
    PinWindowLatex::setSvgPathAskerForTests(
        [&](const QString &) { return m_dir.filePath(QStringLiteral("missing/folder/root.SVG")); });
    QVERIFY(!formula->saveAsSvg());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing/folder/root.SVG"))));
}

void TestPinKindFormula::formulaComesBack()
{
    QVERIFY(pin(QStringLiteral("\\int_0^1 x\\,dx")));
    PinWindowManager *manager = restartPinManager();
    QCOMPARE(manager->pinWindows().size(), 1);
    auto *restored = qobject_cast<PinWindowLatex *>(manager->pinWindows().first());
    QVERIFY(restored);
    QCOMPARE(restored->mimeText(), QStringLiteral("\\int_0^1 x\\,dx"));
}

// A formula past the library's limit (a store written elsewhere) does not
// open; the pin says why and keeps its row and files.
void TestPinKindFormula::overlongFormulaKeepsItsRow()
{
    const QString overlong = QStringLiteral("x^{2}+").repeated(kFormulaMaxLength / 6 + 1);
    auto *pin = new PinWindowLatex(QString(), overlong);
    QCOMPARE(pin->loadError(), FormulaLengthError(overlong));
    QVERIFY(pin->loadErrorKeepsFiles());
    pin->setNoStore(true);
    delete pin;
}

PIN_TEST_MAIN(TestPinKindFormula)
#include "test_pinkindformula.moc"
