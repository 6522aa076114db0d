// The text recognition window: given texts, recognition of a rendered line
// with the build's models (hidden direct copy and shown), copying with the
// shortcut and at closing, failures, and its frame's sizes.
#include "ocrconfirmeddialog.h"
#include "ocrlanguageconfig.h"
#include "recognitionwindowframe.h"
#include "zorpasteroads.h"
#include "zortesttime.h"

#include <zorflatbutton.h>
#include <zorimageview.h>
#include <zorlocalstorage.h>
#include <zorocrmodels.h>
#include <zorstyletheme.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>

#include <QtTest>

namespace {

// Black text on white, large enough for the recognition models.
QImage textLine(const QString &text, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return image;
}

QString squeezed(QString text)
{
    return text.remove(QLatin1Char(' ')).trimmed();
}

// Watches for the window ever being shown.
class ShowWatch : public QObject
{
public:
    bool shown = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown = true;
        return false;
    }
};

// The picture of a shown widget once its layouts posted so far are done.
void saveArtifact(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->grab().save(QDir(folder).filePath(name));
}

} // namespace

class TestOcrConfirmedDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fontSizeSteps_data();
    void fontSizeSteps();
    void textSizeFollowsTheRatio_data();
    void textSizeFollowsTheRatio();
    void selectedTextIsHighlightedOnTheImage();
    void initTestCase();
    void init();
    void givenTextShowsWithoutRecognition_data();
    void givenTextShowsWithoutRecognition();
    void pastedMarksStayFew_data();
    void pastedMarksStayFew();
    void directCopyOfARenderedLine();
    void failingRequestEndsDirectCopyAtOnce();
    void directCopyWithoutImage_data();
    void directCopyWithoutImage();
    void copyShortcut_data();
    void copyShortcut();
    void copyOnCloseAndCopyButton();
    void staleResultAfterALanguageChange();
    void optionMenusRenderAgain();
    void frameSizes_data();
    void frameSizes();
    void zoomAndRatioChangeSteps();
    void renders_data();
    void renders();

private:
    // Model files that do not exist: the engine refuses the request.
    ZorOcr::OcrLanguageInfo languageWithoutModels() const
    {
        ZorOcr::OcrLanguageInfo missing;
        missing.languageCode = QStringLiteral("ko-kr");
        missing.recModelFilePath = m_home.filePath(QStringLiteral("none.bin"));
        missing.detModelFilePath = m_home.filePath(QStringLiteral("none.bin"));
        return missing;
    }

    QTemporaryDir m_home;
    const QString m_line = QStringLiteral("Hello Zorbel 2026");
};

void TestOcrConfirmedDialog::initTestCase()
{
    LocalStorage.init(m_home.filePath(QStringLiteral("LocalStorage.data")));
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = QStringLiteral(ZOR_OCR_MODEL_DIR);
    params.downloadModelPath = m_home.filePath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = QStringList{QStringLiteral("http://127.0.0.1:9/ZorOcrBin/")};
    qApp->setProperty("AppLanguage", QStringLiteral("en-us"));
    ZorOcr::LanguageConfig::Init(params, QStringLiteral("follow_software,en-us,ko-kr"));
    ZorOcr::LanguageConfig::getInstance()->setDefaultLanguage(QStringLiteral("en-us"));
    // Toasts stay quiet: they are top-level windows of their own.
    LocalStorage.set(QStringLiteral("Ocr.SuccessToast.ShowToast"), false);
    LocalStorage.set(QStringLiteral("Ocr.NoTextToast.ShowToast"), false);
}

void TestOcrConfirmedDialog::init()
{
    QApplication::clipboard()->setText(QStringLiteral("old"));
    for (const char *key : {"Ocr.CopyTextOnClose", "Ocr.CloseAfterCopyAllText", "Ocr.CloseAfterCopySelectedText"})
        LocalStorage.remove(QString::fromLatin1(key));
}

void TestOcrConfirmedDialog::givenTextShowsWithoutRecognition_data()
{
    QTest::addColumn<bool>("removeSpaces");
    QTest::addColumn<QString>("shown");
    QTest::newRow("as given") << false << QStringLiteral("a b\tc\nd\u3000e");
    QTest::newRow("spaces removed, line breaks kept") << true << QStringLiteral("abc\nde");
}

