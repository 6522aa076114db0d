// The translation window's view controls and its recognised-text mode
// against a local service: display mode, "Translation"/"Original", zoom
// steps and mode, the settings menu with its stored switches and default
// languages, window sizes at the screen's ratio, the sizes kept across a
// re-request, and a pin's recognised text shown again or translated anew.
// Run at ratio 1 and (QT_FONT_DPI 192) at ratio 2.

#include "zorimagetranslateresultwidget.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"
#include "translatedialogtestsupport.h"
#include "translatetestartifacts.h"
#include "translatetestsupport.h"
#include "zortesthttpserver.h"
#include "zortesttime.h"

#include <zorbelicon.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zornetwork.h>
#include <zorpixelratio.h>
#include <zorsettings.h>
#include <zorstyletheme.h>
#include <zortogglebutton.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

QString ratioSuffix()
{
    return QStringLiteral("r%1").arg(int(std::lround(getPixelRatio())));
}

void saveRender(QWidget *widget, const QString &name)
{
    const QString path = translateTestArtifact(name);
    if (!path.isEmpty())
        widget->grab().save(path);
}

QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QMenu *subMenuNamed(QMenu *menu, const QString &title)
{
    QAction *action = actionNamed(menu, title);
    return action ? action->menu() : nullptr;
}

QAction *languageAction(QMenu *menu, const QString &code)
{
    return actionNamed(menu, getTranslateLanguageString(code));
}

// Lets a test move a splitter handle as a drag does.
struct DraggableSplitter : QSplitter
{
    using QSplitter::moveSplitter;
};

QByteArray textAnswer(const QString &translated, const QString &dst)
{
    return QJsonDocument(QJsonObject{{"result", translated}, {"srcLang", "en"}, {"dstLang", dst}}).toJson();
}

} // namespace

class TestTranslateDialogControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void imageSectionControls_data();
    void imageSectionControls();
    void textPanesGrowWithText_data();
    void textPanesGrowWithText();
    void storedDisplayMode_data();
    void storedDisplayMode();
    void showOriginalText();
    void windowOnTopAndAutoClose();
    void defaultLanguages();
    void zoomSteps_data();
    void zoomSteps();
    void zoomModeButton();
    void windowSizes_data();
    void windowSizes();
    void windowSizesOnThisScreen();
    void layoutAtThisRatio_data();
    void layoutAtThisRatio();
    void controlSizesAtThisRatio();
    void followsScreenRatio_data();
    void followsScreenRatio();
    void resultAfterTheScreenChanged();
    void imageFittedOnce();
    void contentSplitterAtMinimumHeight();
    void sizesKeptAcrossLanguageChange();
    void scaleJsonPoints();
    void recognisedCoordinates_data();
    void recognisedCoordinates();
    void recognisedResume_data();
    void recognisedResume();

private:
    ZorTranslateDialog *openImage();
    ZorTranslateDialog *openText();
    ZorTranslateDialog *openRecognised(const QJsonObject &json, const QImage &image, const QString &fallback);
    QJsonObject body(int index) const;

    QTemporaryDir m_storage;
    ZorTestHttpServer m_server;
    std::function<ZorTestHttpResponse(const ZorTestHttpRequest &)> m_reply;
    QPointer<ZorTranslateDialog> m_dialog;
};

void TestTranslateDialogControls::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ZorbelIcon::Init();
    LocalStorage.init(m_storage.filePath(QStringLiteral("local.ini")));
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    QVERIFY(m_server.listen());
    m_server.setHandler([this](const ZorTestHttpRequest &request) { return m_reply(request); });
    registerAiTranslationEndpoints(m_server.url());
    TranslateSegmentRecognizer::setFactory(
        [](const QImage &, const ZorOcr::ZorOcrParams &, QObject *parent) -> TranslateSegmentRecognizer * {
            return new CannedRecognizer(
                blockList({textBlock(QRectF(20, 20, 400, 60), QStringLiteral("Hello world")),
                           textBlock(QRectF(20, 110, 200, 60), QStringLiteral("12345"))}),
                QString(), parent);
        });
}

void TestTranslateDialogControls::init()
{
    m_server.clearRequests();
    for (const QString &key : {QStringLiteral("Translate.ImageTranslationDisplayMode"),
                               QStringLiteral("Translate.ShowOriginalText"), QStringLiteral("Translate.WindowTopmost"),
                               QStringLiteral("Translate.CloseSourcePinAfterTranslation"),
                               QStringLiteral("Translate.DefaultSourceLanguage")})
        LocalStorage.remove(key);
    // The fallback tip is a modal box; these cases do not look at it.
    LocalStorage.set(QStringLiteral("Translate.FallbackLanguageNoAsk"), true);
    LocalStorage.save();
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
    m_reply = [](const ZorTestHttpRequest &request) {
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        const QString target = sent.value("targetLang").toString();
        if (request.path() == "/api2/ai/translate/text")
            return ZorTestHttpResponse::json(textAnswer(QStringLiteral("你好，世界"), target));
        return ZorTestHttpResponse::json(
            v3Answer({okBlock("part-0-block-0", "text", "Hello world", "你好，世界"),
                      okBlock("part-0-block-1", sent.value("blocks").toArray().at(1).toObject().value("type")
                                                    .toString(),
                              "12345", "一二三四五")},
                     target));
    };
}

void TestTranslateDialogControls::cleanup()
{
    setScreenPixelRatioSourceForTests({});
    if (m_dialog)
        m_dialog->close();
    ZOR_TRY_VERIFY(!m_dialog);
}

ZorTranslateDialog *TestTranslateDialogControls::openImage()
{
    ZorTranslateDialog::ImageParams params;
    params.image = pageImage(600, 200);
    params.targetLanguage = QStringLiteral("zh-cn");
    params.ocrParams.detParams.modelPath = QStringLiteral("det.onnx");
    params.ocrParams.recParams.modelPath = QStringLiteral("rec.onnx");
    m_dialog = new ZorTranslateDialog(params);
    m_dialog->show();
    return m_dialog;
}

