// The text recognition window: its Layout, copy settings and language
// menus, and the language button.

#include "ocrconfirmeddialog.h"

#include "ocrconfirmeddialog_p.h"

#include "ocrlanguagemenu.h"
#include "recognitionwindowframe.h"
#include "zormonitors.h"
#include "zortranslucency.h"

#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorimageview.h>
#include <zorlocalstorage.h>
#include <zorstyletheme.h>

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include <cmath>

namespace {

// One checkable entry per choice, exclusive; `choose` gets the index.
QMenu *addChoices(QMenu *menu, const QString &title, const QStringList &entries, int checked,
                  const std::function<void(int)> &choose)
{
    QMenu *target = menu;
    if (!title.isEmpty()) {
        target = new QMenu(title, menu);
        target->setObjectName(QStringLiteral("ocrLayoutSubMenu"));
        menu->addMenu(target);
    }
    auto *group = new QActionGroup(target);
    group->setExclusive(true);
    for (int i = 0; i < entries.size(); ++i) {
        QAction *action = target->addAction(entries.at(i));
        action->setCheckable(true);
        action->setChecked(i == checked);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, target, [choose, i] { choose(i); });
    }
    return target;
}

QAction *addToggle(QMenu *menu, const QString &text, bool checked, const std::function<void(bool)> &toggled)
{
    QAction *action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    QObject::connect(action, &QAction::toggled, menu, toggled);
    return action;
}

} // namespace

namespace OcrConfirmedDialogPrivate {

// The window's sheets on a menu and its submenus.
void applyMenuStyleSheets(QMenu *menu, double ratio)
{
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorStyle/MainQss"), QStringLiteral(":/ZorOcrUI/OcrConfirmedDialog")};
    params.pixelRatio = ratio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(menu, params);
    menu->style()->unpolish(menu);
    menu->style()->polish(menu);
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu()) {
            ZorWidget::PrepareThemedMenu(sub, true);
            applyMenuStyleSheets(sub, ratio);
        }
    }
}

} // namespace OcrConfirmedDialogPrivate

using namespace OcrConfirmedDialogPrivate;

void OcrConfirmedDialog::initLayoutMenu()
{
    m_layoutMenu = new QMenu(tr("Layout"), this);
    m_layoutMenu->setObjectName(QStringLiteral("ocrLayoutMenu"));
    ZorWidget::PrepareThemedMenu(m_layoutMenu, false);
    addChoices(m_layoutMenu, QString(), {tr("Auto"), tr("Remove Line Breaks"), tr("MultiLine")}, m_layoutType,
               [this](int layout) {
                   m_layoutType = layout;
                   LocalStorage.set(QStringLiteral("Ocr.LayoutType"), layout);
                   setOcrResult(m_param.ocrResult);
               });
    m_layoutMenu->addSeparator();
    addToggle(m_layoutMenu, tr("Remove Spaces"), m_removeSpaces, [this](bool on) {
        m_removeSpaces = on;
        emit sigRemoveSpacesChanged(on);
        setOcrResult(m_param.ocrResult);
    });
    addToggle(m_layoutMenu, tr("Copy Text on Close"), m_copyTextOnClose, [this](bool on) {
        m_copyTextOnClose = on;
        LocalStorage.set(QStringLiteral("Ocr.CopyTextOnClose"), on);
    });
    addToggle(m_layoutMenu, tr("Highlight Selected Text"), m_highlightSelectedText, [this](bool on) {
        m_highlightSelectedText = on;
        LocalStorage.set(QStringLiteral("Ocr.HighlightSelectedText"), on);
        m_frame->originalImageView()->setTextHighlightEnabled(on);
        updateSelectedTextHighlight();
    });
    m_layoutMenu->addSeparator();
    addChoices(m_layoutMenu, tr("Punctuation"), {tr("None"), tr("English symbols"), tr("Chinese and Japanese symbols")},
               m_punctuationType, [this](int punctuation) {
                   m_punctuationType = punctuation;
                   LocalStorage.set(QStringLiteral("Ocr.PunctuationType"), punctuation);
                   setOcrResult(m_param.ocrResult);
               });
    addChoices(m_layoutMenu, tr("Vertical Text"), {tr("Right to Left"), tr("Left to Right")}, m_verticalReadingOrder,
               [this](int order) {
                   m_verticalReadingOrder = order;
                   LocalStorage.set(QStringLiteral("Ocr.VerticalReadingOrder"), order);
                   LocalStorage.saveSoon();
                   setOcrResult(m_param.ocrResult);
               });
    // Entries from large to small: step 1, 0, -1.
    addChoices(m_layoutMenu, tr("Font Size"), {tr("Large"), tr("Medium"), tr("Small")}, 1 - m_fontSizeStep,
               [this](int entry) {
                   m_fontSizeStep = 1 - entry;
                   LocalStorage.set(QStringLiteral("Ocr.TextFontSize"), m_fontSizeStep);
                   LocalStorage.saveSoon();
                   applyTextFontSize(m_frame->pixelRatio());
               });
    applyMenuStyleSheets(m_layoutMenu, m_frame->pixelRatio());
}