void TestOcrConfirmedDialog::givenTextShowsWithoutRecognition()
{
    QFETCH(bool, removeSpaces);
    QFETCH(QString, shown);
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("a b\tc\nd\u3000e");
    param.image = textLine(m_line, QSize(600, 120));
    param.showLanguage = true;
    param.removeSpaces = removeSpaces;
    OcrConfirmedDialog dialog(param);
    QCOMPARE(dialog.textEdit()->toPlainText(), shown);
    QVERIFY(!dialog.frame()->isLoading());
    QVERIFY(dialog.frame()->contentPane()->isVisibleTo(&dialog));
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("languageBlock"))->isVisibleTo(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zorbel Text Recognition"));
}

// Text the user pastes or drops into the recognised text is what he then
// sees, edits, copies and has spoken: every road takes it in with few marks
// on each character, within the layout's time.
void TestOcrConfirmedDialog::pastedMarksStayFew_data()
{
    zorAddPastedMarkRows();
}

void TestOcrConfirmedDialog::pastedMarksStayFew()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Hello");
    param.image = textLine(m_line, QSize(600, 120));
    OcrConfirmedDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTextEdit *edit = dialog.textEdit();
    const ZorPastedMarks pasted = zorPasteMarks(edit, road, text, QStringLiteral("the recognised text"));
    if (!pasted.missing.isEmpty())
        QSKIP(qPrintable(pasted.missing));
    QVERIFY2(pasted.fault.isEmpty(), qPrintable(pasted.fault));
}

void TestOcrConfirmedDialog::directCopyOfARenderedLine()
{
    OcrConfirmedDialogParam param;
    param.image = textLine(m_line, QSize(600, 120));
    param.languageCode = QStringLiteral("en-us");
    param.showLanguage = true;
    param.directCopy = true;
    auto *dialog = new OcrConfirmedDialog(param);
    ShowWatch watch;
    dialog->installEventFilter(&watch);
    QSignalSpy recognised(dialog, &OcrConfirmedDialog::sigRecognitionFinished);
    QCOMPARE(dialog->exec(), 1);
    QCOMPARE(recognised.count(), 1);
    QCOMPARE(squeezed(QApplication::clipboard()->text()), squeezed(m_line));
    QVERIFY(!watch.shown);
    delete dialog;
}

void TestOcrConfirmedDialog::failingRequestEndsDirectCopyAtOnce()
{
    OcrConfirmedDialogParam param;
    param.image = textLine(m_line, QSize(600, 120));
    param.directCopy = true;
    OcrConfirmedDialog dialog(param);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OcrConfirmedDialog::onZorOcrError")));
    dialog.startOcr(languageWithoutModels());
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
}

void TestOcrConfirmedDialog::directCopyWithoutImage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("no image, no text") << QString() << 0 << QStringLiteral("old");
    QTest::newRow("given text") << QStringLiteral("given") << 1 << QStringLiteral("given");
}

// Nothing to recognise: exec() returns at once instead of waiting forever.
void TestOcrConfirmedDialog::directCopyWithoutImage()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QString, clipboard);
    OcrConfirmedDialogParam param;
    param.text = text;
    param.directCopy = true;
    OcrConfirmedDialog dialog(param);
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
}

void TestOcrConfirmedDialog::copyShortcut_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("closeAfterAll");
    QTest::addColumn<bool>("closeAfterSelected");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("closes");
    QTest::newRow("all, defaults") << false << true << false << "first line\nsecond line" << true;
    QTest::newRow("all, stays open") << false << false << false << "first line\nsecond line" << false;
    QTest::newRow("selection, defaults") << true << true << false << "line\nsecond" << false;
    QTest::newRow("selection, closes") << true << true << true << "line\nsecond" << true;
}