ZorTranslateDialog *TestTranslateDialogControls::openText()
{
    ZorTranslateDialog::TextParams params;
    params.text = QStringLiteral("Hello world");
    params.targetLanguage = QStringLiteral("zh-cn");
    m_dialog = new ZorTranslateDialog(params);
    m_dialog->show();
    return m_dialog;
}

ZorTranslateDialog *TestTranslateDialogControls::openRecognised(const QJsonObject &json, const QImage &image,
                                                                const QString &fallback)
{
    ZorTranslateDialog::OcrTextParams params;
    params.recognitionJson = json;
    params.image = image;
    params.targetLanguage = QStringLiteral("zh-cn");
    params.fallbackLanguage = fallback;
    m_dialog = new ZorTranslateDialog(params);
    m_dialog->show();
    return m_dialog;
}

QJsonObject TestTranslateDialogControls::body(int index) const
{
    return QJsonDocument::fromJson(m_server.requests().value(index).body).object();
}

void TestTranslateDialogControls::textPanesGrowWithText_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("text");
    const QString twoLines = QStringLiteral("The first line of the clipboard.\nAnd the second line below it.");
    QString long800;
    while (long800.size() < 800)
        long800 += QStringLiteral("Every word of a long text is shown, the pane scrolls past its height. ");
    long800.truncate(800);
    for (int theme : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
        const char *name = theme == ZorStyleTheme::Light ? "light" : "dark";
        QTest::newRow(qPrintable(QStringLiteral("two lines %1").arg(name))) << theme << twoLines;
        QTest::newRow(qPrintable(QStringLiteral("800 characters %1").arg(name))) << theme << long800;
    }
}

// Each pane takes the height of its text, lines never cut through, up to
// its limit; past that it scrolls, and the window stays on the screen.
void TestTranslateDialogControls::textPanesGrowWithText()
{
    QFETCH(int, theme);
    QFETCH(QString, text);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    m_reply = [text](const ZorTestHttpRequest &) {
        return ZorTestHttpResponse::json(textAnswer(text, QStringLiteral("zh-cn")));
    };
    ZorTranslateDialog::TextParams params;
    params.text = text;
    params.targetLanguage = QStringLiteral("zh-cn");
    m_dialog = new ZorTranslateDialog(params);
    m_dialog->show();
    ZorTranslateDialog *dialog = m_dialog;
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    QVERIFY(QTest::qWaitForWindowExposed(dialog, zorTestCeiling(5000)));
    const int limit = int(std::lround(220 * dialog->pixelRatio()));
    // Shown whole, or scrolling because the pane reached its limit or the
    // window the screen's height; never cut with room to spare.
    const auto fits = [&](QTextEdit *edit) {
        edit->document()->setTextWidth(edit->viewport()->width());
        const int needed = int(std::ceil(edit->document()->size().height()));
        const bool whole = edit->viewport()->height() >= needed && edit->verticalScrollBar()->maximum() == 0;
        const bool scrolls = edit->verticalScrollBar()->maximum() > 0;
        const bool atLimit = edit->height() >= limit - 1;
        const bool atScreen = dialog->screen() && dialog->height() >= dialog->screen()->availableGeometry().height() - 1;
        return (whole || (scrolls && (atLimit || atScreen))) && (whole || needed + 2 > limit - 8 || atScreen);
    };
    const auto shown = [&](QTextEdit *edit) {
        const auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("contentSplitter"));
        return QStringLiteral("%1: height %2, viewport %3, text %4, limit %5 window %6x%7 splitter %8 %9")
            .arg(edit->objectName())
            .arg(edit->height())
            .arg(edit->viewport()->height())
            .arg(int(std::ceil(edit->document()->size().height())))
            .arg(limit)
            .arg(dialog->width())
            .arg(dialog->height())
            .arg(splitter->sizes().value(0))
            .arg(splitter->sizes().value(1));
    };
    // The panes take their heights once the window has laid the text out.
    for (const char *name : {"sourceTextEdit", "translatedTextEdit"}) {
        auto *edit = dialog->findChild<QTextEdit *>(QLatin1String(name));
        QVERIFY(edit);
        ZOR_TRY_VERIFY2(fits(edit), shown(edit));
    }
    // On a screen too small for even the window's frame at this ratio the
    // panes are at their least height.
    const int least = int(std::lround(30 * dialog->pixelRatio()));
    const bool atLeast = dialog->findChild<QTextEdit *>(QStringLiteral("sourceTextEdit"))->height() <= least + 1
        && dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"))->height() <= least + 1;
    if (QScreen *screen = dialog->screen(); screen && !atLeast)
        QVERIFY2(dialog->height() <= screen->availableGeometry().height(),
                 qPrintable(QStringLiteral("window %1 high, screen %2, minimum %3")
                                .arg(dialog->height())
                                .arg(screen->availableGeometry().height())
                                .arg(dialog->minimumHeight())));
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(theme == ZorStyleTheme::Light ? "light" : "dark")
                             .arg(text.size() > 200 ? "long" : "two-lines", ratioSuffix());
    saveRender(dialog, QStringLiteral("translate-dialog-text-fit-%1.png").arg(name));
}

void TestTranslateDialogControls::imageSectionControls_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

