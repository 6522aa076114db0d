// The output side of the formula window: delimiter formats, the LaTeX
// editor, the six copy formats, the copy popup, toasts and the settings menu.

#include "zorformularecdialog.h"

#include "formulacopymenu.h"
#include "formuladisplay.h"
#include "formulalist.h"
#include "formulamenustyle_p.h"
#include "mathml/zorlatex2mathml.h"
#include "zorformularender.h"
#include "zorformulatext.h"
#include "zormonitors.h"
#include "zortranslucency.h"

#include <zorflatbutton.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zorrichtextbudget.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLayout>
#include <QWindow>
#include <QLabel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

struct LatexFormat
{
    const char *label;
    const char *prefix;
    const char *suffix;
};

const LatexFormat kLatexFormats[] = {
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "Formula only"), "", ""},
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "$ ... $ Inline formula"), "$", "$"},
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "$$ ... $$ Display formula"), "$$\n", "\n$$"},
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "\\[ ... \\] Display formula"), "\\[\n", "\n\\]"},
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "\\( ... \\) Inline formula"), "\\(", "\\)"},
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "{equation} Numbered formula"), "\\begin{equation}\n",
     "\n\\end{equation}"},
    {QT_TRANSLATE_NOOP("ZorFormulaRecDialog", "{equation*} Unnumbered formula"), "\\begin{equation*}\n",
     "\n\\end{equation*}"},
};

const char kRemoveSpacesKey[] = "FormulaRec.RemoveSpaces";
const char kSingleWindowKey[] = "FormulaRec.CloseOtherWindowsOnNewRecognition";
const char kCloseAfterFormatKey[] = "FormulaRec.CloseAfterCopyCurrentFormat";
const char kCloseAfterSelectionKey[] = "FormulaRec.CloseAfterCopySelectedText";
const char kLatexFormatKey[] = "FormulaRec.LatexFormat";
const char kCloseSourcePinKey[] = "FormulaRec.CloseSourcePinAfterRecognition";
const char kShowToastKey[] = "FormulaRec.CopySuccessToast.ShowToast";
const char kDontAskKey[] = "FormulaRec.CopySuccessToast.DontAskAgain";

bool isDisplayForm(const QString &latex)
{
    const QString t = latex.trimmed();
    auto wraps = [&t](const char *open, const char *close) {
        return t.startsWith(QLatin1String(open)) && t.endsWith(QLatin1String(close));
    };
    return wraps("$$", "$$") || wraps("\\[", "\\]") || wraps("\\begin{equation}", "\\end{equation}")
        || wraps("\\begin{equation*}", "\\end{equation*}");
}

bool isInlineForm(const QString &latex)
{
    const QString t = latex.trimmed();
    return (t.startsWith(QLatin1Char('$')) && t.endsWith(QLatin1Char('$')) && !t.startsWith(QLatin1String("$$")))
        || (t.startsWith(QLatin1String("\\(")) && t.endsWith(QLatin1String("\\)")));
}

// Shared by every window: a formula being replaced must not re-enter.
bool gApplyingEdit = false;

} // namespace

QString ZorFormulaRecDialog::latexForRender(const QString &latex) const
{
    QString bare = FormulaStripLatexDelimiters(latex);
    if (m_removeSpacesEnabled)
        bare = FormulaRemoveRedundantLatexSpaces(bare);
    return bare.trimmed();
}

QString ZorFormulaRecDialog::latexForDisplay(const QString &latex) const
{
    const LatexFormat &format = kLatexFormats[uint(m_latexFormat) <= 6 ? m_latexFormat : 2];
    return QLatin1String(format.prefix) + latexForRender(latex) + QLatin1String(format.suffix);
}

int ZorFormulaRecDialog::currentFormulaIndex() const
{
    if (!m_list)
        return -1;
    const int row = m_list->currentRow();
    return row > 0 ? row - 1 : -1;
}

bool ZorFormulaRecDialog::isSingleSelection() const
{
    const int row = m_list ? m_list->currentRow() : -1;
    return row >= 1 && row <= m_formulas.size();
}

QString ZorFormulaRecDialog::currentLatexForFormula(int index) const
{
    if (index < 0 || index >= m_formulas.size())
        return QString();
    if (index == currentFormulaIndex() && m_editor && !m_editor->isReadOnly())
        return editorText();
    ZorFormulaRender *render = m_formulas.at(index);
    return render ? latexForDisplay(render->latexFormula()) : QString();
}