void TestOcrConfirmedDialog::copyShortcut()
{
    QFETCH(bool, selection);
    QFETCH(bool, closeAfterAll);
    QFETCH(bool, closeAfterSelected);
    QFETCH(QString, copied);
    QFETCH(bool, closes);
    LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopyAllText"), closeAfterAll);
    LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopySelectedText"), closeAfterSelected);
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("first line\nsecond line");
    OcrConfirmedDialog dialog(param);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    if (selection) {
        QTextCursor cursor = dialog.textEdit()->textCursor();
        cursor.setPosition(6);
        cursor.setPosition(17, QTextCursor::KeepAnchor);
        dialog.textEdit()->setTextCursor(cursor);
    }
    dialog.textEdit()->setFocus();
    QTest::keySequence(dialog.textEdit(), QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(finished.count(), closes ? 1 : 0);
}

void TestOcrConfirmedDialog::copyOnCloseAndCopyButton()
{
    LocalStorage.set(QStringLiteral("Ocr.CopyTextOnClose"), true);
    LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopySelectedText"), false);
    {
        OcrConfirmedDialogParam param;
        param.text = QStringLiteral("alpha beta");
        OcrConfirmedDialog dialog(param);
        dialog.show();
        QTextCursor cursor = dialog.textEdit()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        dialog.textEdit()->setTextCursor(cursor);
        QTest::keySequence(dialog.textEdit(), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha"));
        // The copy kept the window: closing copies again, as the pane is then.
        dialog.textEdit()->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("old"));
        dialog.close();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha beta"));
    }
    {
        OcrConfirmedDialogParam param;
        param.text = QStringLiteral("gamma");
        OcrConfirmedDialog dialog(param);
        dialog.show();
        dialog.findChild<QAbstractButton *>(QStringLiteral("btnCopyText"))->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("gamma"));
        QApplication::clipboard()->setText(QStringLiteral("old"));
        dialog.close();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("old"));
    }
}

void TestOcrConfirmedDialog::staleResultAfterALanguageChange()
{
    OcrConfirmedDialogParam param;
    param.image = textLine(m_line, QSize(600, 120));
    param.languageCode = QStringLiteral("en-us");
    param.showLanguage = true;
    OcrConfirmedDialog dialog(param);
    QSignalSpy recognised(&dialog, &OcrConfirmedDialog::sigRecognitionFinished);
    QVERIFY(dialog.frame()->isLoading());
    // Another language while the first request runs: only its answer counts.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("OcrConfirmedDialog::onZorOcrError")));
    dialog.startOcr(languageWithoutModels());
    ZOR_TRY_VERIFY(!dialog.frame()->isLoading());
    // A pause past the first request's reading: its answer is not shown.
    zorTestPause(3000);
    QCOMPARE(recognised.count(), 0);
    QVERIFY(dialog.textEdit()->toPlainText().isEmpty());
    QCOMPARE(dialog.languageCode(), QStringLiteral("ko-kr"));
}

void TestOcrConfirmedDialog::fontSizeSteps_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("points");
    QTest::newRow("Large") << "Large" << 1 << 19;
    QTest::newRow("Medium") << "Medium" << 0 << 15;
    QTest::newRow("Small") << "Small" << -1 << 11;
}

void TestOcrConfirmedDialog::fontSizeSteps()
{
    QFETCH(QString, entry);
    QFETCH(int, step);
    QFETCH(int, points);
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Some text");
    OcrConfirmedDialog dialog(param);
    QCOMPARE(dialog.baseFontSize(), 15);
    QMenu *fontSize = nullptr;
    for (QAction *each : dialog.layoutMenu()->actions()) {
        if (each->text() == QStringLiteral("Font Size"))
            fontSize = each->menu();
    }
    QVERIFY(fontSize);
    for (QAction *each : fontSize->actions()) {
        if (each->text() == entry)
            each->trigger();
    }
    QCOMPARE(LocalStorage.get(QStringLiteral("Ocr.TextFontSize")).toInt(), step);
    QCOMPARE(dialog.textEdit()->document()->defaultFont().pixelSize(),
             ZorStyleTheme::ptToPx(points, dialog.frame()->pixelRatio()));
    // A new window starts with the stored step.
    OcrConfirmedDialog next(param);
    QCOMPARE(next.textEdit()->document()->defaultFont().pixelSize(),
             ZorStyleTheme::ptToPx(points, next.frame()->pixelRatio()));
    LocalStorage.remove(QStringLiteral("Ocr.TextFontSize"));
}

