#include "confwidgetlanguage.h"

#include "confstorage.h"
#include "kvconfmanage.h"

#include <zorcombobox.h>
#include <zorsystemlanguage.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace KvConf {

namespace {

struct LanguageState {
    QStringList supported;
    QString current;
    QTranslator *program = nullptr;
    QTranslator *qt = nullptr;
};

LanguageState &state()
{
    static LanguageState languages;
    return languages;
}

const QMap<QString, QString> &nativeNames()
{
    static const QMap<QString, QString> names{
        {QStringLiteral("zh-cn"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-cht"), QStringLiteral("繁體中文")},
        {QStringLiteral("en-us"), QStringLiteral("English")},
        {QStringLiteral("ja-jp"), QStringLiteral("日本語")},
        {QStringLiteral("ko-kr"), QStringLiteral("한국어")},
        {QStringLiteral("fr-fr"), QStringLiteral("Français (France)")},
        {QStringLiteral("de-de"), QStringLiteral("Deutsch (Deutschland)")},
        {QStringLiteral("es-es"), QStringLiteral("Español (España)")},
        {QStringLiteral("pt-pt"), QStringLiteral("Português (Portugal)")},
        {QStringLiteral("de-at"), QStringLiteral("Deutsch (Österreich)")},
        {QStringLiteral("de-ch"), QStringLiteral("Deutsch (Schweiz)")},
        {QStringLiteral("ru-ru"), QStringLiteral("Русский (Россия)")},
        {QStringLiteral("pt-br"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("it-it"), QStringLiteral("Italiano (Italia)")},
        {QStringLiteral("ar-eg"), QStringLiteral("العربية (مصر)")},
        {QStringLiteral("hi-in"), QStringLiteral("हिन्दी (भारत)")},
        {QStringLiteral("nl-nl"), QStringLiteral("Nederlands (Nederland)")},
        {QStringLiteral("tr-tr"), QStringLiteral("Türkçe (Türkiye)")},
        {QStringLiteral("pl-pl"), QStringLiteral("Polski (Polska)")},
        {QStringLiteral("sv-se"), QStringLiteral("Svenska (Sverige)")},
    };
    return names;
}

// Qt's own catalogue for a code, found with Qt's fallback (qt_de_DE, then qt_de).
bool loadQtTranslation(QTranslator *translator, const QString &code)
{
    const QString localeName = code == QLatin1String("zh-cht") ? QStringLiteral("zh_TW") : code;
    return translator->load(QLocale(localeName), QStringLiteral("qt"), QStringLiteral("_"),
                            QLibraryInfo::location(QLibraryInfo::TranslationsPath));
}

} // namespace

std::function<QStringList()> ConfWidgetLanguage::preferredLanguages = getPreferredLanguages;

QString ConfWidgetLanguage::translationFolder()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{appDir + QStringLiteral("/language"),
                                 appDir + QStringLiteral("/../share/zorbel/language")};
    for (const QString &folder : candidates) {
        if (QDir(folder).exists())
            return QDir::cleanPath(folder);
    }
    return QDir::cleanPath(candidates.first());
}

QStringList ConfWidgetLanguage::loadSupportLanguageCode()
{
    QStringList &codes = state().supported;
    if (!codes.isEmpty())
        return codes;
    codes << QStringLiteral("auto");
    const QStringList files = QDir(translationFolder())
                                  .entryList({QStringLiteral("*.qm")}, QDir::Files | QDir::Readable, QDir::Name);
    codes << QStringLiteral("en-us");
    for (const QString &file : files)
        codes << file.section(QLatin1Char('.'), 0, 0).toLower();
    return codes;
}

QString ConfWidgetLanguage::nativeName(const QString &code)
{
    if (code == QLatin1String("auto"))
        return QCoreApplication::translate("KvConf::ConfWidgetLanguage", "Follow the system");
    const auto it = nativeNames().constFind(code);
    if (it != nativeNames().cend())
        return *it;
    const QString name = QLocale(code).nativeLanguageName();
    return name.isEmpty() || QLocale(code).language() == QLocale::C ? code : name;
}

QString ConfWidgetLanguage::getVaildLanguageCode(QString code)
{
    const QStringList codes = loadSupportLanguageCode();
    if (code != QLatin1String("auto") && codes.contains(code))
        return code;
    const QStringList preferred = preferredLanguages ? preferredLanguages() : QStringList();
    for (QString tag : preferred) {
        if (tag == QLatin1String("zh-Hans-CN"))
            tag = QStringLiteral("zh-cn");
        tag = tag.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        if (codes.contains(tag))
            return tag;
    }
    return QStringLiteral("en-us");
}

void ConfWidgetLanguage::installTranslator(QString code)
{
    LanguageState &languages = state();
    if (code == languages.current)
        return;
    languages.current = code;
    if (code == QLatin1String("auto"))
        code = getSystemConfigLanguage();
    // A code without a translation file falls back to the source language.
    if (!loadSupportLanguageCode().contains(code))
        code = QStringLiteral("en-us");
    if (!languages.program) {
        languages.program = new QTranslator;
        languages.qt = new QTranslator;
    }
    QCoreApplication::removeTranslator(languages.program);
    QCoreApplication::removeTranslator(languages.qt);
    if (code != QLatin1String("en-us")) {
        if (languages.program->load(translationFolder() + QLatin1Char('/') + code + QStringLiteral(".qm")))
            QCoreApplication::installTranslator(languages.program);
        else
            qWarning() << "[ConfWidgetLanguage::installTranslator] Unable to load QTranslator" << "code=" << code;
        if (loadQtTranslation(languages.qt, code))
            QCoreApplication::installTranslator(languages.qt);
        else
            qWarning() << "[ConfWidgetLanguage::installTranslator] Unable to load Qt office QTranslator : " << code;
    }
    qInfo() << "[ConfWidgetLanguage::installTranslator] App Language set to: " << code;
    qApp->setProperty("AppLanguage", code);
    emit KvConfManage::instance()->sigLanguageChange();
}

ConfWidgetLanguage::ConfWidgetLanguage(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    mComboBox = new ZorComboBox(this, 1, false);
    // Entries keep their code, so a code without a name never shifts the others.
    for (const QString &code : loadSupportLanguageCode())
        mComboBox->addItem(nativeName(code), code);
    mComboBox->setMinimumWidth(int(mScale * 200));
    mComboBox->setMaximumWidth(int(mScale * 300));
    mComboBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addWidget(mComboBox, 0, Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    loadConf();
    connect(mComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfWidgetLanguage::onCurrentIndexChanged);
}

void ConfWidgetLanguage::loadConf()
{
    const int index = mComboBox->findData(ConfStorage::instance()->get<QString>(mItem->key()));
    mComboBox->setCurrentIndex(index < 0 ? 0 : index);
    refreshLabelState();
}

void ConfWidgetLanguage::onCurrentIndexChanged(int index)
{
    if (index != mComboBox->currentIndex())
        mComboBox->setCurrentIndex(index);
    const QString code = mComboBox->itemData(index).toString();
    ConfStorage *store = ConfStorage::instance();
    if (code != store->get<QString>(mItem->key()))
        store->set<QString>(mItem->key(), code);
    refreshLabelState();
}

} // namespace KvConf