// What a user sees change: the text panes or the image hidden, the original
// image shown in place of the translation, each choice stored.
void TestTranslateDialogControls::imageSectionControls()
{
    QFETCH(int, theme);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    const QString name = QStringLiteral("%1-%2").arg(theme == ZorStyleTheme::Light ? "light" : "dark", ratioSuffix());
    ZorTranslateDialog *dialog = openImage();
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    // The offscreen screen (800x600) squeezes a ratio-2 window below its
    // minimum; it is looked at in the size a screen of that ratio gives it.
    const QSize designed = ZorTranslateDialog::initialWindowSizes(true, dialog->pixelRatio(), QRect()).size;
    if (dialog->width() < designed.width() || dialog->height() < designed.height()) {
        dialog->setMinimumSize(ZorTranslateDialog::initialWindowSizes(true, dialog->pixelRatio(), QRect()).minimum);
        dialog->resize(designed);
        ZOR_TRY_COMPARE(dialog->size(), designed);
        // As the first fit there: the whole page, at most at 100 %.
        ImageTranslateResultWidget *view = dialog->imageResultView();
        view->fitInView(true);
        if (view->currentScale() > 1.0)
            view->showActualSizeCentered();
    }
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("displayModeComboBox"));
    auto *textPanes = dialog->findChild<QSplitter *>(QStringLiteral("contentSplitter"));
    auto *imageSection = dialog->findChild<QWidget *>(QStringLiteral("imageTranslationSection"));
    auto *toggle = dialog->findChild<ZorToggleButton *>(QStringLiteral("imageTranslationModeToggle"));
    QVERIFY(combo && textPanes && imageSection && toggle);
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("translateSettingsButton"))->isVisible());
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("imageTranslationZoomModeButton"))->isVisible());
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentData().toInt(), 0);
    QVERIFY(textPanes->isVisible() && imageSection->isVisible());
    ZOR_TRY_VERIFY(toggle->isVisible());
    // However narrow the pane, the rating text keeps off the character count.
    auto *count = dialog->findChild<QWidget *>(QStringLiteral("translatedCharacterCountLabel"));
    auto *rating = dialog->findChild<QWidget *>(QStringLiteral("ratingLabel"));
    QVERIFY(rating->mapTo(dialog, QPoint(0, 0)).x() - count->mapTo(dialog, QPoint(count->width(), 0)).x()
            >= int(std::lround(16 * dialog->pixelRatio())));
    // Nor is it cut off mid-letter: what it shows fits.
    auto *ratingText = qobject_cast<QLabel *>(rating);
    QVERIFY2(QFontMetrics(ratingText->font()).horizontalAdvance(ratingText->text()) <= ratingText->width(),
             qPrintable(ratingText->text()));
    saveRender(dialog, QStringLiteral("translate-dialog-controls-%1.png").arg(name));

    toggle->buttonAt(1)->click();
    QVERIFY(dialog->imageResultView()->showsOriginal());
    saveRender(dialog, QStringLiteral("translate-dialog-original-%1.png").arg(name));
    toggle->buttonAt(0)->click();
    QVERIFY(!dialog->imageResultView()->showsOriginal());

    combo->setCurrentIndex(combo->findData(ZorTranslateDialog::ShowImageOnly));
    QVERIFY(!textPanes->isVisible());
    QVERIFY(imageSection->isVisible());
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.ImageTranslationDisplayMode")).toInt(), 1);
    // The image takes the room the texts had.
    ZOR_TRY_VERIFY(imageSection->width() > dialog->findChild<QWidget *>(QStringLiteral("contentWidget"))->width() * 3 / 4);
    saveRender(dialog, QStringLiteral("translate-dialog-image-only-%1.png").arg(name));
    combo->setCurrentIndex(combo->findData(ZorTranslateDialog::ShowTextOnly));
    QVERIFY(textPanes->isVisible());
    QVERIFY(!imageSection->isVisible());
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.ImageTranslationDisplayMode")).toInt(), 2);

    // The menu a click on Settings opens.
    dialog->findChild<QAbstractButton *>(QStringLiteral("translateSettingsButton"))->click();
    auto *menu = dialog->findChild<QMenu *>(QStringLiteral("translateSettingsMenu"));
    ZOR_TRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 6);
    saveRender(menu, QStringLiteral("translate-dialog-settings-menu-%1.png").arg(name));
    menu->hide();
}

void TestTranslateDialogControls::storedDisplayMode_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("image only") << 1 << 1;
    QTest::newRow("7 is past the last mode") << 7 << 2;
    QTest::newRow("-3 is before the first") << -3 << 0;
}

void TestTranslateDialogControls::storedDisplayMode()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    LocalStorage.set(QStringLiteral("Translate.ImageTranslationDisplayMode"), stored);
    ZorTranslateDialog *dialog = openImage();
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("displayModeComboBox"))->currentData().toInt(), shown);
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("contentSplitter"))->isVisible(), shown != 1);
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("imageTranslationSection"))->isVisible(), shown != 2);
}

void TestTranslateDialogControls::showOriginalText()
{
    LocalStorage.set(QStringLiteral("Translate.ShowOriginalText"), false);
    openText();
    ZOR_TRY_COMPARE(m_dialog->page(), ZorTranslateDialog::Page::Content);
    auto *check = m_dialog->findChild<QCheckBox *>(QStringLiteral("showOriginalCheckBox"));
    auto *source = m_dialog->findChild<QWidget *>(QStringLiteral("sourceGroupFrame"));
    QVERIFY(!check->isChecked());
    QVERIFY(!source->isVisible());
    QVERIFY(!m_dialog->showsOriginalText());
    const QSize before = m_dialog->size();

    auto *menu = m_dialog->findChild<QMenu *>(QStringLiteral("translateSettingsMenu"));
    QAction *show = actionNamed(menu, QStringLiteral("Show original text"));
    QVERIFY(show && !show->isChecked());
    show->setChecked(true);
    QVERIFY(check->isChecked());
    QVERIFY(source->isVisible());
    QCOMPARE(m_dialog->size(), before);
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.ShowOriginalText")).toBool(), true);
    saveRender(m_dialog, QStringLiteral("translate-dialog-text-original-shown-%1.png").arg(ratioSuffix()));
}