void TestOcrConfirmedDialog::textSizeFollowsTheRatio_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("points");
    QTest::newRow("Medium at ratio 2") << 0 << 2.0 << 15;
    QTest::newRow("Large at ratio 2") << 1 << 2.0 << 19;
    QTest::newRow("Small at ratio 1.5") << -1 << 1.5 << 11;
}

// The text pane's size is refreshed with the rest of the window when the
// window comes to a screen of another ratio.
void TestOcrConfirmedDialog::textSizeFollowsTheRatio()
{
    QFETCH(int, step);
    QFETCH(double, ratio);
    QFETCH(int, points);
    LocalStorage.set(QStringLiteral("Ocr.TextFontSize"), step);
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Some text");
    OcrConfirmedDialog dialog(param);
    dialog.frame()->refreshLayoutForRatio(ratio);
    const int pixels = ZorStyleTheme::ptToPx(points, ratio);
    QCOMPARE(dialog.textEdit()->document()->defaultFont().pixelSize(), pixels);
    QVERIFY2(dialog.textEdit()->styleSheet().contains(QStringLiteral("font-size: %1px").arg(pixels)),
             qPrintable(dialog.textEdit()->styleSheet()));
    LocalStorage.remove(QStringLiteral("Ocr.TextFontSize"));
}

void TestOcrConfirmedDialog::selectedTextIsHighlightedOnTheImage()
{
    ZorOcr::TextLine line;
    line.text = QStringLiteral("hello world");
    line.box = ZorOcr::TextBox({QPointF(10, 10), QPointF(230, 10), QPointF(230, 40), QPointF(10, 40)});
    for (int i = 0; i < line.text.size(); ++i) {
        line.leftPos.append(float(i * 20));
        line.centerPos.append(float(i * 20 + 10));
        // The space has no width: no region of its own.
        line.rightPos.append(float(i == 5 ? i * 20 : i * 20 + 20));
    }
    ZorOcr::TextBlock block;
    block.textLines = {line};
    block.box = line.box;
    OcrConfirmedDialogParam param;
    param.image = textLine(line.text, QSize(300, 60));
    param.ocrResult.blocks = {block};
    param.languageCode = QStringLiteral("en-us");
    OcrConfirmedDialog dialog(param);
    ZorImageView *view = dialog.frame()->originalImageView();
    QTextCursor cursor = dialog.textEdit()->textCursor();
    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    dialog.textEdit()->setTextCursor(cursor);
    QVERIFY(view->highlightedRegions().isEmpty());
    QAction *highlight = nullptr;
    for (QAction *each : dialog.layoutMenu()->actions()) {
        if (each->text() == QStringLiteral("Highlight Selected Text"))
            highlight = each;
    }
    QVERIFY(highlight);
    highlight->trigger();
    QCOMPARE(LocalStorage.get(QStringLiteral("Ocr.HighlightSelectedText")).toBool(), true);
    // Regions skip the zero-width space: "world" is regions 5 to 9.
    QCOMPARE(view->highlightedRegions(), (QList<int>{5, 6, 7, 8, 9}));
    dialog.resize(700, 500);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    saveArtifact(&dialog, QStringLiteral("ocr_window_highlight.png"));
    dialog.layoutMenu()->adjustSize();
    saveArtifact(dialog.layoutMenu(), QStringLiteral("ocr_layout_menu.png"));
    highlight->trigger();
    QVERIFY(view->highlightedRegions().isEmpty());
    LocalStorage.remove(QStringLiteral("Ocr.HighlightSelectedText"));
}

