// The translation window: the waiting page and placing and fitting the
// window to what it shows.

#include "zortranslatedialog.h"

#include "zorimagetranslateresultwidget.h"
#include "zormonitors.h"
#include "zorresourcepicture.h"
#include "zortranslatedialog_p.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatelanguage.h"
#include "zortranslaterecognizer.h"
#include "zortranslatespeechsave.h"
#include "zortranslatev3.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

#include <confstorage.h>
#include <zorauthapplication.h>
#include <zorbelicon.h>
#include <zordialogutils.h>
#include <zorelidedlabel.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorpixelratio.h>
#include <zorrotatinglabel.h>
#include <zorspeechaudioutils.h>
#include <zorcombobox.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>
#include <zortrack.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

using namespace ZorTranslateDialogPrivate;

// ------------------------------------------------------------------ pages

void ZorTranslateDialog::moveCentredOnScreen(QWidget *widget, const QPoint &centre)
{
    auto *dialog = qobject_cast<ZorTranslateDialog *>(widget);
    const QPoint point = centre + (dialog ? dialog->m_cascade : QPoint());
    const QRect area = ZorMonitors::at(point).available;
    int x = point.x() - (widget->width() - 1) / 2;
    int y = point.y() - (widget->height() - 1) / 2;
    if (!area.isEmpty()) {
        x = std::min(x, area.right() - widget->width() + 1);
        if (!(widget->width() < area.width() && x > area.left()))
            x = area.left();
        y = std::min(y, area.bottom() - widget->height() + 1);
        if (!(widget->height() < area.height() && y > area.top()))
            y = area.top();
    }
    widget->move(x, y);
}

void ZorTranslateDialog::showWaitingState()
{
    if (isVisible()) {
        // Kept without the step apart: each centring adds it again.
        m_waitingCentre = frameGeometry().center() - m_cascade;
    } else {
        m_waitingCentre = availableUnderCursor().center();
    }
    setMinimumSize(0, 0);
    setFixedSize(scaledSize(waitingSize(), m_pixelRatio));
    moveCentredOnScreen(this, m_waitingCentre);
    m_waitingFrame->show();
    m_contentWidget->hide();
    m_errorWidget->hide();
    if (m_waitingAnimation->state() != QAbstractAnimation::Running)
        m_waitingAnimation->start();
}

void ZorTranslateDialog::leaveWaitingState(bool keepRecordedSize)
{
    m_waitingFrame->hide();
    m_errorWidget->hide();
    m_contentWidget->show();
    m_waitingAnimation->stop();
    setMinimumSize(m_minimumDialogWidth, m_minimumDialogHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const bool recorded = m_keepSizeForNextResult && m_recordedDialogSize.width() >= 0
        && m_recordedDialogSize.height() >= 0;
    if (recorded) {
        // A re-request gives the window back the size the user had.
        QSize size = m_recordedDialogSize;
        if (m_recordedLogicalWidth > 0 && m_recordedLogicalHeight > 0)
            size = QSize(int(std::lround(m_recordedLogicalWidth * std::max(m_pixelRatio, 0.01))),
                         int(std::lround(m_recordedLogicalHeight * std::max(m_pixelRatio, 0.01))));
        resize(size);
        m_autoFitTextHeights = false;
        updateTextEditMinimumHeights();
    } else {
        m_autoFitTextHeights = true;
        fitTextEditHeight(m_sourceTextEdit);
        fitTextEditHeight(m_translatedTextEdit);
        adjustSizeToContent();
        m_autoFitTextHeights = false;
        updateTextEditMinimumHeights();
        updateContentSplitter();
        keepFittedSplit();
        if (m_contentSplitter && m_showOriginalText)
            m_contentSplitterSizes = m_contentSplitter->sizes();
        restoreContentSplitterSizes();
    }
    if (recorded)
        restoreSplitterSizes();
    if (!keepRecordedSize) {
        m_keepSizeForNextResult = false;
        m_recordedDialogSize = QSize(-1, -1);
        m_recordedLogicalWidth = m_recordedLogicalHeight = -1.0;
    }
    if (!m_waitingCentre.isNull())
        moveCentredOnScreen(this, m_waitingCentre);
}

void ZorTranslateDialog::fitTextEditHeight(QTextEdit *edit)
{
    if (!edit || !m_autoFitTextHeights || !edit->document())
        return;
    const double r = screenPixelRatioAt(mapToGlobal(rect().center()));
    edit->document()->setTextWidth(std::max(edit->viewport()->width(), 1));
    int h = int(std::ceil(edit->document()->size().height())) + 2 * int(edit->document()->documentMargin()) + 2;
    // The theme pads the edit around its viewport: without that room even
    // one short line would scroll.
    h += std::max(edit->height() - edit->viewport()->height(), 0);
    h = std::min(h, int(std::lround(220 * r)));
    h = std::max(h, int(std::lround(30 * r)));
    edit->setFixedHeight(h);
}

void ZorTranslateDialog::adjustSizeToContent()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame), static_cast<QWidget *>(m_translatedGroupFrame),
                            m_contentWidget, m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
        if (widget && widget->layout())
            widget->layout()->activate();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QSize hint = sizeHint().isValid() ? sizeHint() : minimumSizeHint();
    const QSize size(width(), std::min({hint.height(), maximumHeight(), screenHeightLimit()}));
    if (size.isValid())
        resize(size.expandedTo(QSize(m_minimumDialogWidth, m_minimumDialogHeight)));
    if (m_autoFitTextHeights)
        growForFittedPanes();
    setMinimumSize(m_minimumDialogWidth, m_minimumDialogHeight);
}