QStringList ZorFormulaRecDialog::selectedLatexList() const
{
    QStringList list;
    if (isSingleSelection()) {
        const QString text = currentLatexForFormula(currentFormulaIndex());
        if (!text.trimmed().isEmpty())
            list.append(text);
        return list;
    }
    for (ZorFormulaRender *render : m_formulas) {
        if (render && !render->latexFormula().trimmed().isEmpty())
            list.append(latexForDisplay(render->latexFormula()));
    }
    return list;
}

QString ZorFormulaRecDialog::conversionFailure(const QString &fallback) const
{
    for (const QString &latex : selectedLatexList()) {
        const QString error = FormulaLengthError(latex);
        if (!error.isEmpty())
            return error;
    }
    return fallback;
}

QString ZorFormulaRecDialog::getFormulaMathML(int index)
{
    if (index < 0 || index >= m_formulas.size())
        return QString();
    const QString latex = currentLatexForFormula(index);
    if (latex.isEmpty())
        return QString();
    const QString mode = isDisplayForm(latex) ? QStringLiteral("block") : QStringLiteral("inline");
    return Latex2MathML(FormulaStripLatexDelimiters(latex), mode);
}

bool ZorFormulaRecDialog::copyCurrentFormula(int type)
{
    if (m_formulas.isEmpty()) {
        showMessage(Information, tr("No formulas available to copy"));
        return false;
    }
    const int i = currentFormulaIndex();
    const bool single = i >= 0 && i < m_formulas.size();
    QClipboard *clipboard = QApplication::clipboard();
    switch (type) {
    case FormulaCopyMenu::CopyLatexCode: {
        const QStringList list = selectedDisplayLatexList();
        if (list.isEmpty()) {
            showMessage(Warning, tr("No LaTeX code to copy"));
            return false;
        }
        clipboard->setText(list.join(QLatin1Char('\n')));
        showExportMessage(i < 0 ? tr("Copied %1 LaTeX formula(s)").arg(list.size()) : tr("LaTeX formula copied"), i < 0);
        return true;
    }
    case FormulaCopyMenu::CopyText: {
        const QStringList list = selectedLatexList();
        if (list.isEmpty()) {
            showMessage(Warning, tr("No plain text to copy"));
            return false;
        }
        auto *mime = new QMimeData;
        mime->setText(list.join(QLatin1Char('\n')));
        clipboard->setMimeData(mime);
        showExportMessage(tr("Plain text copied"), i < 0);
        return true;
    }
    case FormulaCopyMenu::CopyFormulaImage:
        if (!m_display)
            return false;
        if (single) {
            m_display->copySingleFormulasImageToClipboard(i);
            showCopySuccessMessage(tr("Formula image copied"));
        } else {
            m_display->copyAllFormulasImageToClipboard();
            showExportMessage(tr("Copied %1 formula image(s)").arg(m_formulas.size()), true);
        }
        return true;
    case FormulaCopyMenu::CopyMathML: {
        QStringList list;
        QStringList unconverted;
        if (single) {
            const QString mathml = getFormulaMathML(i);
            if (!mathml.isEmpty())
                list.append(mathml);
        } else {
            for (int k = 0; k < m_formulas.size(); ++k) {
                const QString mathml = getFormulaMathML(k);
                if (!mathml.isEmpty())
                    list.append(mathml);
                else
                    unconverted.append(currentLatexForFormula(k));
            }
        }
        if (list.isEmpty()) {
            showMessage(Warning, conversionFailure(tr("Failed to convert formula to MathML.")));
            return false;
        }
        clipboard->setText(list.join(QStringLiteral("\n\n")));
        showExportMessage(i < 0 ? tr("Copied %1 MathML formula(s)").arg(list.size()) : tr("MathML formula copied"), i < 0,
                          unconverted);
        return true;
    }
    case FormulaCopyMenu::CopyAsciiMath: {
        QStringList list;
        QStringList unconverted;
        for (const QString &latex : selectedLatexList()) {
            const QString ascii = FormulaLatexToAsciiMath(latex).trimmed();
            if (!ascii.isEmpty())
                list.append(ascii);
            else
                unconverted.append(latex);
        }
        if (list.isEmpty()) {
            showMessage(Warning, conversionFailure(tr("Failed to convert formula to AsciiMath.")));
            return false;
        }
        clipboard->setText(list.join(QLatin1Char('\n')));
        showExportMessage(i < 0 ? tr("Copied %1 AsciiMath formula(s)").arg(list.size()) : tr("AsciiMath formula copied"),
                          i < 0, unconverted);
        return true;
    }
    case FormulaCopyMenu::CopyTypst: {
        QStringList list;
        QStringList unconverted;
        for (const QString &latex : selectedLatexList()) {
            const QString typst = FormulaLatexToTypst(latex).trimmed();
            if (typst.isEmpty()) {
                unconverted.append(latex);
                continue;
            }
            if (isDisplayForm(latex))
                list.append(QStringLiteral("$ ") + typst + QStringLiteral(" $"));
            else if (isInlineForm(latex))
                list.append(QLatin1Char('$') + typst + QLatin1Char('$'));
            else
                list.append(typst);
        }
        if (list.isEmpty()) {
            showMessage(Warning, conversionFailure(tr("Failed to convert formula to Typst.")));
            return false;
        }
        clipboard->setText(list.join(QLatin1Char('\n')));
        showExportMessage(i < 0 ? tr("Copied %1 Typst formula(s)").arg(list.size()) : tr("Typst formula copied"), i < 0,
                          unconverted);
        return true;
    }
    default:
        return false;
    }
}