void TestTranslateDialogControls::windowOnTopAndAutoClose()
{
    ZorTranslateDialog *dialog = openImage();
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    QVERIFY(dialog->isTopmost());
    auto *menu = dialog->findChild<QMenu *>(QStringLiteral("translateSettingsMenu"));
    QAction *onTop = actionNamed(menu, QStringLiteral("Window on top"));
    QAction *autoClose = actionNamed(menu, QStringLiteral("Auto-close Pin After Translation"));
    QVERIFY(onTop && autoClose);
    QVERIFY(onTop->isChecked());
    onTop->setChecked(false);
    QVERIFY(!dialog->isTopmost());
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.WindowTopmost")).toBool(), false);
    // The title bar's button goes the same way and the menu follows it.
    dialog->findChild<QAbstractButton *>(QStringLiteral("topMostButton"))->click();
    QVERIFY(dialog->isTopmost());
    QVERIFY(onTop->isChecked());
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.WindowTopmost")).toBool(), true);

    // Auto-close is remembered but not written until the store is saved next.
    QFile stored(m_storage.filePath(QStringLiteral("local.ini")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    autoClose->setChecked(true);
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.CloseSourcePinAfterTranslation")).toBool(), true);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), before);
}

// A default target picked in the menu becomes the program's translation
// language; a default source is stored and, when it differs, used at once.
void TestTranslateDialogControls::defaultLanguages()
{
    gSet.systemTranslateLanguage = QStringLiteral("follow_software");
    ZorTranslateDialog *dialog = openImage();
    BindTranslateDialogConfiguration(dialog);
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    auto *menu = dialog->findChild<QMenu *>(QStringLiteral("translateSettingsMenu"));
    QMenu *targets = subMenuNamed(menu, QStringLiteral("Default target language"));
    QMenu *sources = subMenuNamed(menu, QStringLiteral("Default source language"));
    QVERIFY(targets && sources);
    QVERIFY(!actionNamed(targets, QStringLiteral("Auto Detect")));
    QVERIFY(actionNamed(sources, QStringLiteral("Auto Detect")));

    languageAction(targets, QStringLiteral("ja-jp"))->trigger();
    QCOMPARE(gSet.systemTranslateLanguage, QStringLiteral("ja-jp"));
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"))->currentData().toString(),
             QStringLiteral("ja-jp"));
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(body(1).value("targetLang").toString(), QStringLiteral("ja-jp"));

    languageAction(sources, QStringLiteral("en-us"))->trigger();
    QCOMPARE(LocalStorage.get(QStringLiteral("Translate.DefaultSourceLanguage")).toString(), QStringLiteral("en-us"));
    ZOR_TRY_COMPARE(finished.count(), 3);
    QCOMPARE(body(2).value("sourceLang").toString(), QStringLiteral("en-us"));
    // The one already in effect is only stored.
    languageAction(sources, QStringLiteral("en-us"))->trigger();
    // A pause: no request is sent.
    zorTestPause(50);
    QCOMPARE(m_server.requests().size(), 3);
}

void TestTranslateDialogControls::zoomSteps_data()
{
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("percent");
    QTest::newRow("out from 15 %") << false << 0.15 << 4.0 << 5;
    QTest::newRow("out from 11 %") << false << 0.11 << 4.0 << 1;
    QTest::newRow("out from 12 %") << false << 0.12 << 4.0 << 2;
    QTest::newRow("in from 395 %, at most 400") << true << 3.95 << 4.0 << 400;
    QTest::newRow("in from 100 %") << true << 1.0 << 4.0 << 110;
    QTest::newRow("in with a maximum below 1 %") << true << 0.003 << 0.004 << 1;
}

void TestTranslateDialogControls::zoomSteps()
{
    QFETCH(bool, zoomIn);
    QFETCH(double, scale);
    QFETCH(double, maximum);
    QFETCH(int, percent);
    QCOMPARE(zoomIn ? ZorTranslateDialog::zoomInPercent(scale, maximum) : ZorTranslateDialog::zoomOutPercent(scale),
             percent);
}

void TestTranslateDialogControls::zoomModeButton()
{
    ZorTranslateDialog *dialog = openImage();
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    ImageTranslateResultWidget *view = dialog->imageResultView();
    auto *button = dialog->findChild<ZorIconButton *>(QStringLiteral("imageTranslationZoomModeButton"));
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("imageTranslationZoomLabel"));
    // A small image starts at 100 %: the button offers to fit it.
    ZOR_TRY_COMPARE(button->toolTip(), view->currentScale() < 0.999 ? QStringLiteral("Actual size")
                                                                   : QStringLiteral("Fit to window"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("imageTranslationZoomInButton"))->click();
    const int percent = int(std::lround(view->currentScale() * 100));
    QCOMPARE(label->text(), QStringLiteral("%1%").arg(percent));
    // Each click swaps between fitting the view and 100 %.
    for (int click = 0; click < 2; ++click) {
        const bool actual = dialog->isImageShownAtActualSize();
        button->click();
        QCOMPARE(dialog->isImageShownAtActualSize(), !actual);
        QCOMPARE(button->toolTip(), actual ? QStringLiteral("Actual size") : QStringLiteral("Fit to window"));
        if (!actual)
            QCOMPARE(view->currentScale(), 1.0);
    }
}

void TestTranslateDialogControls::windowSizes_data()
{
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    const QRect big(0, 0, 4000, 3000);
    QTest::newRow("image, ratio 1") << true << 1.0 << big << QSize(980, 620) << QSize(760, 480);
    QTest::newRow("image, ratio 2") << true << 2.0 << big << QSize(1960, 1240) << QSize(1520, 960);
    QTest::newRow("text, ratio 2") << false << 2.0 << big << QSize(1126, 790) << QSize(926, 770);
    QTest::newRow("image, ratio 2 on 1280x800") << true << 2.0 << QRect(0, 0, 1280, 800) << QSize(1280, 800)
                                                << QSize(1280, 800);
    QTest::newRow("image on a screen smaller than the minimum")
        << true << 1.0 << QRect(0, 0, 700, 450) << QSize(700, 450) << QSize(700, 450);
    QTest::newRow("no screen") << true << 2.0 << QRect() << QSize(1960, 1240) << QSize(1520, 960);
    QTest::newRow("ratio 0 counts as 0.01") << false << 0.0 << big << QSize(6, 4) << QSize(5, 4);
}

void TestTranslateDialogControls::windowSizes()
{
    QFETCH(bool, imageMode);
    QFETCH(double, ratio);
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    const ZorTranslateDialog::WindowSizes sizes = ZorTranslateDialog::initialWindowSizes(imageMode, ratio, available);
    QCOMPARE(sizes.size, size);
    QCOMPARE(sizes.minimum, minimum);
    QCOMPARE(ZorTranslateDialog::scaledSize(ZorTranslateDialog::waitingSize(), 2.0), QSize(1126, 344));
}

// The window as built on this screen: waiting box and minimum size at its ratio.
void TestTranslateDialogControls::windowSizesOnThisScreen()
{
    ZorTranslateDialog *dialog = openImage();
    const double ratio = dialog->pixelRatio();
    QCOMPARE(ratio, getPixelRatio());
    QCOMPARE(dialog->size(), ZorTranslateDialog::scaledSize(ZorTranslateDialog::waitingSize(), ratio));
    // The whole gradient ring shows inside the box.
    QWidget *frame = dialog->findChild<QWidget *>(QStringLiteral("waitingFrame"));
    QVERIFY(frame->parentWidget()->rect().contains(frame->geometry()));
    saveRender(dialog, QStringLiteral("translate-dialog-waiting-light-%1.png").arg(ratioSuffix()));
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    const QRect available = QGuiApplication::screenAt(QCursor::pos())
        ? QGuiApplication::screenAt(QCursor::pos())->availableGeometry()
        : QRect();
    QCOMPARE(dialog->minimumSize(), ZorTranslateDialog::initialWindowSizes(true, ratio, available).minimum);
}

void TestTranslateDialogControls::layoutAtThisRatio_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<double>>("margins");
    QTest::addColumn<double>("spacing");
    const QVector<double> none{0, 0, 0, 0};
    const QVector<double> pane{16, 16, 16, 8};
    QTest::newRow("body") << "translateBodyWidget" << none << 16.0;
    QTest::newRow("content") << "contentWidget" << none << 8.0;
    QTest::newRow("waiting box") << "waitingFrame" << QVector<double>{16, 16, 16, 16} << 0.0;
    QTest::newRow("translated section") << "translatedSection" << none << 16.0;
    QTest::newRow("source pane") << "sourceGroupFrame" << pane << 16.0;
    QTest::newRow("translated pane") << "translatedGroupFrame" << pane << 16.0;
    QTest::newRow("waiting content") << "waitingContentBlock" << none << 8.0;
    QTest::newRow("toolbar") << "translateToolbarWidget" << none << 12.0;
    QTest::newRow("image section") << "imageTranslationSection" << QVector<double>{1, 1, 1, 1} << 0.0;
    QTest::newRow("mode switch") << "imageTranslationModeWrapper" << QVector<double>{0, 12, 0, 0} << 0.0;
    QTest::newRow("image toolbar") << "imageTranslationToolbar" << QVector<double>{16, 16, 16, 16} << 16.0;
    QTest::newRow("source buttons") << "sourceButtonBlock" << none << 8.0;
    QTest::newRow("translated buttons") << "translatedButtonBlock" << none << 8.0;
    QTest::newRow("rating") << "ratingWidget" << none << 16.0;
    QTest::newRow("rating icons") << "ratingIconsBlock" << none << 8.0;
}

