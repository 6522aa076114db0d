#include "actionsbar.h"

#include "actionsbaritems.h"
#include "actionsbarplacement.h"
#include "zorcombobox.h"
#include "zoriconbutton.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"
#include "zw2tooltip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QtDebug>

#include <stdexcept>

namespace {

const QString kDefaultReason = QStringLiteral("__");
const QString kBarSheet = QStringLiteral(":/qss/ActionsBarQSS");

QString modeError(ActionsBar::ActionsBarMode mode, QWidget *parent, QGraphicsView *view)
{
    switch (mode) {
    case ActionsBar::ActionsBarModeIndenpWindow:
        if (parent)
            return QStringLiteral("ActionsBarModeIndenpWindow must be a top level widget");
        if (view)
            return QStringLiteral("ActionsBarModeIndenpWindow can't set scene");
        return QString();
    case ActionsBar::ActionsBarModeSubWidget:
    case ActionsBar::ActionsBarModeSubWindow:
        if (view)
            return QStringLiteral("ActionsBarModeSubWidget can't set scene");
        if (!parent)
            return QStringLiteral("ActionsBarModeSubWidget must set parent");
        return QString();
    case ActionsBar::ActionsBarModeGraphicsProxyWidget:
        if (!view)
            return QStringLiteral("ActionsBarModeGraphicsProxyWidget must set scene");
        if (parent)
            return QStringLiteral("ActionsBarModeGraphicsProxyWidget must be a top level widget");
        return QString();
    }
    return QStringLiteral("Unknown mode");
}

QSize scaled(const QSize &size, float ratio)
{
    return QSize(qRound(float(size.width()) * ratio), qRound(float(size.height()) * ratio));
}

} // namespace

ActionsBar::ActionsBar(double pixelRatio, ActionsBarMode mode, QWidget *parent, QGraphicsView *view,
                       QStringList qssFiles)
    : QWidget(parent)
    , m_mode(mode)
{
    setVisible(false);
    const QString error = modeError(mode, parent, view);
    if (!error.isEmpty()) {
        qWarning().noquote() << error;
        throw std::invalid_argument(error.toStdString());
    }
    m_qssFiles = qssFiles;
    m_view = view;
    setProperty("ActionsBarArrangeType", QVariant(m_arrangeType));

    if (mode == ActionsBarModeSubWindow) {
        setWindowFlags(windowFlags() | Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                       | Qt::WindowDoesNotAcceptFocus);
    } else if (mode == ActionsBarModeIndenpWindow) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
                       | Qt::NoDropShadowWindowHint);
    }
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Before the native window exists: only a window made translucent keeps
    // its margins clear under a compositor instead of black.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    if (mode == ActionsBarModeIndenpWindow)
        SetWindowTopmost(this, true, ZorWindowType::ToolBar); // creates the native window

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_sizeTimer.setSingleShot(true);
    m_sizeTimer.setInterval(0);

    resetPixelRatio(float(pixelRatio));
    addLayer();

    auto *marker = new MoveMarker(this, getLayer(0));
    marker->setFocusPolicy(Qt::NoFocus);
    marker->setToolTip(tr("Hold down the mouse to drag the annotation toolbar."));
    marker->setProperty("PloverIcon", "1");
    addWidget(marker, 0, nullptr, true);

    connect(&m_sizeTimer, &QTimer::timeout, this, [this] { readjustSize(false); });
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &ActionsBar::refreshStyleSheet);
}

ActionsBar::~ActionsBar()
{
    while (!m_layers.isEmpty()) {
        ZorWidget2::ZorTooltip::hideText();
        m_layers.takeLast()->deleteLater();
    }
}

int ActionsBar::addLayer()
{
    auto *layer = new ActionsBarLayer(this);
    m_layers.append(layer);
    m_mainLayout->insertWidget(m_mainLayout->count() - 1, layer, 0, Qt::AlignRight);
    layer->show();
    return m_layers.size() - 1;
}

void ActionsBar::removeLayer()
{
    ZorWidget2::ZorTooltip::hideText();
    if (m_layers.isEmpty())
        return;
    m_layers.takeLast()->deleteLater();
}

ActionsBarLayer *ActionsBar::getLayer(int index) const
{
    return m_layers.value(index, nullptr);
}

void ActionsBar::clearLayerActions(int index)
{
    m_layers.at(index)->clearAllWidget();
}