QString ZorFormulaRecDialog::editorText() const
{
    const QString shown = m_editor ? m_editor->toPlainText() : QString();
    return shown == m_editorShownText ? m_editorGivenText : shown;
}

void ZorFormulaRecDialog::copyEditorSelection()
{
    const QTextCursor cursor = m_editor->textCursor();
    const QString shown = m_editor->toPlainText();
    QString text;
    if (shown == m_editorShownText && shown == ZorRichTextBudget::withFewMarks(m_editorGivenText)) {
        // The marks left out are copied with the character they were on.
        text = ZorRichTextBudget::originalPart(m_editorGivenText, std::min(cursor.selectionStart(), int(shown.size())),
                                               std::min(cursor.selectionEnd(), int(shown.size())));
    } else {
        text = cursor.selectedText();
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        text.replace(QChar(0x2028), QLatin1Char('\n'));
    }
    QApplication::clipboard()->setText(text);
}

void ZorFormulaRecDialog::handleCopyShortcut()
{
    if (m_editor && m_editor->textCursor().hasSelection()) {
        copyEditorSelection();
        showCopySuccessMessage(tr("Selected text copied"));
        if (m_closeAfterCopySelectedText)
            accept();
        return;
    }
    if (!m_copyMenu)
        return;
    const bool ok = copyCurrentFormula(m_copyMenu->currentType());
    if (ok && m_closeAfterCopyCurrentFormat)
        accept();
}

bool ZorFormulaRecDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_editor && (watched == m_editor || watched == m_editor->viewport()) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        handleCopyShortcut();
        event->accept();
        return true;
    }
    if (m_editor && watched == m_editor->viewport() && event->type() == QEvent::ContextMenu
        && m_editor->textCursor().hasSelection() && m_editor->toPlainText() == m_editorShownText
        && m_editorShownText != m_editorGivenText) {
        // The editor's own menu, its Copy copying the LaTeX as it came.
        const auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const std::unique_ptr<QMenu> menu(m_editor->createStandardContextMenu(menuEvent->pos()));
        if (auto *copyAction = menu->findChild<QAction *>(QStringLiteral("edit-copy"))) {
            copyAction->disconnect();
            connect(copyAction, &QAction::triggered, this, &ZorFormulaRecDialog::copyEditorSelection);
        }
        menu->exec(menuEvent->globalPos());
        return true;
    }
    if (watched == m_btnCopy || watched == m_copyMenu) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            showCopyMenu();
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
            scheduleHideCopyMenu();
            break;
        default:
            break;
        }
    }
    return ZorDialog::eventFilter(watched, event);
}

void ZorFormulaRecDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        handleCopyShortcut();
        event->accept();
        return;
    }
    ZorDialog::keyPressEvent(event);
}

void ZorFormulaRecDialog::showCopyMenu()
{
    if (!m_copyMenu || !m_btnCopy)
        return;
    const double r = std::max(m_ratio, 0.01);
    refreshFormulaMenusForDpi(r);
    m_copyMenu->resize(m_copyMenu->sizeHint());
    const QPoint local((m_btnCopy->width() - m_copyMenu->width()) / 2, m_btnCopy->height() + qRound(6 * r));
    const QPoint global = m_btnCopy->mapToGlobal(local);
    m_copyMenu->move(global);
    const int gx = m_btnCopy->mapToGlobal(QPoint(m_btnCopy->width() / 2, m_btnCopy->height())).x();
    m_copyMenu->setPointerCenterX(gx - global.x());
    m_copyMenu->show();
    m_copyMenu->raise();
}