// Every margin and spacing of the image window follows the screen's ratio.
void TestTranslateDialogControls::layoutAtThisRatio()
{
    QFETCH(QString, name);
    QFETCH(QVector<double>, margins);
    QFETCH(double, spacing);
    ZorTranslateDialog *dialog = openImage();
    const double r = dialog->pixelRatio();
    auto near = [r](double value) { return int(std::lround(value * r)); };
    auto *widget = dialog->findChild<QWidget *>(name);
    QVERIFY(widget && widget->layout());
    QCOMPARE(widget->layout()->contentsMargins(),
             QMargins(near(margins[0]), near(margins[1]), near(margins[2]), near(margins[3])));
    QCOMPARE(widget->layout()->spacing(), near(spacing));
}

void TestTranslateDialogControls::controlSizesAtThisRatio()
{
    ZorTranslateDialog *dialog = openImage();
    const double r = dialog->pixelRatio();
    auto near = [r](double value) { return int(std::lround(value * r)); };
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("waitingIconLabel"))->size(), QSize(near(24), near(24)));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("waitingTextLabel"))->text(),
             QStringLiteral("AI translating, please wait..."));
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("languageSwapButton"))->size(), QSize(near(34), near(34)));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("errorIconLabel"))->pixmap(Qt::ReturnByValue).width(), near(128));
    QCOMPARE(dialog->findChild<QSplitter *>(QStringLiteral("contentSplitter"))->handleWidth(), near(17));
    QCOMPARE(dialog->findChild<QSplitter *>(QStringLiteral("imageTranslationSplitter"))->handleWidth(), near(17));
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("contentSplitter"))->minimumWidth(), near(300));
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("imageTranslationSection"))->minimumWidth(), near(300));
    QCOMPARE(dialog->imageResultView()->fitTopReserve, near(12) + near(34));
}

void TestTranslateDialogControls::followsScreenRatio_data()
{
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("cursorAtCentre");
    QTest::addColumn<bool>("follows");
    QTest::newRow("result, scaled about the cursor") << false << true << true;
    // Scaled about its far side the window would go back across the border.
    QTest::newRow("result, refused") << false << false << false;
    QTest::newRow("waiting box") << true << true << true;
}