void ActionsBar::addLayerToLayout(QWidget *widget)
{
    m_mainLayout->insertWidget(m_mainLayout->count() - 1, widget, 0, Qt::AlignRight);
}

void ActionsBar::setUpdatesEnabled(bool enable)
{
    for (ActionsBarLayer *layer : qAsConst(m_layers))
        layer->setUpdatesEnabled(enable);
}

bool ActionsBar::hasMouse() const
{
    for (ActionsBarLayer *layer : m_layers) {
        if (layer->isHovered())
            return true;
    }
    return false;
}

void ActionsBar::addWidget(QWidget *widget, int layer, QWidget *before, bool natural)
{
    widget->setProperty("PloverBarLayer", QString::number(layer));
    m_layers.at(layer)->addWidget(widget, before);
    if (qobject_cast<QLabel *>(widget) || natural) {
        widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    } else {
        widget->setProperty("SrcSize", widget->size());
        const QSize size = scaled(widget->size(), m_pixelRatio);
        widget->resize(size);
        widget->setFixedSize(size);
    }
    widget->setProperty("PloverActBar", "1");
    // Icon buttons show no text: screen readers name them by their label.
    if (qobject_cast<QAbstractButton *>(widget) && widget->accessibleName().isEmpty())
        widget->setAccessibleName(widget->toolTip());
}

ZorIconButton *ActionsBar::addButton(const QChar &glyph, const QString &toolTip, int layer, QWidget *before)
{
    auto *button = new ZorIconButton(getLayer(layer));
    button->setIconChar(glyph);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    addWidget(button, layer, before, true);
    return button;
}

QPushButton *ActionsBar::addButton(QPushButton *button, const QString &toolTip, int layer, float, QWidget *before)
{
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    button->setProperty("PloverIcon", "1");
    addWidget(button, layer, before, true);
    return button;
}

QLabel *ActionsBar::addIconLabel(QChar glyph, int layer)
{
    auto *label = new QLabel(getLayer(layer));
    label->setText(QString(glyph));
    return addIconLabel(label, layer);
}

QLabel *ActionsBar::addIconLabel(QLabel *label, int layer)
{
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("PloverIcon", "1");
    addWidget(label, layer, nullptr, true);
    return label;
}

QLabel *ActionsBar::addLabel(QString text, int width, int layer)
{
    auto *label = new QLabel(getLayer(layer));
    label->setAlignment(Qt::AlignCenter);
    if (width > 0)
        label->setFixedWidth(width);
    if (!text.isEmpty())
        label->setText(text);
    addWidget(label, layer, nullptr, false);
    return label;
}

void ActionsBar::addGap(int width, int layer)
{
    auto *gap = new QFrame(getLayer(layer));
    gap->setObjectName(QStringLiteral("line"));
    gap->setStyleSheet(QStringLiteral("margin:%1px;color: rgb(150, 150, 150);").arg(width / 2));
    gap->setMinimumWidth(width);
    gap->resize(width, 10);
    addWidget(gap, layer, nullptr, false);
}

ActionsGapLine *ActionsBar::addGapLine(int layer, int, int, double)
{
    auto *line = new ActionsGapLine(getLayer(layer));
    addWidget(line, layer, nullptr, true);
    return line;
}

AdvancedLabel *ActionsBar::addAdvancedButton(const QChar &expandGlyph, const QChar &collapseGlyph, int layer,
                                             QWidget *before)
{
    ActionsBarLayer *target = getLayer(layer);
    auto *button = new AdvancedLabel(target, m_pixelRatio);
    target->setAdvancedButton(expandGlyph, collapseGlyph, button);
    addWidget(button, layer, before, true);
    connect(button, &AdvancedLabel::sigAdvancedLabelClicked, this, [this, layer] {
        ActionsBarLayer *l = getLayer(layer);
        if (!l)
            return;
        setAdvancedDisplayType(layer, l->advancedDisplayType() == AdvancedDisplayCollapsed ? AdvancedDisplayExpanded
                                                                                           : AdvancedDisplayCollapsed);
    });
    return button;
}

MoveControl *ActionsBar::addMoveControl(QWidget *target, int layer)
{
    auto *handle = new MoveControl(target, getLayer(layer));
    handle->setIconSize(20);
    handle->setFixedSize(m_buttonSize);
    handle->setFocusPolicy(Qt::NoFocus);
    handle->setToolTip(tr("Drag to move"));
    handle->setProperty("PloverIcon", "1");
    connect(handle, &MoveControl::sigMove, this, &ActionsBar::sigMove);
    addWidget(handle, layer, nullptr, false);
    return handle;
}