void TestOcrConfirmedDialog::optionMenusRenderAgain()
{
    OcrConfirmedDialogParam param;
    param.image = textLine(m_line, QSize(600, 120));
    param.languageCode = QStringLiteral("en-us");
    param.showLanguage = true;
    OcrConfirmedDialog dialog(param);
    ZOR_TRY_VERIFY_WITH_TIMEOUT(!dialog.frame()->isLoading(), 30000);
    QCOMPARE(squeezed(dialog.textEdit()->toPlainText()), squeezed(m_line));
    QVERIFY(dialog.textEdit()->toPlainText().contains(QLatin1Char(' ')));
    auto action = [](QMenu *menu, const QString &text) -> QAction * {
        for (QAction *each : menu->actions()) {
            if (each->text() == text)
                return each;
        }
        return nullptr;
    };
    QSignalSpy removeSpaces(&dialog, &OcrConfirmedDialog::sigRemoveSpacesChanged);
    action(dialog.layoutMenu(), QStringLiteral("Remove Spaces"))->trigger();
    QCOMPARE(removeSpaces.count(), 1);
    QCOMPARE(removeSpaces.at(0).at(0).toBool(), true);
    QCOMPARE(dialog.textEdit()->toPlainText(), squeezed(m_line));
    action(dialog.layoutMenu(), QStringLiteral("MultiLine"))->trigger();
    QCOMPARE(LocalStorage.get(QStringLiteral("Ocr.LayoutType")).toInt(), 2);
    QMenu *autoClose = action(dialog.copySettingsMenu(), QStringLiteral("Auto-close Window"))->menu();
    action(autoClose, QStringLiteral("Copy All Text"))->trigger();
    QCOMPARE(LocalStorage.get(QStringLiteral("Ocr.CloseAfterCopyAllText")).toBool(), false);
    // The language menu lists the configuration's languages, the current
    // one marked.
    const QList<QAction *> languages = dialog.languageMenu()->actions();
    QCOMPARE(languages.size(), 3);
    QVERIFY(languages.at(1)->isChecked());
    LocalStorage.remove(QStringLiteral("Ocr.LayoutType"));
}

void TestOcrConfirmedDialog::frameSizes_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("wide image above") << QSize(1000, 200) << 1.0 << QSize(560, 440) << Qt::Vertical;
    QTest::newRow("image beside") << QSize(1000, 400) << 1.0 << QSize(520, 360) << Qt::Horizontal;
    QTest::newRow("no image beside") << QSize() << 1.0 << QSize(520, 360) << Qt::Horizontal;
    QTest::newRow("ratio 2 beside") << QSize(1000, 400) << 2.0 << QSize(1040, 720) << Qt::Horizontal;
}

void TestOcrConfirmedDialog::frameSizes()
{
    QFETCH(QSize, imageSize);
    QFETCH(double, ratio);
    QFETCH(QSize, minimum);
    QFETCH(Qt::Orientation, orientation);
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("text");
    if (imageSize.isValid()) {
        param.image = QImage(imageSize, QImage::Format_RGB32);
        param.image.fill(Qt::gray);
    }
    OcrConfirmedDialog dialog(param);
    RecognitionWindowFrame *frame = dialog.frame();
    // The screen is 1440 × 900 at most here, so nothing is limited. The
    // minimum is the window's own, or wider where the action row with the
    // check box needs it.
    const QSize found = frame->minimumSizeFor(ratio, QRect());
    QCOMPARE(found.height(), minimum.height());
    QVERIFY2(found.width() >= minimum.width(), qPrintable(QString::number(found.width())));
    if (ratio == 1.0) {
        // At its narrowest every action button shows its whole text.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
        dialog.resize(1, dialog.height());
        QCoreApplication::processEvents();
        for (ZorFlatButton *button : dialog.findChildren<ZorFlatButton *>()) {
            if (button->isVisibleTo(&dialog))
                QVERIFY2(button->width() >= button->sizeHint().width() && !button->text().isEmpty(),
                         qPrintable(button->text() + QStringLiteral(" %1 of %2").arg(button->width())
                                                         .arg(button->sizeHint().width())));
        }
        QCheckBox *showOriginal = frame->showOriginalCheckBox();
        if (showOriginal->isVisibleTo(&dialog))
            QVERIFY2(showOriginal->width() >= showOriginal->sizeHint().width(),
                     qPrintable(QStringLiteral("the check box %1 of %2").arg(showOriginal->width())
                                    .arg(showOriginal->sizeHint().width())));
    }
    QCOMPARE(frame->splitter()->orientation(), orientation);
    const bool imageFirst = frame->splitter()->indexOf(frame->imageFrame()) == 0;
    QCOMPARE(imageFirst, orientation == Qt::Vertical);
    QCOMPARE(frame->showOriginalCheckBox()->isVisibleTo(&dialog), imageSize.isValid());
    QCOMPARE(frame->splitter()->handleWidth(), imageSize.isValid() ? 17 : 0);
    QCOMPARE(RecognitionFrameMath::handleWidth(true, 2.0), 34);
    QCOMPARE(RecognitionFrameMath::handleWidth(true, 0.005), 0);
    QCOMPARE(RecognitionFrameMath::scaled(24, 2.0), 48);
    QCOMPARE(RecognitionFrameMath::scaled(200, 0.005), 2);
}