// The offscreen platform has one screen of one ratio, so the test says where
// another ratio is: 2 (1 when the run is at 2) right of a border 40 px left
// of where the window's visible centre will be after a small move.
void TestTranslateDialogControls::followsScreenRatio()
{
    QFETCH(bool, waiting);
    QFETCH(bool, cursorAtCentre);
    QFETCH(bool, follows);
    if (waiting)
        m_reply = [](const ZorTestHttpRequest &) {
            ZorTestHttpResponse hanging;
            hanging.hang = true;
            return hanging;
        };
    ZorTranslateDialog *dialog = openText();
    QVERIFY(QTest::qWaitForWindowExposed(dialog, zorTestCeiling(5000)));
    if (!waiting)
        ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    QCOMPARE(dialog->page(), waiting ? ZorTranslateDialog::Page::Waiting : ZorTranslateDialog::Page::Content);
    const double before = dialog->pixelRatio();
    const double other = before < 1.5 ? 2.0 : 1.0;
    auto near = [](double value, double r) { return int(std::lround(value * r)); };
    auto *pane = dialog->findChild<QWidget *>(QStringLiteral("sourceGroupFrame"));
    auto *swap = dialog->findChild<QWidget *>(QStringLiteral("languageSwapButton"));
    QCOMPARE(pane->layout()->contentsMargins().left(), near(16, before));

    const QPoint to = dialog->pos() + QPoint(15, 10);
    const QRect inner = QRect(to, dialog->frameGeometry().size()).marginsRemoved(dialog->outerShadowMargin());
    const QPoint probe = visibleCentre(inner);
    const int border = probe.x() - 40;
    setScreenPixelRatioSourceForTests(
        [border, before, other](const QPoint &point) { return point.x() >= border ? other : before; });
    // Grown about its right side or shrunk about its left one, the window's
    // visible centre moves left.
    const QPoint farSide(other > before ? inner.right() : inner.left(), probe.y());
    const QPoint cursor = cursorAtCentre ? probe : farSide;
    QCursor::setPos(cursor);
    ZOR_TRY_COMPARE(QCursor::pos(), cursor);
    const QSize sizeBefore = dialog->size();
    dialog->move(to);
    ZOR_TRY_VERIFY(dialog->pos() == to || dialog->pixelRatio() != before);
    QCoreApplication::processEvents();
    saveRender(dialog, QStringLiteral("translate-dialog-%1moved-%2-%3.png")
                           .arg(waiting ? "waiting-" : "", ratioSuffix(), follows ? "followed" : "refused"));
    if (!follows) {
        QCOMPARE(dialog->pixelRatio(), before);
        QCOMPARE(dialog->size(), sizeBefore);
        QCOMPARE(pane->layout()->contentsMargins().left(), near(16, before));
        QCOMPARE(swap->size(), QSize(near(34, before), near(34, before)));
        return;
    }
    QCOMPARE(dialog->pixelRatio(), other);
    QCOMPARE(pane->layout()->contentsMargins(),
             QMargins(near(16, other), near(16, other), near(16, other), near(8, other)));
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("translateBodyWidget"))->layout()->spacing(), near(16, other));
    QCOMPARE(swap->size(), QSize(near(34, other), near(34, other)));
    QCOMPARE(dialog->findChild<QSplitter *>(QStringLiteral("contentSplitter"))->handleWidth(), near(17, other));
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("waitingIconLabel"))->size(),
             QSize(near(24, other), near(24, other)));
    // The language selectors show their names whole in the new font.
    for (const char *name : {"sourceLanguageComboBox", "targetLanguageComboBox"}) {
        auto *combo = dialog->findChild<QComboBox *>(QLatin1String(name));
        QVERIFY2(combo->width() >= QFontMetrics(combo->font()).horizontalAdvance(combo->currentText())
                         + near(12, other) + near(28, other),
                 name);
    }
    // Scaled about the cursor: it stays over the window.
    QVERIFY(dialog->frameGeometry().contains(cursor));
    if (waiting) {
        QCOMPARE(dialog->size(), ZorTranslateDialog::scaledSize(ZorTranslateDialog::waitingSize(), other));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        return;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    const QSize minimum = ZorTranslateDialog::scaledSize(ZorTranslateDialog::minimumTextSize(), other)
                              .boundedTo(screen->availableGeometry().size());
    QCOMPARE(dialog->minimumSize(), minimum);
    QCOMPARE(dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(other > before ? dialog->width() > sizeBefore.width() : dialog->width() < sizeBefore.width());
}

// The screen under the waiting box changed its scale before the answer came:
// the result is laid out for the new one.
void TestTranslateDialogControls::resultAfterTheScreenChanged()
{
    ZorTranslateDialog *dialog = openText();
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Waiting);
    const double before = dialog->pixelRatio();
    const double other = before < 1.5 ? 2.0 : 1.0;
    setScreenPixelRatioSourceForTests([other](const QPoint &) { return other; });
    ZOR_TRY_COMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    QCOMPARE(dialog->pixelRatio(), other);
    QCOMPARE(dialog->findChild<QWidget *>(QStringLiteral("sourceGroupFrame"))->layout()->contentsMargins().left(),
             int(std::lround(16 * other)));
}

// After the first result the window grows so that the translated image shows
// whole at 100 % (or fills the screen); a size the user chose later stays.
void TestTranslateDialogControls::imageFittedOnce()
{
    ZorTranslateDialog *dialog = openImage();
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QScreen *screen = QGuiApplication::screenAt(dialog->frameGeometry().center());
    QVERIFY(screen);
    const QSize available = screen->availableGeometry().size();
    const int pad = std::max(int(std::lround(10 * dialog->pixelRatio())), 1);
    QWidget *viewport = dialog->imageResultView()->viewport();
    const QSize image(600, 200);
    ZOR_TRY_VERIFY(dialog->size() == available
                || (viewport->width() >= image.width() + 2 * pad
                    && viewport->height() >= image.height() + 2 * pad + dialog->imageResultView()->fitTopReserve));
    QVERIFY(dialog->width() >= dialog->minimumWidth() && dialog->height() >= dialog->minimumHeight());

    const QSize chosen = dialog->minimumSize();
    dialog->resize(chosen);
    ZOR_TRY_COMPARE(dialog->size(), chosen);
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("displayModeComboBox"));
    combo->setCurrentIndex(combo->findData(ZorTranslateDialog::ShowImageOnly));
    // A pause: the window keeps the size the user chose.
    zorTestPause(50);
    QCOMPARE(dialog->size(), chosen);
}

