// The formula window on a screen of another pixel ratio: it rescales about
// the cursor and lays everything out again at the new ratio.

#include "zorformularecdialog.h"

#include "formuladisplay.h"
#include "formulalist.h"
#include "formularecwidgets_p.h"
#include "zorformularender.h"

#include <zorflatbutton.h>
#include <zorpixelratio.h>
#include <zorrotatinglabel.h>
#include <zorwidgetutils.h>

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include <algorithm>

void ZorFormulaRecDialog::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (m_applyingRatio)
        return;
    const QRect g = frameGeometry().marginsRemoved(outerShadowMargin());
    const double ratio = getPixelRatio(visibleCentre(g));
    if (std::abs(ratio - m_ratio) >= 0.01)
        onPixelRatioChanged(ratio);
}

void ZorFormulaRecDialog::onPixelRatioChanged(double newRatio)
{
    if (newRatio <= 0 || m_applyingRatio)
        return;
    const double old = std::max(m_ratio, 0.01);
    if (std::abs(newRatio - old) < 0.01)
        return;
    m_applyingRatio = true;
    const QRect g = frameGeometry().marginsRemoved(outerShadowMargin());
    if (g.width() <= 0 || g.height() <= 0) {
        m_applyingRatio = false;
        return;
    }
    const bool noFormulaState = m_noFormulaPage->isVisible();
    const bool loadingState = m_loadingPage->isVisible() && !m_mainPage->isVisible();
    const QPoint cursor = QCursor::pos();
    const int newW = std::max(1, qRound(g.width() / old * newRatio));
    const int newH = std::max(1, qRound(g.height() / old * newRatio));
    const int left = qRound(cursor.x() - double(cursor.x() - g.left()) * newW / std::max(g.width(), 1));
    const int top = qRound(cursor.y() - double(cursor.y() - g.top()) * newH / std::max(g.height(), 1));
    const QRect target(left, top, newW, newH);
    if (std::abs(getPixelRatio(visibleCentre(target)) - newRatio) >= 0.01) {
        m_applyingRatio = false;
        return;
    }
    setUpdatesEnabled(false);
    updateQSS(newRatio);
    refreshWholeLayoutForDpi(old, newRatio);
    QRect grown = target.marginsAdded(outerShadowMargin());
    if (layout())
        layout()->activate();
    if (noFormulaState || loadingState) {
        const double n = std::max(newRatio, 0.01);
        setFixedSize(qRound(1080 * n), qRound(690 * n));
        grown.setSize(QSize(qRound(1080 * n), qRound(690 * n)));
    } else {
        setMinimumSize(minimumDialogSize(m_cBoxOriginal->isChecked()));
        setMaximumSize(16777215, 16777215);
    }
    setGeometry(grown);
    syncDragOffsetToCursor();
    resetContentSplitterSizes();
    // The original image keeps its old scale in a pane of a new size; fit it
    // again once the new layout has settled.
    QTimer::singleShot(0, this, [this] {
        if (m_srcPane->isVisible())
            fitImageToView();
    });
    m_applyingRatio = false;
    setUpdatesEnabled(true);
    update();
}

void ZorFormulaRecDialog::updateQSS(double ratio)
{
    if (ratio <= 0)
        ratio = isVisible() ? getPixelRatio(this) : getPixelRatio(QCursor::pos());
    m_ratio = ratio;
    refreshStyleSheet(ratio);
    updateFormulaCountBadgeShape();
}

void ZorFormulaRecDialog::refreshWholeLayoutForDpi(double, double newRatio)
{
    m_ratio = newRatio;
    m_mainPage->layout()->setSpacing(units(16));
    m_actionRow->layout()->setSpacing(units(8));
    m_listColumn->parentWidget()->layout()->setSpacing(units(10));
    m_listFrame->layout()->setContentsMargins(units(10), units(10), units(10), units(10));
    m_listFrame->layout()->setSpacing(units(8));
    updateFormulaCountBadgeShape();
    m_latexFrame->layout()->setSpacing(units(6));
    m_editorFrame->layout()->setContentsMargins(units(16), units(16), units(16), units(8));
    m_latexErrorLabel->setFixedHeight(m_latexErrorLabel->isVisible() ? units(20) : 0);
    m_noFormulaPage->layout()->setSpacing(units(20));
    m_noFormulaIcon->setMinimumSize(units(64), units(64));
    m_noFormulaIcon->setMaximumSize(units(256), units(256));

    m_splitter->setHandleWidth(units(17));
    ZorWidget::RefreshSplitterHandles(m_splitter, newRatio);
    m_splitter2->setHandleWidth(units(17));
    ZorWidget::RefreshSplitterHandles(m_splitter2, newRatio);
    m_latexFrame->setMinimumHeight(units(200));
    m_editor->setMinimumSize(units(200), 0);
    m_display->setMinimumHeight(units(200));
    updateContentSplitterMinimums();

    const int selected = m_list->currentRow() - 1;
    for (ZorFormulaRender *render : qAsConst(m_formulas)) {
        render->renderScale = newRatio;
        render->refreshRender();
    }
    if (!m_formulas.isEmpty())
        m_display->NewDisplayWidget(m_formulas);
    m_list->pixelRatio = newRatio;
    if (!m_formulas.isEmpty()) {
        m_list->NewFormulaList(m_formulas);
        updateFormulaListSelection(selected);
    }

    for (ZorFlatButton *button : {m_btnCopy, m_btnSave, m_btnOpenDocx, m_btnSettings}) {
        button->setPixelRatio(newRatio);
        button->updateGeometry();
        button->update();
    }
    refreshFormulaMenusForDpi(newRatio);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_btnCopy, m_btnSave, m_btnOpenDocx, m_btnSettings,
                                                             m_cBoxOriginal, m_actionRow}) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->updateGeometry();
        widget->update();
    }

    m_loadingPage->layout()->setSpacing(units(16));
    loadTransBall();
    m_loadingView->setHintPixelRatio(std::max(newRatio, 0.01));
    if (m_loadingPage->isVisible() || m_noFormulaPage->isVisible()) {
        setFixedSize(units(1080), units(690));
    } else {
        setMinimumSize(minimumDialogSize(m_cBoxOriginal->isChecked()));
        setMaximumSize(16777215, 16777215);
    }
    for (ZorImageView *view : std::initializer_list<ZorImageView *>{m_viewOriginal, m_loadingView}) {
        view->setPixelRatio(newRatio);
        view->setViewBorderMargin(std::max(qRound(newRatio), 1));
        view->rebuildDotBackgroundBrush();
        view->refreshDotBackground();
    }
    updateErrorPageIconSize();
    if (layout())
        layout()->activate();
}