void TestOcrConfirmedDialog::zoomAndRatioChangeSteps()
{
    QCOMPARE(RecognitionFrameMath::zoomInTarget(0.95, 1.0), 1.0);
    QCOMPARE(RecognitionFrameMath::zoomInTarget(1.0, 4.0), 1.1);
    QCOMPARE(RecognitionFrameMath::zoomOutTarget(0.11), 0.01);
    QCOMPARE(RecognitionFrameMath::zoomOutTarget(0.25), 0.15);
    // A window of 824 × 612 at ratio 1 moved to ratio 2, cursor at its
    // top-left corner: twice the size, the corner stays under the cursor.
    const QRect inner(100, 100, 824, 612);
    QCOMPARE(RecognitionFrameMath::scaleAboutCursor(inner, 1.0, 2.0, QPoint(100, 100)), QRect(100, 100, 1648, 1224));
    QCOMPARE(RecognitionFrameMath::scaleAboutCursor(inner, 1.0, 2.0, QPoint(512, 406)),
             QRect(-312, -206, 1648, 1224));
}

void TestOcrConfirmedDialog::renders_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<int>("theme");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("loading");
    QTest::newRow("wide_light") << QSize(900, 160) << 0 << 1.0 << false;
    QTest::newRow("tall_light") << QSize(360, 480) << 0 << 1.0 << false;
    QTest::newRow("wide_dark") << QSize(900, 160) << 1 << 1.0 << false;
    QTest::newRow("tall_dark") << QSize(360, 480) << 1 << 1.0 << false;
    QTest::newRow("tall_light_ratio2") << QSize(360, 480) << 0 << 2.0 << false;
    QTest::newRow("wide_dark_ratio2") << QSize(900, 160) << 1 << 2.0 << false;
    QTest::newRow("loading_light") << QSize(600, 120) << 0 << 1.0 << true;
    QTest::newRow("loading_dark") << QSize(600, 120) << 1 << 1.0 << true;
}

void TestOcrConfirmedDialog::renders()
{
    QFETCH(QSize, imageSize);
    QFETCH(int, theme);
    QFETCH(double, ratio);
    QFETCH(bool, loading);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    OcrConfirmedDialogParam param;
    param.image = textLine(imageSize.width() > imageSize.height() ? m_line : QStringLiteral("Zorbel"), imageSize);
    param.showLanguage = true;
    param.languageCode = QStringLiteral("en-us");
    OcrConfirmedDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(5000)));
    if (!loading)
        ZOR_TRY_VERIFY_WITH_TIMEOUT(!dialog.frame()->isLoading(), 30000);
    if (ratio != 1.0) {
        dialog.frame()->refreshLayoutForRatio(ratio);
        const QSize wanted = dialog.size() * ratio;
        dialog.resize(wanted);
        ZOR_TRY_COMPARE(dialog.size(), wanted);
    }
    saveArtifact(&dialog, QStringLiteral("ocr_window_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    if (!loading)
        QCOMPARE(squeezed(dialog.textEdit()->toPlainText()),
                 squeezed(imageSize.width() > imageSize.height() ? m_line : QStringLiteral("Zorbel")));
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
}

QTEST_MAIN(TestOcrConfirmedDialog)
#include "test_ocrconfirmeddialog.moc"