// At its minimum height the window cannot give one pane more room, so a
// dragged handle snaps back; a taller window keeps the user's split.
void TestTranslateDialogControls::contentSplitterAtMinimumHeight()
{
    openText();
    ZOR_TRY_COMPARE(m_dialog->page(), ZorTranslateDialog::Page::Content);
    auto *splitter = static_cast<DraggableSplitter *>(m_dialog->findChild<QSplitter *>(QStringLiteral("contentSplitter")));
    m_dialog->resize(m_dialog->width(), m_dialog->minimumHeight());
    ZOR_TRY_COMPARE(m_dialog->height(), m_dialog->minimumHeight());
    const QList<int> kept = splitter->sizes();
    splitter->moveSplitter(kept.at(0) + 30, 1);
    QCOMPARE(splitter->sizes(), kept);

    const int lowSplitter = splitter->height();
    m_dialog->resize(m_dialog->width(), m_dialog->minimumHeight() + 200);
    ZOR_TRY_VERIFY(m_dialog->height() > m_dialog->minimumHeight());
    // The layout gave the splitter the window's new height.
    ZOR_TRY_VERIFY(splitter->height() > lowSplitter);
    const QList<int> before = splitter->sizes();
    splitter->moveSplitter(before.at(0) + 20, 1);
    const QList<int> dragged = splitter->sizes();
    QVERIFY(dragged.at(0) > before.at(0));
    // A pause: the split does not snap back.
    zorTestPause(20);
    QCOMPARE(splitter->sizes(), dragged);
    saveRender(m_dialog, QStringLiteral("translate-dialog-text-split-%1.png").arg(ratioSuffix()));
}

// A language picked after a result keeps the window's size and the split the
// user made between the texts and the image.
void TestTranslateDialogControls::sizesKeptAcrossLanguageChange()
{
    ZorTranslateDialog *dialog = openImage();
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    ZOR_TRY_COMPARE(finished.count(), 1);
    auto *splitter = dialog->findChild<QSplitter *>(QStringLiteral("imageTranslationSplitter"));
    const QSize chosen = dialog->size() + QSize(40, 30);
    dialog->resize(chosen);
    ZOR_TRY_COMPARE(dialog->size(), chosen);
    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    splitter->setSizes({total / 3, total - total / 3});
    const QList<int> split = splitter->sizes();

    auto *target = dialog->findChild<QComboBox *>(QStringLiteral("targetLanguageComboBox"));
    target->setCurrentIndex(target->findData(QStringLiteral("de-de")));
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Waiting);
    ZOR_TRY_COMPARE(finished.count(), 2);
    QCOMPARE(dialog->size(), chosen);
    QCOMPARE(splitter->sizes(), split);
}

void TestTranslateDialogControls::scaleJsonPoints()
{
    const QJsonArray points{QJsonArray{10, 20, 7}, QJsonArray{4}, 5};
    QCOMPARE(scaleJsonPointArray(points, 0.5), (QJsonArray{QJsonArray{5, 10, 7}, QJsonArray{4}, 5}));
    QJsonObject line{{"leftPos", QJsonArray{10, "x", 4}}, {"box", 3}};
    scaleJsonNumberArray(&line, QStringLiteral("leftPos"), 0.5);
    scaleJsonNumberArray(&line, QStringLiteral("box"), 0.5);
    scaleJsonNumberArray(nullptr, QStringLiteral("leftPos"), 0.5);
    QCOMPARE(line, (QJsonObject{{"leftPos", QJsonArray{5, 0, 2}}, {"box", 3}}));
}

void TestTranslateDialogControls::recognisedCoordinates_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<double>("imageRatio");
    QTest::addColumn<QJsonObject>("block");
    const QJsonObject pin{{"box", QJsonArray{QJsonArray{100, 50}, QJsonArray{300, 50}, QJsonArray{7}}},
                          {"rect", QJsonObject{{"x", 100}, {"y", 50}, {"width", 200}}},
                          {"pt0", "100,50"},
                          {"pt1", "1,2,3"},
                          {"averageLineThickness", 8},
                          {"sourceTextLines", QJsonArray{QJsonObject{{"box", QJsonArray{QJsonArray{100, 50}}},
                                                                     {"leftPos", QJsonArray{100, 101}}}}},
                          {"sourceText", "Hello world"}};
    const QJsonObject halved{{"box", QJsonArray{QJsonArray{50, 25}, QJsonArray{150, 25}, QJsonArray{7}}},
                             {"rect", QJsonObject{{"x", 50}, {"y", 25}, {"width", 100}}},
                             {"pt0", "50,25"},
                             {"pt1", "1,2,3"},
                             {"averageLineThickness", 4},
                             {"sourceTextLines", QJsonArray{QJsonObject{{"box", QJsonArray{QJsonArray{50, 25}}},
                                                                        {"leftPos", QJsonArray{50, 50.5}}}}},
                             {"sourceText", "Hello world"}};
    QTest::newRow("ratio 2 halves") << QJsonObject{{"version", "v3"}, {"blocks", QJsonArray{pin}}} << 2.0 << halved;
    QTest::newRow("ratio 1 keeps") << QJsonObject{{"version", "v3"}, {"blocks", QJsonArray{pin}}} << 1.0 << pin;
    QTest::newRow("already logical")
        << QJsonObject{{"version", "v3"}, {"coordinateSpace", "logical"}, {"blocks", QJsonArray{pin}}} << 2.0 << pin;
    QTest::newRow("logical inside data")
        << QJsonObject{{"version", "v3"},
                       {"data", QJsonObject{{"coordinateSpace", "logical"}, {"blocks", QJsonArray{pin}}}}}
        << 2.0 << pin;
    QTest::newRow("blocks inside data")
        << QJsonObject{{"version", "v3"}, {"data", QJsonObject{{"blocks", QJsonArray{pin}}}}} << 2.0 << halved;
}