void OcrConfirmedDialog::initCopySettingsMenu()
{
    m_copySettingsMenu = new QMenu(m_copySettingsButton);
    m_copySettingsMenu->setObjectName(QStringLiteral("ocrCopySettingsMenu"));
    ZorWidget::PrepareThemedMenu(m_copySettingsMenu, false);
    auto *autoClose = new QMenu(tr("Auto-close Window"), m_copySettingsMenu);
    autoClose->setObjectName(QStringLiteral("ocrCopySettingsSubMenu"));
    m_copySettingsMenu->addMenu(autoClose);
    addToggle(autoClose, tr("Copy All Text"), m_closeAfterCopyAll, [this](bool on) {
        m_closeAfterCopyAll = on;
        LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopyAllText"), on);
    });
    addToggle(autoClose, tr("Copy Selected Text"), m_closeAfterCopySelected, [this](bool on) {
        m_closeAfterCopySelected = on;
        LocalStorage.set(QStringLiteral("Ocr.CloseAfterCopySelectedText"), on);
    });
    m_copySettingsMenu->addSeparator();
    addToggle(m_copySettingsMenu, tr("Auto-close Pin After Recognition"),
              LocalStorage.get(QStringLiteral("Ocr.CloseSourcePinAfterRecognition"), false).toBool(),
              [](bool on) { LocalStorage.set(QStringLiteral("Ocr.CloseSourcePinAfterRecognition"), on); });
    applyMenuStyleSheets(m_copySettingsMenu, m_frame->pixelRatio());
}

void OcrConfirmedDialog::initLanguageMenu(const QString &code)
{
    m_languageMenu = new QMenu(tr("Language"), this);
    ZorWidget::PrepareThemedMenu(m_languageMenu);
    auto *languages = new OcrLanguageMenu(code, m_languageMenu, this);
    connect(languages, &OcrLanguageMenu::sigLanguageChanged, this, &OcrConfirmedDialog::startOcr);
}

void OcrConfirmedDialog::popupMenu(QMenu *menu, const QPoint &anchor, bool modal)
{
    if (!menu)
        return;
    const QRect area = ZorMonitors::at(anchor).available;
    QPoint at = anchor;
    const QSize size = menu->sizeHint();
    if (!area.isEmpty() && size.width() > 0 && size.height() > 0) {
        menu->setMaximumSize(area.size());
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(at.y() - size.height());
        if (at.x() + size.width() > area.right() + 1)
            at.setX(area.right() - size.width() + 1);
        at.setX(std::max(at.x(), area.left()));
        if (at.y() < area.top())
            at.setY(std::max(area.top(), area.bottom() + 1 - size.height()));
    }
    if (modal)
        menu->exec(at);
    else
        menu->popup(at);
}

void OcrConfirmedDialog::updateLanguageButtonText()
{
    m_languageButton->setText(tr("Recognition Language:") + QLatin1Char(' ') + languageDisplayName());
}

QString OcrConfirmedDialog::languageDisplayName() const
{
    const QString current = m_language.languageName();
    if (!current.isEmpty())
        return current;
    // A result read elsewhere (a pin's own reading) may carry no entry of
    // the configuration: its code's entry, else the default one, is named.
    const ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
    if (!config)
        return QString();
    if (!m_languageCode.isEmpty()) {
        const QString named = config->getLanguageInfo(m_languageCode).languageName();
        if (!named.isEmpty())
            return named;
    }
    return config->getDefaultLanguageInfo().languageName();
}
