#include "zorfontcombobox.h"

#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorscreenutils.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>

ZorFontListTooltip::ZorFontListTooltip(QComboBox *comboBox, double pixelRatio, QRect availableArea)
    : QWidget(comboBox), m_comboBox(comboBox), m_pixelRatio(pixelRatio), m_availableArea(availableArea)
{
    if (comboBox) {
        setWindowFlags(windowFlags() | Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    } else {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
        SetWindowTopmost(this, true, ZorWindowType(0));
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetWindowIgnoreMouse(this, true);
    m_label = new QLabel(this);
    m_label->move(0, 0);
    m_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_label->setAlignment(Qt::AlignCenter);
    updateQSS();
}

void ZorFontListTooltip::updateQSS()
{
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorWidget/ZorFontListTooltipQss")};
    params.pixelRatio = m_pixelRatio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void ZorFontListTooltip::displayFontFamily(const QString &family, QPoint rightAnchor, QPoint leftAnchor)
{
    m_label->setStyleSheet(QString("font: normal %1pt \"%2\";").arg(22).arg(family));
    m_label->setText(family + QStringLiteral("\nZorbel 123"));
    m_label->adjustSize();
    const QSize hint = m_label->sizeHint();
    const int half = hint.height() / 2;
    QRect rect(rightAnchor.x(), rightAnchor.y() - half, hint.width(), hint.height());
    if (rect.right() > m_availableArea.right())
        rect.moveTopLeft(QPoint(leftAnchor.x() - hint.width() + 1, leftAnchor.y() - half));
    if (rect.top() < m_availableArea.top())
        rect.moveTop(m_availableArea.top());
    if (rect.bottom() > m_availableArea.bottom())
        rect.moveBottom(m_availableArea.bottom());
    setGeometry(rect);
    m_label->resize(hint);
    // Without a compositor only the label's rounded box may show.
    const int margin = qRound(4 * m_pixelRatio);
    const int radius = qRound(6 * m_pixelRatio);
    QPainterPath box;
    box.addRoundedRect(QRectF(m_label->geometry().adjusted(margin, margin, -margin, -margin)), radius, radius);
    ZorWidget::ApplyBodyMask(this, box, ZorWidget::TranslucencyAvailable());
}

ZorFontListView::ZorFontListView(QComboBox *comboBox, QWidget *parent) : QListView(parent), m_comboBox(comboBox)
{
    setMouseTracking(true);
}

ZorFontListView::~ZorFontListView()
{
    if (m_tooltip)
        m_tooltip->deleteLater();
}

QString ZorFontListView::currentFont() const
{
    if (!model())
        return QString();
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
}

void ZorFontListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    onMousePosChange(event->localPos().toPoint());
}

void ZorFontListView::wheelEvent(QWheelEvent *event)
{
    QListView::wheelEvent(event);
    onMousePosChange(event->position().toPoint());
}

void ZorFontListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    if (m_tooltip)
        return;
    const QPoint centre = mapToGlobal(rect().center());
    m_tooltip = new ZorFontListTooltip(m_comboBox, getPixelRatio(centre), ZorMonitors::at(centre).available);
}

void ZorFontListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    if (m_tooltip) {
        m_tooltip->hide();
        m_tooltip->deleteLater();
        m_tooltip = nullptr;
    }
}

void ZorFontListView::onMousePosChange(QPoint pos)
{
    const QModelIndex index = indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    if (row == m_hoveredRow)
        return;
    m_hoveredRow = row;
    if (index.isValid()) {
        onCurrentIndexChange(index);
    } else if (m_tooltip) {
        m_tooltip->hide();
    }
}

void ZorFontListView::onCurrentIndexChange(const QModelIndex &index)
{
    if (index.row() == -1)
        return;
    const QString family = index.data(Qt::DisplayRole).toString();
    emit currentFontChanged(family);
    if (!m_tooltip)
        return;
    const QRect item = visualRect(index);
    const int y = (item.top() + item.bottom()) / 2;
    m_tooltip->displayFontFamily(family, mapToGlobal(QPoint(width() - 1, y)), mapToGlobal(QPoint(0, y)));
    m_tooltip->show();
}

ZorFontComboBox::ZorFontComboBox(QWidget *parent, int options) : ZorComboBox(parent, options, true)
{
    m_view = new ZorFontListView(this, this);
    setView(m_view);
    QWidget *popup = m_view->window();
    popup->setWindowFlags(popup->windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_view, &ZorFontListView::currentFontChanged, this,
            [this](const QString &family) { emit currentFontChanged(QFont(family)); });
}

QString ZorFontComboBox::currentFont() const
{
    return m_view->currentFont();
}
