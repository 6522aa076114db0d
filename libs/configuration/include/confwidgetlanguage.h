#pragma once

// The interface language row, and the program's two translators (its own
// texts and Qt's), switched by language code ("en-us", "zh-cn"; "auto"
// follows the system).

#include "configitemwidget.h"
#include "zorconfiguration_export.h"

#include <QStringList>

class QComboBox;

namespace KvConf {

class ZORCONFIGURATION_EXPORT ConfWidgetLanguage : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetLanguage(ConfItem *item, QWidget *parent);
    void loadConf() override;
    void onCurrentIndexChanged(int index);
    QComboBox *comboBox() const { return mComboBox; }

    // "auto", "en-us", then the codes of the translation files by name; built once.
    static QStringList loadSupportLanguageCode();
    static QString getVaildLanguageCode(QString code);
    static void installTranslator(QString code);
    // The folder of the program's translation files: "language" beside the
    // executable, else the installed share/zorbel/language.
    static QString translationFolder();
    // Shown name of a code, never empty.
    static QString nativeName(const QString &code);
    // The system's preferred language tags; tests put in their own.
    static std::function<QStringList()> preferredLanguages;

private:
    QComboBox *mComboBox = nullptr;
};

} // namespace KvConf