void ZorFormulaRecDialog::scheduleHideCopyMenu()
{
    QTimer::singleShot(120, this, [this] {
        if (m_copyMenu && m_copyMenu->isVisible() && !isCopyMenuHoverActive())
            m_copyMenu->hide();
    });
}

bool ZorFormulaRecDialog::isCopyMenuHoverActive() const
{
    const QPoint cursor = QCursor::pos();
    if (m_btnCopy && m_btnCopy->rect().contains(m_btnCopy->mapFromGlobal(cursor)))
        return true;
    return m_copyMenu && m_copyMenu->isVisible() && m_copyMenu->rect().contains(m_copyMenu->mapFromGlobal(cursor));
}

void ZorFormulaRecDialog::updateCopyButtonIcon(int type)
{
    if (!m_btnCopy)
        return;
    if (uint(type) > 5)
        type = 0;
    m_btnCopy->setIconChar(FormulaCopyMenu::IconForCopyType(FormulaCopyMenu::CopyType(type)));
}

void ZorFormulaRecDialog::onCopyRequested(int type)
{
    LocalStorage.set(QStringLiteral("FormulaRec.CopyType"), type);
    updateCopyButtonIcon(type);
    copyCurrentFormula(type);
}

void ZorFormulaRecDialog::showMessage(MessageType type, const QString &text)
{
    ZorToastsMessage::Params params;
    params.type = (type == Information || type == Warning || type == Error) ? ZorToastsMessage::MessageType(type)
                                                                           : ZorToastsMessage::Success;
    params.message = text;
    params.duration = 3000;
    params.showCloseButton = false;
    auto *toast = new ZorToastsMessage(params, this);
    toast->popup();
}

QString FormulaNamesShown(const QStringList &latexList)
{
    QStringList shown;
    for (const QString &latex : latexList) {
        const QString line = latex.simplified();
        shown << (line.size() > 80 ? line.left(79) + QChar(0x2026) : line);
    }
    return shown.join(QLatin1Char('\n'));
}

QString ZorFormulaRecDialog::leftOutNotice(const QStringList &unconverted) const
{
    const QStringList left = m_untypeset + unconverted;
    if (left.isEmpty())
        return QString();
    return QLatin1Char('\n')
        + (left.size() == 1 ? tr("1 formula left out, as it could not be typeset or converted:")
                            : tr("%1 formulas left out, as they could not be typeset or converted:").arg(left.size()))
        + QLatin1Char('\n') + FormulaNamesShown(left);
}

void ZorFormulaRecDialog::showExportMessage(const QString &done, bool all, const QStringList &unconverted)
{
    const QString leftOut = all ? leftOutNotice(unconverted) : QString();
    if (leftOut.isEmpty())
        showCopySuccessMessage(done);
    else
        showMessage(Warning, done + leftOut);
}

void ZorFormulaRecDialog::showCopySuccessMessage(const QString &text)
{
    if (!LocalStorage.get(QLatin1String(kShowToastKey), true).toBool())
        return;
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = text;
    params.duration = 3000;
    params.showCloseButton = true;
    auto *toast = new ZorToastsMessage(params, nullptr);
    connect(toast, &ZorToastsMessage::sigMessageManuallyClosed, toast,
            [] { ZorFormulaRecDialog::handleCopySuccessMessageClose(); });
    toast->popup();
}

void ZorFormulaRecDialog::handleCopySuccessMessageClose()
{
    if (LocalStorage.get(QLatin1String(kDontAskKey), false).toBool())
        return;
    QTimer::singleShot(100, qApp, [] {
        ZorMsgBox box;
        box.setTitle(tr("Tip"));
        box.setMessage(tr("Do you want to stop showing copy success notifications in the future?"));
        box.setButton(ZorMsgBox::Cancel, tr("Continue to show"), ZorMsgBox::Normal);
        box.setButton(ZorMsgBox::Confirm, tr("Don't show again"), ZorMsgBox::Danger);
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(tr("Don't ask again"));
        const int result = box.exec();
        LocalStorage.set(QLatin1String(kShowToastKey), result == 0);
        if (box.isNotAskAgainChecked())
            LocalStorage.set(QLatin1String(kDontAskKey), true);
    });
}

