#include "conflanguage.h"

#include "confstorage.h"
#include "kvconfmanage.h"
#include "ocrlanguagemenu.h"
#include "zorocrmodels.h"
#include "zorsettings.h"
#include "zortranslatelanguage.h"
#include "zortranslatelanguagemenu.h"
#include "zortranslucency.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kFallbackDefault = QStringLiteral("en-us");

QMenu *languagePopup(const QString &title, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    ZorWidget::CutToPaintedBody(menu);
    return menu;
}

QPointer<KvConf::ConfWidgetFallbackLanguage> gShownFallback;

} // namespace

ConfLanguage::ConfLanguage(KvConf::ConfItem *item, QWidget *parent, ConfLanguageType type)
    : ConfDefWidgetButton(item, parent)
    , mType(type)
{
    loadConf();
    connect(mButton, &QPushButton::clicked, this, &ConfLanguage::onBtnClicked);
}

KvConf::ConfigItemWidget *ConfLanguage::CreatConfOcrLanguage(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfLanguage(item, parent, OcrLanguage);
}

KvConf::ConfigItemWidget *ConfLanguage::CreatConfTranslateLanguage(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfLanguage(item, parent, TranslateLanguage);
}

QString ConfLanguage::displayName(const QString &code) const
{
    return mType == OcrLanguage ? ZorOcr::getLanguageString(code) : getTranslateLanguageString(code);
}

void ConfLanguage::loadConf() { mButton->setText(displayName(ConfStorage::instance()->get<QString>(mItem->key()))); }

// The OCR list fetches a missing language pack first and reports a choice
// only once the pack is there; a cancelled download reports nothing.
void ConfLanguage::onBtnClicked()
{
    QMenu *menu = languagePopup(tr("Language"), this);
    const QString current = ConfStorage::instance()->get<QString>(mItem->key());
    if (mType == TranslateLanguage) {
        auto *languages = new TranslateLanguageMenu(current, menu);
        connect(languages, &TranslateLanguageMenu::sigLanguageChanged, this, &ConfLanguage::onTranslateLanguageChanged);
    } else {
        auto *languages = new OcrLanguageMenu(current, menu, this);
        connect(languages, &OcrLanguageMenu::sigLanguageChanged, this, &ConfLanguage::onOcrLanguageChanged);
    }
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void ConfLanguage::onOcrLanguageChanged(const ZorOcr::OcrLanguageInfo &info)
{
    ConfStorage::instance()->set(mItem->key(), info.languageCode);
    loadConf();
    refreshLabelState();
}

void ConfLanguage::onTranslateLanguageChanged(const QString &code)
{
    ConfStorage::instance()->set(mItem->key(), code);
    loadConf();
    refreshLabelState();
}

namespace KvConf {

ConfWidgetFallbackLanguage::ConfWidgetFallbackLanguage(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    mCheckBox = new QCheckBox(parent);
    mLabelWidget = mCheckBox;
    mButton = new QPushButton(this);
    mButton->setProperty("class", QStringLiteral("ColorSelectButton"));
    layout->addWidget(mButton);
    layout->addStretch();
    connect(mCheckBox, &QCheckBox::toggled, this, &ConfWidgetFallbackLanguage::onCheckBoxToggled);
    connect(mButton, &QPushButton::clicked, this, &ConfWidgetFallbackLanguage::onLanguageButtonClicked);
    gShownFallback = this;
    retranslateUi();
    loadConf();
    // Once the window has put the row and its separator in the grid.
    QTimer::singleShot(0, this, &ConfWidgetFallbackLanguage::refreshTranslationModeVisible);
}

ConfigItemWidget *ConfWidgetFallbackLanguage::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetFallbackLanguage(item, parent);
}

ConfWidgetFallbackLanguage *ConfWidgetFallbackLanguage::shown() { return gShownFallback; }

// An empty stored language reads as English; nothing is stored for it.
QString ConfWidgetFallbackLanguage::fallbackLanguage() const
{
    const QString code = ConfStorage::instance()->get<QString>(mItem->key() + QStringLiteral(".fallbackLanguage"));
    return code.isEmpty() ? kFallbackDefault : code;
}

void ConfWidgetFallbackLanguage::retranslateUi()
{
    mCheckBox->setText(QCoreApplication::translate("QObject", "Enable fallback language"));
    mButton->setText(getTranslateLanguageString(fallbackLanguage()));
}

void ConfWidgetFallbackLanguage::loadConf()
{
    {
        const QSignalBlocker quiet(mCheckBox);
        mCheckBox->setChecked(
            ConfStorage::instance()->get<bool>(mItem->key() + QStringLiteral(".enableFallbackLanguage")));
    }
    mButton->setText(getTranslateLanguageString(fallbackLanguage()));
    mButton->setVisible(mCheckBox->isChecked());
    refreshLabelState();
    refreshTranslationModeVisible();
}

void ConfWidgetFallbackLanguage::onCheckBoxToggled(bool checked)
{
    ConfStorage::instance()->set(mItem->key() + QStringLiteral(".enableFallbackLanguage"), checked);
    mButton->setVisible(checked);
    refreshLabelState();
}

void ConfWidgetFallbackLanguage::onLanguageButtonClicked()
{
    QMenu *menu = languagePopup(tr("Fallback Language"), this);
    auto *languages = new TranslateLanguageMenu(fallbackLanguage(), menu);
    connect(languages, &TranslateLanguageMenu::sigLanguageChanged, this,
            &ConfWidgetFallbackLanguage::onTranslateLanguageChanged);
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

void ConfWidgetFallbackLanguage::onTranslateLanguageChanged(const QString &code)
{
    ConfStorage::instance()->set(mItem->key() + QStringLiteral(".fallbackLanguage"), code);
    mButton->setText(getTranslateLanguageString(code));
    refreshLabelState();
}

// The fallback applies to "Image to Text" only: in any other mode the row,
// its check box and the separator below it are hidden.
void ConfWidgetFallbackLanguage::refreshTranslationModeVisible()
{
    const bool visible = gSet.systemTranslationMode == 1;
    setVisible(visible);
    mCheckBox->setVisible(visible);
    auto *grid = parentWidget() ? qobject_cast<QGridLayout *>(parentWidget()->layout()) : nullptr;
    const int index = grid ? grid->indexOf(this) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QLayoutItem *below = grid->itemAtPosition(row + 1, 0);
    auto *line = below ? qobject_cast<QFrame *>(below->widget()) : nullptr;
    if (line && line->property("class").toString() == QLatin1String("SplitLine"))
        line->setVisible(visible);
}

} // namespace KvConf
