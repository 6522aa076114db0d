// The language rows of the "System" page over the real store: the fallback
// row follows the translation mode, an empty fallback reads as English, and
// a chosen translation language is stored and named.

#include "conflanguage.h"
#include "settingspagestestsupport.h"

#include <QCheckBox>
#include <QGridLayout>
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

private:
    KvConf::ConfWidgetFallbackLanguage *fallbackRow();

    QTemporaryDir m_dir;
    KvConf::ConfigurationWindow *m_window = nullptr;
};

void TestSettingsPagesLanguages::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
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

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesLanguages)

#include "test_settingspages_languages.moc"