void ZorFormulaRecDialog::refreshLatexEditorText()
{
    if (!m_editor)
        return;
    QString text;
    if (isSingleSelection()) {
        ZorFormulaRender *render = m_formulas.at(currentFormulaIndex());
        text = render ? latexForDisplay(render->latexFormula()) : QString();
        m_editor->setReadOnly(false);
    } else {
        QStringList texts;
        for (ZorFormulaRender *render : qAsConst(m_formulas)) {
            if (render && !render->latexFormula().trimmed().isEmpty())
                texts.append(latexForDisplay(render->latexFormula()));
        }
        text = texts.join(QLatin1Char('\n'));
        m_editor->setReadOnly(true);
    }
    {
        // Outside LaTeX: shown with few marks on each character, which Qt's
        // layout shapes as one piece in time that grows faster than their
        // number.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(ZorRichTextBudget::withFewMarks(text));
        m_editorGivenText = text;
        m_editorShownText = m_editor->toPlainText();
    }
    setLatexEditorInvalid(false);
}

void ZorFormulaRecDialog::onLatexEdited()
{
    if (gApplyingEdit || !isSingleSelection())
        return;
    const int index = currentFormulaIndex();
    ZorFormulaRender *render = m_formulas.at(index);
    if (!render)
        return;
    const QString bare = latexForRender(editorText());
    if (bare == render->latexFormula()) {
        setLatexEditorInvalid(false);
        return;
    }
    gApplyingEdit = true;
    const bool ok = render->setLatexFormula(bare);
    if (ok) {
        setLatexEditorInvalid(false);
        if (isSingleSelection())
            m_display->showFormulaAtIndex(currentFormulaIndex());
    } else {
        setLatexEditorInvalid(true, FormulaLengthError(bare));
    }
    gApplyingEdit = false;
}

void ZorFormulaRecDialog::setLatexEditorInvalid(bool invalid, const QString &reason)
{
    const bool changed = !m_latexErrorLabel || invalid != m_latexErrorLabel->isVisible();
    if (m_editorFrame) {
        m_editorFrame->setProperty("invalid", invalid);
        if (changed) {
            m_editorFrame->style()->unpolish(m_editorFrame);
            m_editorFrame->style()->polish(m_editorFrame);
            m_editorFrame->update();
        }
    }
    if (m_latexErrorLabel) {
        if (invalid)
            m_latexErrorLabel->setText(reason.isEmpty() ? tr("LaTeX parsing failed. Please revise it.") : reason);
        m_latexErrorLabel->setFixedHeight(invalid ? qRound(20 * std::max(m_ratio, 0.01)) : 0);
        m_latexErrorLabel->setVisible(invalid);
    }
    if (changed && m_latexFrame && m_latexFrame->layout()) {
        m_latexFrame->layout()->activate();
        m_splitter2->updateGeometry();
        m_splitter2->update();
    }
}

void ZorFormulaRecDialog::styleMenu(QMenu *menu, double ratio)
{
    menu->setStyleSheet(QString());
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorStyle/MainQss"), formulaDialogSheetPath()};
    params.pixelRatio = ratio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(menu, params);
    menu->style()->unpolish(menu);
    menu->style()->polish(menu);
    menu->update();
    for (QAction *action : menu->actions()) {
        if (QMenu *submenu = action->menu()) {
            ZorWidget::PrepareThemedMenu(submenu, true);
            styleMenu(submenu, ratio);
        }
    }
}

void ZorFormulaRecDialog::refreshFormulaMenusForDpi(double ratio)
{
    if (ratio <= 0)
        ratio = std::max(m_ratio, 0.01);
    if (m_settingsMenu) {
        styleMenu(m_settingsMenu, ratio);
        m_settingsMenu->adjustSize();
        m_settingsMenu->updateGeometry();
        m_settingsMenu->update();
    }
    if (m_copyMenu) {
        m_copyMenu->setPixelRatio(ratio);
        m_copyMenu->setStyleSheet(QString());
        AppleStyleParams params;
        params.qssFiles = QStringList{QStringLiteral(":/ZorWidget/ZorFlatButtonQss"), formulaDialogSheetPath()};
        params.pixelRatio = ratio;
        params.addCommonQss = false;
        ZorStyleTheme::instance()->appleStyleTo(m_copyMenu, params);
        m_copyMenu->style()->unpolish(m_copyMenu);
        m_copyMenu->style()->polish(m_copyMenu);
        m_copyMenu->resize(m_copyMenu->sizeHint());
        m_copyMenu->updateGeometry();
        m_copyMenu->update();
    }
}

