// The translation window on a screen of another interface scale: moved so
// that its visible centre crosses onto such a screen, it scales about the
// cursor and lays every size out again at the new ratio.

#include "zortranslatedialog.h"
#include "zortranslatedialogwidgets.h"

#include <recognitionwindowframe.h>
#include <zorpixelratio.h>

#include <QCursor>
#include <QLayout>
#include <QMoveEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRatioTolerance = 0.01;

} // namespace

QRect ZorTranslateDialog::removeShadowMargin(QRect rect, int margin)
{
    return margin > 0 ? rect.adjusted(margin, margin, -margin, -margin) : rect;
}

void ZorTranslateDialog::moveEvent(QMoveEvent *event)
{
    ZorDialog::moveEvent(event);
    if (m_rescalingForPixelRatio)
        return;
    const QRect visible = removeShadowMargin(frameGeometry(), outerShadowMargin().left());
    const double ratio = screenPixelRatioAt(visibleCentre(visible));
    if (std::fabs(ratio - m_pixelRatio) >= kRatioTolerance)
        adaptToPixelRatio(ratio);
}

void ZorTranslateDialog::adaptToPixelRatio(double newRatio)
{
    const double old = std::max(m_pixelRatio, 0.01);
    if (newRatio <= 0 || m_rescalingForPixelRatio || std::fabs(newRatio - old) < kRatioTolerance)
        return;
    m_rescalingForPixelRatio = true;
    const QRect inner = removeShadowMargin(frameGeometry(), outerShadowMargin().left());
    if (inner.isEmpty()) {
        m_rescalingForPixelRatio = false;
        return;
    }
    const bool compact = m_waitingFrame && m_waitingFrame->isVisible()
        && (!m_contentWidget || m_contentWidget->isHidden());
    const QRect target = RecognitionFrameMath::scaleAboutCursor(inner, old, newRatio, QCursor::pos());
    // Grown or shrunk about the cursor the window may land back on a screen
    // of the old ratio; it then stays as it is rather than flip back.
    if (std::fabs(screenPixelRatioAt(visibleCentre(target)) - newRatio) >= kRatioTolerance) {
        m_rescalingForPixelRatio = false;
        return;
    }

    m_pixelRatio = newRatio;
    setUpdatesEnabled(false);
    applyPixelRatio(newRatio);
    const int margin = std::max(outerShadowMargin().left(), 0);
    QRect geometry = target.adjusted(-margin, -margin, margin, margin);
    if (m_translateBodyWidget && m_translateBodyWidget->layout())
        m_translateBodyWidget->layout()->activate();
    if (compact) {
        const QSize fixed = scaledSize(waitingSize(), newRatio);
        setFixedSize(fixed);
        geometry.setSize(fixed);
    } else {
        setMinimumSize(m_minimumDialogWidth, m_minimumDialogHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    setGeometry(geometry);
    syncDragOffsetToCursor();
    if (!compact)
        refreshTextEditHeights();
    m_rescalingForPixelRatio = false;
    setUpdatesEnabled(true);
    repaint();
}
