#include "actionsbar.h"

#include <QMouseEvent>

namespace {
QPoint roundedGlobal(const QMouseEvent *event)
{
    return QPoint(qRound(event->screenPos().x()), qRound(event->screenPos().y()));
}
} // namespace

MoveMarker::MoveMarker(ActionsBar *bar, QWidget *parent)
    : QPushButton(parent)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("MoveMarker"));
    setCursor(Qt::SizeAllCursor);
    setText(QString(QChar(0xE623)));
}

void MoveMarker::mousePressEvent(QMouseEvent *event)
{
    m_origin = m_bar->getPosGlobal();
    m_pressPoint = roundedGlobal(event);
    event->accept();
}

void MoveMarker::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    if (m_bar->posMode() != ActionsBar::PosModeManual) {
        update();
        setToolTip(tr("Hold down the mouse to move the toolbar, double-click to set the position automatically"));
    }
    m_bar->setPosMode(ActionsBar::PosModeManual);
    m_bar->setPosGlobal(m_origin + roundedGlobal(event) - m_pressPoint);
}

void MoveMarker::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void MoveMarker::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (m_bar->posMode() == ActionsBar::PosModeAuto)
        return;
    m_bar->setPosMode(ActionsBar::PosModeAuto);
    setToolTip(tr("Hold down the mouse to drag the annotation toolbar."));
    update();
}