void ZorFormulaRecDialog::initSettingsMenu()
{
    m_removeSpacesEnabled = LocalStorage.get(QLatin1String(kRemoveSpacesKey), true).toBool();
    m_closeOtherWindowsOnNewRecognition = LocalStorage.get(QLatin1String(kSingleWindowKey), false).toBool();
    m_closeAfterCopyCurrentFormat = LocalStorage.get(QLatin1String(kCloseAfterFormatKey), false).toBool();
    m_closeAfterCopySelectedText = LocalStorage.get(QLatin1String(kCloseAfterSelectionKey), false).toBool();
    m_latexFormat = LocalStorage.get(QLatin1String(kLatexFormatKey), 2).toInt();
    if (uint(m_latexFormat) > 6)
        m_latexFormat = 2;

    m_settingsMenu = new QMenu(m_btnSettings);
    m_settingsMenu->setObjectName(QStringLiteral("formulaSettingsMenu"));
    ZorWidget::PrepareThemedMenu(m_settingsMenu, false);

    QMenu *formats = m_settingsMenu->addMenu(tr("LaTeX Format"));
    ZorWidget::PrepareThemedMenu(formats, true);
    auto *group = new QActionGroup(formats);
    group->setExclusive(true);
    for (int value = 0; value < 7; ++value) {
        QAction *action = formats->addAction(tr(kLatexFormats[value].label));
        action->setCheckable(true);
        action->setData(value);
        action->setChecked(value == m_latexFormat);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] {
            m_latexFormat = action->data().toInt();
            LocalStorage.set(QLatin1String(kLatexFormatKey), m_latexFormat);
            refreshLatexEditorText();
        });
    }

    QAction *removeSpaces = m_settingsMenu->addAction(tr("Remove Spaces"));
    removeSpaces->setCheckable(true);
    removeSpaces->setChecked(m_removeSpacesEnabled);
    connect(removeSpaces, &QAction::toggled, this, [this](bool on) {
        m_removeSpacesEnabled = on;
        LocalStorage.set(QLatin1String(kRemoveSpacesKey), on);
        refreshLatexEditorText();
    });

    auto addToggle = [this](QMenu *menu, const QString &text, bool &member, const char *key) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(member);
        connect(action, &QAction::toggled, this, [&member, key](bool on) {
            member = on;
            LocalStorage.set(QLatin1String(key), on);
        });
    };
    QMenu *autoClose = m_settingsMenu->addMenu(tr("Auto-close Window"));
    ZorWidget::PrepareThemedMenu(autoClose, true);
    addToggle(autoClose, tr("Copy with Current Format"), m_closeAfterCopyCurrentFormat, kCloseAfterFormatKey);
    addToggle(autoClose, tr("Copy Selected Text"), m_closeAfterCopySelectedText, kCloseAfterSelectionKey);
    addToggle(m_settingsMenu, tr("Single window mode"), m_closeOtherWindowsOnNewRecognition, kSingleWindowKey);
    m_settingsMenu->addSeparator();
    QAction *closePin = m_settingsMenu->addAction(tr("Auto-close Pin After Recognition"));
    closePin->setCheckable(true);
    closePin->setChecked(LocalStorage.get(QLatin1String(kCloseSourcePinKey), false).toBool());
    connect(closePin, &QAction::toggled, this,
            [](bool on) { LocalStorage.set(QLatin1String(kCloseSourcePinKey), on); });
    styleMenu(m_settingsMenu, m_ratio);

    connect(m_btnSettings, &QAbstractButton::clicked, this, [this] {
        refreshFormulaMenusForDpi(std::max(m_ratio, 0.01));
        const QPoint p = m_btnSettings->mapToGlobal(QPoint(0, m_btnSettings->height()));
        const QRect a = ZorMonitors::at(p).available;
        if (a.isEmpty()) {
            m_settingsMenu->popup(p);
            return;
        }
        m_settingsMenu->setMaximumSize(a.size());
        m_settingsMenu->ensurePolished();
        const QSize s = m_settingsMenu->sizeHint();
        QPoint at = p;
        if (!a.isEmpty()) {
            at.setX(s.width() >= a.width() ? a.left() : std::max(a.left(), std::min(p.x(), a.left() + a.width() - s.width())));
            at.setY(s.height() >= a.height() ? a.top()
                                             : std::max(a.top(), std::min(p.y(), a.top() + a.height() - s.height())));
        }
        m_settingsMenu->popup(at);
    });
}