void ActionsBar::addVerticalWidget(QWidget *widget, int layer, bool onTop)
{
    m_layers.at(layer)->addVerticalWidget(widget, onTop);
}

bool ActionsBar::removeWidget(QWidget *widget, int layer)
{
    return m_layers.at(layer)->removeWidget(widget);
}

void ActionsBar::setWidgetToAdvanced(QWidget *widget, int layer, bool advanced)
{
    m_layers.at(layer)->setWidgetToAdvanced(widget, advanced);
}

void ActionsBar::setAdvancedDisplayType(int layer, ActionsBarAdvancedDisplayType type)
{
    ActionsBarLayer *target = getLayer(layer);
    if (!target)
        return;
    target->setAdvancedDisplayType(type);
    m_sizeTimer.start(0);
}

void ActionsBar::setVisible(QString reason, bool visible)
{
    ZorWidget2::ZorTooltip::hideText();
    if (visible)
        m_hideReasons.remove(reason);
    else
        m_hideReasons.insert(reason);
    m_sizeTimer.stop();
    m_sizeTimer.start(0);
    QWidget::setVisible(m_hideReasons.isEmpty());
}

void ActionsBar::setVisible(bool visible)
{
    setVisible(kDefaultReason, visible);
}

void ActionsBar::refreshStyleSheet()
{
    ZorWidget2::ZorTooltip::hideText();
    if (!m_qssFiles.contains(kBarSheet))
        m_qssFiles.append(kBarSheet);
    AppleStyleParams params;
    params.qssFiles = m_qssFiles;
    params.pixelRatio = double(m_pixelRatio) * ZorStyleTheme::instance()->iconSizeScale;
    params.addCommonQss = false;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
}

void ActionsBar::addQssFile(const QString &path)
{
    m_qssFiles.append(path);
    refreshStyleSheet();
}

void ActionsBar::resetPixelRatio(float ratio)
{
    if (ratio == m_pixelRatio)
        return;
    m_pixelRatio = ratio;
    refreshStyleSheet();
    for (ActionsBarLayer *layer : qAsConst(m_layers)) {
        for (QWidget *widget : layer->rowWidgets()) {
            const QVariant source = widget->property("SrcSize");
            if (source.isValid())
                widget->setFixedSize(scaled(source.toSize(), ratio));
        }
    }
    const int t = int(6 * ratio);
    m_mainLayout->setContentsMargins(0, t, 0, t);
    m_mainLayout->setSpacing(0);
    readjustSize(false);
}

void ActionsBar::setIconSizeScale(double scale)
{
    ZorStyleTheme::instance()->setIconSizeScale(scale);
}

double ActionsBar::iconSizeScale()
{
    return ZorStyleTheme::instance()->iconSizeScale;
}

void ActionsBar::prepareReAdjustSize(bool immediately)
{
    m_sizeTimer.stop();
    if (immediately)
        readjustSize(true);
    else
        m_sizeTimer.start(0);
}

void ActionsBar::prepareReAdjustSize()
{
    prepareReAdjustSize(false);
}

void ActionsBar::emitWheel(QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::NoModifier)
        emit sigWheelEvent(event);
    else if (modifiers == Qt::ControlModifier)
        emit sigWheelEventWithCtrl(event);
    event->accept();
}

void ActionsBar::onWheelEventRecived(QWheelEvent *event)
{
    // A wheel-switching combo box under the pointer takes the step first.
    if (ComboBoxWheelSwitcher::HandleGlobalWheelEvent(event, this))
        return;
    emitWheel(event);
}

// In a graphics view the keys belong to the view the bar floats in.
bool ActionsBar::forwardKeyToView(QKeyEvent *event)
{
    if (!m_view)
        return false;
    QApplication::sendEvent(m_view, event);
    event->ignore();
    return true;
}

void ActionsBar::keyPressEvent(QKeyEvent *event)
{
    if (!forwardKeyToView(event))
        QWidget::keyPressEvent(event);
}

void ActionsBar::keyReleaseEvent(QKeyEvent *event)
{
    if (!forwardKeyToView(event))
        QWidget::keyReleaseEvent(event);
}

void ActionsBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    event->accept();
}

void ActionsBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    maskToLayers();
}
