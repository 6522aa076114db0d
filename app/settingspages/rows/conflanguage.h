#pragma once

// The language rows of the "System" page: a button showing the OCR or the
// translation target language that opens the language list, and the
// translation fallback (a switch and its language), whose row shows only
// while translation is "Image to Text".

#include "confdefwidgets.h"

namespace ZorOcr {
struct OcrLanguageInfo;
}
class QCheckBox;

class ConfLanguage : public KvConf::ConfDefWidgetButton
{
    Q_OBJECT
public:
    enum ConfLanguageType { OcrLanguage = 0, TranslateLanguage = 1 };

    ConfLanguage(KvConf::ConfItem *item, QWidget *parent, ConfLanguageType type);
    static KvConf::ConfigItemWidget *CreatConfOcrLanguage(KvConf::ConfItem *item, QWidget *parent);
    static KvConf::ConfigItemWidget *CreatConfTranslateLanguage(KvConf::ConfItem *item, QWidget *parent);

    void loadConf() override;
    void onBtnClicked();
    void onOcrLanguageChanged(const ZorOcr::OcrLanguageInfo &info);
    void onTranslateLanguageChanged(const QString &code);

    QPushButton *button() const { return mButton; }

private:
    QString displayName(const QString &code) const;

    ConfLanguageType mType;
};

namespace KvConf {

class ConfWidgetFallbackLanguage : public ConfigItemWidget
{
    Q_OBJECT
public:
    ConfWidgetFallbackLanguage(ConfItem *item, QWidget *parent);
    static ConfigItemWidget *CreatConfWidget(ConfItem *item, QWidget *parent);

    void loadConf() override;
    void retranslateUi() override;
    void onCheckBoxToggled(bool checked);
    void onLanguageButtonClicked();
    void onTranslateLanguageChanged(const QString &code);
    void refreshTranslationModeVisible();

    // The editor on the open settings page, if any: the translation mode's
    // change hook reaches it through this.
    static ConfWidgetFallbackLanguage *shown();

    QCheckBox *checkBox() const { return mCheckBox; }
    QPushButton *languageButton() const { return mButton; }

private:
    QString fallbackLanguage() const;

    QCheckBox *mCheckBox = nullptr;
    QPushButton *mButton = nullptr;
};

} // namespace KvConf
