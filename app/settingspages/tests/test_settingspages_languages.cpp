// The language rows of the "System" page over the real store: the fallback
// row follows the translation mode, an empty fallback reads as English, and
// a chosen translation language is stored and named, and an OCR language
// whose model is missing asks for its download first.

#include "conflanguage.h"
#include "ocrlanguageconfig.h"
#include "ocrlanguagemenu.h"
#include "settingspagestestsupport.h"
#include "zortesthttpserver.h"

#include <zordownload.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

using namespace SettingsPagesTest;

namespace {

const QString kFallback = QStringLiteral("System.Translate.FallbackLanguage");
const QString kMode = QStringLiteral("System.Translate.TranslationMode");

// The separator the window puts under a row, if any.
QFrame *lineBelow(QWidget *row)
{
    auto *grid = qobject_cast<QGridLayout *>(row->parentWidget()->layout());
    int r = 0, c = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(row), &r, &c, &rs, &cs);
    QLayoutItem *below = grid->itemAtPosition(r + 1, 0);
    return below ? qobject_cast<QFrame *>(below->widget()) : nullptr;
}

} // namespace

class TestSettingsPagesLanguages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void emptyFallbackReadsAsEnglish();
    void switchHidesTheLanguage();
    void modeHidesTheRow();
    void translationLanguageIsStoredAndNamed();
    void missingOcrModelAsksForItsDownload();

private:
    KvConf::ConfWidgetFallbackLanguage *fallbackRow();

    QTemporaryDir m_dir;
    QTemporaryDir m_models;
    ZorTestHttpServer m_server;
    KvConf::ConfigurationWindow *m_window = nullptr;
};

// No model on disk; the language pack server answers 404.
void TestSettingsPagesLanguages::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    QVERIFY(m_server.listen());
    m_server.setHandler([](const ZorTestHttpRequest &) {
        ZorTestHttpResponse response;
        response.status = 404;
        return response;
    });
    ZorOcr::LanguageConfigParams params;
    params.buildInModelPath = m_models.filePath(QStringLiteral("shipped"));
    params.downloadModelPath = m_models.filePath(QStringLiteral("OcrModel"));
    params.langPackDownloadUrl = QStringList{m_server.url(QStringLiteral("/ZorOcrBin/"))};
    ZorOcr::LanguageConfig::Init(params, QStringLiteral("follow_software,zh-cn,en-us,ko-kr"));
    QVERIFY(ZorOcr::LanguageConfig::getInstance());
}

void TestSettingsPagesLanguages::init()
{
    storeClock() = storeClock().addSecs(60);
    ConfStorage::instance()->set(kMode, 1);
    m_window = openPage(QStringLiteral("System"));
    QVERIFY(m_window);
}

KvConf::ConfWidgetFallbackLanguage *TestSettingsPagesLanguages::fallbackRow()
{
    return rowFor<KvConf::ConfWidgetFallbackLanguage>(m_window, kFallback);
}

void TestSettingsPagesLanguages::emptyFallbackReadsAsEnglish()
{
    ConfStorage::instance()->set(kFallback + QStringLiteral(".fallbackLanguage"), QString());
    const QDateTime stored = changeTime(kFallback + QStringLiteral(".fallbackLanguage"));
    m_window = openPage(QStringLiteral("System"));
    KvConf::ConfWidgetFallbackLanguage *row = fallbackRow();
    QVERIFY(row);
    QCOMPARE(row->languageButton()->text(), QStringLiteral("English"));
    QCOMPARE(ConfStorage::instance()->get<QString>(kFallback + QStringLiteral(".fallbackLanguage")), QString());
    QCOMPARE(changeTime(kFallback + QStringLiteral(".fallbackLanguage")), stored);
    QCOMPARE(row->getLabelWidget(), row->checkBox());
}

void TestSettingsPagesLanguages::switchHidesTheLanguage()
{
    KvConf::ConfWidgetFallbackLanguage *row = fallbackRow();
    QVERIFY(row);
    QVERIFY(row->checkBox()->isChecked());
    row->checkBox()->click();
    QVERIFY(row->languageButton()->isHidden());
    QVERIFY(!ConfStorage::instance()->get<bool>(kFallback + QStringLiteral(".enableFallbackLanguage")));
    row->checkBox()->click();
    QVERIFY(!row->languageButton()->isHidden());
    QVERIFY(ConfStorage::instance()->get<bool>(kFallback + QStringLiteral(".enableFallbackLanguage")));
}

void TestSettingsPagesLanguages::modeHidesTheRow()
{
    KvConf::ConfWidgetFallbackLanguage *row = fallbackRow();
    QVERIFY(row);
    QCoreApplication::processEvents();
    // The row ends its group here; a separator under it would follow it too.
    QFrame *line = lineBelow(row);
    QVERIFY(!row->isHidden() && !row->checkBox()->isHidden());
    ConfStorage::instance()->set(kMode, 2);
    QVERIFY(row->isHidden());
    QVERIFY(row->checkBox()->isHidden());
    QVERIFY(!line || line->isHidden());
    ConfStorage::instance()->set(kMode, 1);
    QVERIFY(!row->isHidden() && !row->checkBox()->isHidden());
    QVERIFY(!line || !line->isHidden());
}

void TestSettingsPagesLanguages::translationLanguageIsStoredAndNamed()
{
    auto *row = rowFor<ConfLanguage>(m_window, QStringLiteral("System.Translate.Language"));
    QVERIFY(row);
    QCOMPARE(row->button()->text(), QStringLiteral("Follow Software"));
    row->onTranslateLanguageChanged(QStringLiteral("ja-jp"));
    QCOMPARE(ConfStorage::instance()->get<QString>(QStringLiteral("System.Translate.Language")),
             QStringLiteral("ja-jp"));
    QCOMPARE(row->button()->text(), QStringLiteral("Japanese"));
    QVERIFY(rowFor<ConfLanguage>(m_window, QStringLiteral("System.Text Recognition.Language")));
}

// Choosing a language from the row's menu whose model is not on disk opens
// the download window; cancelling it stores nothing and keeps the button.
void TestSettingsPagesLanguages::missingOcrModelAsksForItsDownload()
{
    const QString key = QStringLiteral("System.Text Recognition.Language");
    auto *row = rowFor<ConfLanguage>(m_window, key);
    QVERIFY(row);
    const QString before = ConfStorage::instance()->get<QString>(key);
    const QString shownBefore = row->button()->text();
    const QDateTime stamped = changeTime(key);
    bool offered = false;
    bool downloadAsked = false;
    QTimer menuAnswer;
    menuAnswer.setInterval(20);
    connect(&menuAnswer, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuAnswer.stop();
        for (QAction *action : menu->findChildren<QAction *>()) {
            if (action->property("LanguageCode").toString() != QLatin1String("ko-kr"))
                continue;
            offered = true;
            zorAnswerNextDialog([&downloadAsked](QDialog *dialog) {
                auto *download = qobject_cast<LanguageDownloadDialog *>(dialog);
                downloadAsked = download != nullptr;
                if (download)
                    download->cancelButton()->click();
                else
                    dialog->reject();
            });
            action->trigger();
        }
        menu->close();
    });
    menuAnswer.start();
    row->button()->click();
    QVERIFY(offered);
    QVERIFY(downloadAsked);
    QCOMPARE(ConfStorage::instance()->get<QString>(key), before);
    QCOMPARE(changeTime(key), stamped);
    QCOMPARE(row->button()->text(), shownBefore);
    ZorDownload::getInstance()->cancelAll();
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesLanguages)

#include "test_settingspages_languages.moc"
