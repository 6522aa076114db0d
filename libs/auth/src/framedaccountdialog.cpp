#include "framedaccountdialog_p.h"

#include "zoriconbutton.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorscreenutils.h"
#include "zorshadow.h"
#include "zortranslucency.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ZorAuth {

FramedAccountDialog::FramedAccountDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_ratio = getPixelRatio(QCursor::pos());
    m_margin = int(24 * m_ratio);
    m_composited = ZorWidget::TranslucencyAvailable();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    outer->setSpacing(0);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("LoginDialogCentral"));
    m_central->setAttribute(Qt::WA_StyledBackground, true);
    // Without a compositor the shadow band would be black: the window is cut
    // to the frame instead.
    if (m_composited)
        AddShadowToWindow(m_central);
    m_frameLayout = new QVBoxLayout(m_central);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->setSpacing(0);
    outer->addWidget(m_central);
}

void FramedAccountDialog::createCloseButton()
{
    m_closeButton = new ZorIconButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    const int side = int(32 * m_ratio);
    m_closeButton->setFixedSize(side, side);
    m_closeButton->setIconChar(QChar(0xE62E));
    m_closeButton->setIconSize(int(16 * m_ratio));
    m_closeButton->setToolTip(tr("Close"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setGeometry(int(int(400 * m_ratio) + m_margin - side - 12 * m_ratio), int(m_margin + 12 * m_ratio),
                               side, side);
    m_closeButton->raise();
}

void FramedAccountDialog::fitToFrame(QWidget *content, int minimumHeight)
{
    const int w = int(400 * m_ratio);
    m_central->setFixedWidth(w);
    const QMargins margins = m_frameLayout->contentsMargins();
    const auto frameHeight = [&](int width) {
        content->setFixedWidth(width);
        if (content->layout())
            content->layout()->activate();
        return qMax(content->sizeHint().height() + margins.top() + margins.bottom(), minimumHeight);
    };
    int h = frameHeight(w);
    // The window stays within the monitor's available area, band included:
    // content taller than that scrolls.
    const QRect area = ZorMonitors::underPointer().available;
    const int room = area.height() - 2 * m_margin;
    if (!area.isEmpty() && h > room) {
        if (!m_scroll)
            m_scroll = scrollAround(content);
        frameHeight(w - m_scroll->verticalScrollBar()->sizeHint().width());
        h = room;
    } else if (m_scroll) {
        content->setFixedWidth(w);
    }
    setFixedSize(w + 2 * m_margin, h + 2 * m_margin);
    if (m_closeButton)
        m_closeButton->raise();
}

QScrollArea *FramedAccountDialog::scrollAround(QWidget *content)
{
    auto *scroll = new QScrollArea(m_central);
    scroll->setObjectName(QStringLiteral("accountScroll"));
    scroll->setStyleSheet(QStringLiteral("#accountScroll { background: transparent; }"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    delete m_frameLayout->replaceWidget(content, scroll);
    scroll->setWidget(content);
    // The frame's own background shows through.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->ensurePolished();
    return scroll;
}

void FramedAccountDialog::centerOnScreen()
{
    ZorMonitors::centreOnPointerMonitor(this);
}

void FramedAccountDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    for (QWidget *w = childAt(event->pos()); w && w != this; w = w->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QComboBox *>(w)) {
            QDialog::mousePressEvent(event);
            return;
        }
    }
    m_dragging = true;
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    event->accept();
}

void FramedAccountDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void FramedAccountDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void FramedAccountDialog::applyTranslucency()
{
    QPainterPath body;
    const double radius = 12 * m_ratio;
    body.addRoundedRect(QRectF(m_central->geometry()), radius, radius);
    ZorWidget::ApplyBodyMask(this, body, m_composited);
}

void FramedAccountDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyTranslucency();
}

void FramedAccountDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    applyTranslucency();
}

} // namespace ZorAuth