void ZorTranslateDialog::lowerFittedHeights(int excess)
{
    // The window would pass the screen's height: the tallest panes give way
    // first (all are capped at one height), so a short text keeps its lines
    // and the long one scrolls.
    QList<QTextEdit *> edits;
    for (QTextEdit *edit : {m_sourceTextEdit, m_translatedTextEdit}) {
        if (edit && edit->isVisible() && edit->minimumHeight() == edit->maximumHeight())
            edits << edit;
    }
    if (edits.isEmpty())
        return;
    const int floor = nearestPixels(30 * screenPixelRatioAt(mapToGlobal(rect().center())));
    int total = 0;
    int tallest = floor;
    for (QTextEdit *edit : edits) {
        total += edit->height();
        tallest = std::max(tallest, edit->height());
    }
    auto cappedTotal = [&](int cap) {
        int sum = 0;
        for (QTextEdit *edit : edits)
            sum += std::min(edit->height(), cap);
        return sum;
    };
    int low = floor;
    int high = tallest;
    while (low < high) {
        const int cap = (low + high + 1) / 2;
        if (total - cappedTotal(cap) >= excess)
            low = cap;
        else
            high = cap - 1;
    }
    for (QTextEdit *edit : edits)
        edit->setFixedHeight(std::max(std::min(edit->height(), low), floor));
    for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame), static_cast<QWidget *>(m_translatedGroupFrame),
                            m_translatedSection, static_cast<QWidget *>(m_contentSplitter), m_contentWidget,
                            m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
        if (!widget)
            continue;
        if (widget->layout())
            widget->layout()->invalidate();
        widget->updateGeometry();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *widget : {m_contentWidget, m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
        if (widget && widget->layout())
            widget->layout()->activate();
    }
    resize(width(), std::min(sizeHint().height(), screenHeightLimit()));
}

int ZorTranslateDialog::screenHeightLimit() const
{
    // The screen the window is on; while it is not shown, the one at its centre.
    const QRect area = ZorMonitors::holdingMost(frameGeometry()).available;
    return area.isEmpty() ? QWIDGETSIZE_MAX : std::max(area.height(), m_minimumDialogHeight);
}

void ZorTranslateDialog::keepFittedSplit()
{
    // Each pane keeps the height its text was given, not half of the window.
    if (m_contentSplitter && m_showOriginalText && m_fittedSplitterSizes.size() == m_contentSplitter->count()) {
        const QSignalBlocker blocker(m_contentSplitter);
        m_contentSplitter->setSizes(m_fittedSplitterSizes);
    }
}

void ZorTranslateDialog::growForFittedPanes()
{
    if (!m_contentWidget || !m_contentWidget->isVisible())
        return;
    // The window's hint can fall short of the panes' fitted heights (the
    // splitter then squeezes them); it grows by what they miss, no taller
    // than the screen: past that the panes scroll.
    const int ceiling = screenHeightLimit();
    int missing = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (QWidget *widget : {static_cast<QWidget *>(m_sourceGroupFrame),
                                static_cast<QWidget *>(m_translatedGroupFrame), m_translatedSection, m_contentWidget,
                                m_translateBodyWidget, container(), static_cast<QWidget *>(this)}) {
            if (widget && widget->layout())
                widget->layout()->activate();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        missing = 0;
        for (QWidget *pane : {static_cast<QWidget *>(m_sourceGroupFrame), m_translatedSection}) {
            if (pane && pane->isVisible())
                missing += std::max(pane->minimumSizeHint().height() - pane->height(), 0);
        }
        const int wanted = std::min(height() + missing, ceiling);
        if (missing <= 0 || wanted <= height())
            break;
        resize(width(), wanted);
    }
    if (minimumSizeHint().height() > ceiling)
        lowerFittedHeights(minimumSizeHint().height() - ceiling);
    if (m_contentSplitter)
        m_fittedSplitterSizes = m_contentSplitter->sizes();
}
