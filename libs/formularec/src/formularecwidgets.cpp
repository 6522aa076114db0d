#include "formularecwidgets_p.h"

#include <QPainter>

#include <algorithm>

FixedHintZorImageView::FixedHintZorImageView(double hintRatio, QWidget *parent)
    : ZorImageView(parent)
    , m_hintRatio(std::max(hintRatio, 0.01))
{
}

QSize FixedHintZorImageView::sizeHint() const
{
    return QSize(qRound(256 * m_hintRatio), qRound(192 * m_hintRatio));
}

void FixedHintZorImageView::setHintPixelRatio(double ratio)
{
    m_hintRatio = std::max(ratio, 0.01);
    updateGeometry();
}

QSize FlexibleLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(0);
    return size;
}

SrcImageView::SrcImageView(QWidget *parent)
    : ZorImageView(parent)
{
    setDragMode(ScrollHandDrag);
    setTransformationAnchor(AnchorUnderMouse);
    setResizeAnchor(AnchorUnderMouse);
}

void FormulaCountBadgeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    const int d = std::min(width(), height());
    painter.drawEllipse(QRectF((width() - d) / 2 + 0.5, (height() - d) / 2 + 0.5, d - 1, d - 1));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), int(alignment()), text());
}