// A pin on a ratio-2 screen stores device pixels; the window works in logical ones.
void TestTranslateDialogControls::recognisedCoordinates()
{
    QFETCH(QJsonObject, json);
    QFETCH(double, imageRatio);
    QFETCH(QJsonObject, block);
    QImage image = pageImage(600, 200);
    image.setDevicePixelRatio(imageRatio);
    ZorTranslateDialog *dialog = openRecognised(json, image, QString());
    QVERIFY(dialog->isImageMode());
    const QJsonObject shown = dialog->translationJson();
    const bool inData = json.contains("data");
    const QJsonObject space = inData && !shown.contains("coordinateSpace") ? shown.value("data").toObject() : shown;
    QCOMPARE(space.value("coordinateSpace").toString(), QStringLiteral("logical"));
    QCOMPARE(shown.contains("blocks"), !inData);
    const QJsonArray blocks = inData ? shown.value("data").toObject().value("blocks").toArray()
                                     : shown.value("blocks").toArray();
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.at(0).toObject(), block);
    // The request blocks are texts.
    const QJsonObject request = dialog->translationBlocks().at(0).toObject();
    QCOMPARE(request.value("type").toString(), QStringLiteral("text"));
    QCOMPARE(request.value("text").toString(), QStringLiteral("Hello world"));
}

void TestTranslateDialogControls::recognisedResume_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QByteArray>("requestPath"); // empty: the stored translation is shown
    const QJsonObject base{{"sourceText", "Hello world"}, {"translatedText", "你好，世界"}, {"srcLang", "en"}};
    auto stored = [&base](const QJsonObject &more) {
        QJsonObject json = base;
        for (auto it = more.begin(); it != more.end(); ++it)
            json.insert(it.key(), it.value());
        return json;
    };
    QTest::newRow("never translated") << QJsonObject{{"sourceText", "Hello world"}} << false << "" << QByteArray();
    QTest::newRow("same languages")
        << stored({{"targetLang", "zh-cn"}, {"dstLang", "zh-cn"}, {"sourceLang", "auto"}}) << false << ""
        << QByteArray();
    QTest::newRow("regional alias of the target")
        << stored({{"targetLang", "zh-cn"}, {"dstLang", "zh-CN"}, {"sourceLang", "auto"}}) << false << ""
        << QByteArray();
    QTest::newRow("into the fallback, source is the target")
        << stored({{"targetLang", "zh-cn"}, {"dstLang", "en-us"}, {"srcLang", "zh-cn"}, {"sourceLang", "auto"}})
        << false << "en-us" << QByteArray();
    QTest::newRow("another target")
        << stored({{"targetLang", "ja-jp"}, {"dstLang", "ja-jp"}, {"sourceLang", "auto"}}) << false << ""
        << QByteArray("/api2/ai/translate/text");
    // The window takes the stored source language when it offers it; one
    // it no longer offers leaves "Auto Detect", which differs.
    QTest::newRow("stored source kept") << stored({{"targetLang", "zh-cn"}, {"dstLang", "zh-cn"},
                                                   {"sourceLang", "fr-fr"}})
                                        << false << "" << QByteArray();
    QTest::newRow("source no longer offered")
        << stored({{"targetLang", "zh-cn"}, {"dstLang", "zh-cn"}, {"sourceLang", "la"}}) << false << ""
        << QByteArray("/api2/ai/translate/text");
    QTest::newRow("another target, image shown")
        << stored({{"version", "v3"},
                   {"targetLang", "ja-jp"},
                   {"dstLang", "ja-jp"},
                   {"sourceLang", "auto"},
                   {"blocks",
                    QJsonArray{QJsonObject{{"id", "part-0-block-0"},
                                           {"sourceText", "Hello world"},
                                           {"box", QJsonArray{QJsonArray{20, 20}, QJsonArray{420, 20},
                                                              QJsonArray{420, 80}, QJsonArray{20, 80}}}},
                               QJsonObject{{"id", "part-0-block-1"},
                                           {"srcText", "12345"},
                                           {"box", QJsonArray{QJsonArray{20, 110}, QJsonArray{220, 110},
                                                              QJsonArray{220, 170}, QJsonArray{20, 170}}}},
                               QJsonObject{{"id", "part-0-block-2"}}}}})
        << true << "" << QByteArray("/api2/ai/translate/image");
}

void TestTranslateDialogControls::recognisedResume()
{
    QFETCH(QJsonObject, stored);
    QFETCH(bool, withImage);
    QFETCH(QString, fallback);
    QFETCH(QByteArray, requestPath);
    m_reply = [](const ZorTestHttpRequest &request) {
        if (request.path() == "/api2/ai/translate/text")
            return ZorTestHttpResponse::json(textAnswer(QStringLiteral("你好，世界"), QStringLiteral("zh-cn")));
        return ZorTestHttpResponse::json(v3Answer({okBlock("part-0-block-0", "text", "Hello world", "你好，世界"),
                                                   okBlock("part-0-block-1", "text", "12345", "一二三四五")}));
    };
    ZorTranslateDialog *dialog = openRecognised(stored, withImage ? pageImage(600, 200) : QImage(), fallback);
    QSignalSpy finished(dialog, &ZorTranslateDialog::sigTranslateFinished);
    QCOMPARE(dialog->isImageMode(), withImage);
    if (requestPath.isEmpty()) {
        QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
        // A pause: nothing is sent.
        zorTestPause(50);
        QCOMPARE(m_server.requests().size(), 0);
        QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("sourceTextEdit"))->toPlainText(),
                 QStringLiteral("Hello world"));
        QCOMPARE(dialog->findChild<QTextEdit *>(QStringLiteral("translatedTextEdit"))->toPlainText(),
                 stored.value("translatedText").toString());
        return;
    }
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Waiting);
    ZOR_TRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().path(), requestPath);
    QCOMPARE(body(0).value("targetLang").toString(), QStringLiteral("zh-cn"));
    QCOMPARE(dialog->page(), ZorTranslateDialog::Page::Content);
    if (withImage) {
        // Texts only, and the block without any text is left out.
        QCOMPARE(body(0).value("blocks").toArray(),
                 (QJsonArray{QJsonObject{{"id", "part-0-block-0"}, {"type", "text"}, {"text", "Hello world"}},
                             QJsonObject{{"id", "part-0-block-1"}, {"type", "text"}, {"text", "12345"}}}));
        QCOMPARE(dialog->imageResultView()->blockList().size(), 2);
        saveRender(dialog, QStringLiteral("translate-dialog-recognised-light-%1.png").arg(ratioSuffix()));
    }
}

QTEST_MAIN(TestTranslateDialogControls)
#include "test_translate_dialog_controls.moc"
