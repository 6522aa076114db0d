#pragma once

// The floating tool bar: a stack of rounded rows ("layers") with a soft
// shadow, sized to its widest row and placed next to a reference rectangle.
// It lives as its own window, a child widget, a window owned by a parent, or
// a widget embedded in a graphics view.

#include "zoractionsbar_export.h"

#include <QFrame>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include "actionsbaritems.h"
class ActionsBar;
class QGraphicsView;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWheelEvent;
class ZorIconButton;
class ZorShadowCache;

enum ActionsBarAdvancedDisplayType {
    AdvancedDisplayCollapsed = 0,
    AdvancedDisplayExpanded = 1,
    AdvancedDisplayAll = 2,
};

class ZORACTIONSBAR_EXPORT ActionsBarLayer : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(int minHeight READ minHeight WRITE setMinHeight)
    Q_PROPERTY(int shadowSize READ shadowSize WRITE setShadowSize)
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
public:
    explicit ActionsBarLayer(ActionsBar *bar);
    ~ActionsBarLayer() override;

    // The sheet's least height; the layer's own minimum follows its rows.
    int minHeight() const { return m_minHeight; }
    void setMinHeight(int height)
    {
        m_minHeight = height;
        setMinimumHeight(height);
    }
    int shadowSize() const { return m_shadowSize; }
    void setShadowSize(int size);
    int borderRadius() const { return m_borderRadius; }
    void setBorderRadius(int radius);

    void addWidget(QWidget *widget, QWidget *before);
    void addVerticalWidget(QWidget *widget, bool onTop);
    bool removeWidget(QWidget *widget);
    void clearAllWidget();
    void setWidgetToAdvanced(QWidget *widget, bool advanced);
    void setAdvancedDisplayType(ActionsBarAdvancedDisplayType type);
    ActionsBarAdvancedDisplayType advancedDisplayType() const { return m_advancedType; }
    void refreshAdvancedButton();
    void setAdvancedButton(const QChar &expandGlyph, const QChar &collapseGlyph, AdvancedLabel *button);
    AdvancedLabel *advancedButton() const { return m_advancedButton; }

    // The widest the layer may be, its shadow included; a row wider than that
    // wraps onto further rows. 0: no limit, one row.
    void setWrapWidth(int width) { m_wrapWidth = width; }
    int rowCount() const { return m_rowStarts.size() + 1; }

    void reAdjustSize();
    QSize adjustedSizeHint() const;
    void updateShadowCache();
    // What the layer fills: one rounded box round the panel and the rows
    // above and below it, inside the room its shadow takes.
    QPainterPath bodyPath() const;

    // In the order they are shown, row after row.
    const QList<QWidget *> &rowWidgets() const { return m_rowWidgets; }
    QWidget *mainWidget() const { return m_mainWidget; }
    // Rows above or below the panel (a seek bar, say).
    QList<QWidget *> verticalWidgets() const;
    bool isHovered() const { return m_hovered; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void takeRowWidget(QWidget *widget);
    int itemWidth(QWidget *widget) const;
    QVector<int> wrappedRowStarts() const;
    void fillRows(const QVector<int> &starts);

    bool m_hovered = false;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QHBoxLayout *> m_rows;
    // Where the second and later rows start in m_rowWidgets.
    QVector<int> m_rowStarts;
    int m_wrapWidth = 0;
    int m_minHeight = 0;
    QVBoxLayout *m_layerLayout = nullptr;
    QWidget *m_mainWidget = nullptr;
    QList<QWidget *> m_rowWidgets;
    QList<QPointer<QWidget>> m_verticalWidgets;
    ActionsBar *m_bar;
    ActionsBarAdvancedDisplayType m_advancedType = AdvancedDisplayCollapsed;
    QPointer<AdvancedLabel> m_advancedButton;
    ZorShadowCache *m_shadowCache = nullptr;
    QRect m_shadowRect;
    int m_shadowSize = 0;
    int m_borderRadius = 0;
};

class ZORACTIONSBAR_EXPORT ActionsBar : public QWidget
{
    Q_OBJECT
public:
    enum ActionsBarMode {
        ActionsBarModeIndenpWindow = 0,
        ActionsBarModeSubWidget = 1,
        ActionsBarModeSubWindow = 2,
        ActionsBarModeGraphicsProxyWidget = 3,
    };
    enum PosMode { PosModeAuto = 0, PosModeManual = 1 };

    // Throws std::invalid_argument (and logs the same text) when the mode,
    // parent and view do not fit together.
    ActionsBar(double pixelRatio, ActionsBarMode mode, QWidget *parent = nullptr, QGraphicsView *view = nullptr,
               QStringList qssFiles = QStringList());
    ~ActionsBar() override;

    int buttonHeight() const { return m_buttonSize.height(); }
    float pixelRatio() const { return m_pixelRatio; }
    PosMode posMode() const { return m_posMode; }
    ActionsBarMode mode() const { return m_mode; }
    int arrangeType() const { return m_arrangeType; }

    // Layers
    int addLayer();
    void removeLayer();
    ActionsBarLayer *getLayer(int index) const;
    int layerCount() const { return m_layers.size(); }
    void clearLayerActions(int index);
    void addLayerToLayout(QWidget *widget);
    void setUpdatesEnabled(bool enable);
    bool hasMouse() const;

    // Items
    void addWidget(QWidget *widget, int layer, QWidget *before = nullptr, bool natural = true);
    ZorIconButton *addButton(const QChar &glyph, const QString &toolTip, int layer, QWidget *before = nullptr);
    QPushButton *addButton(QPushButton *button, const QString &toolTip, int layer, float scale = 1,
                           QWidget *before = nullptr);
    QLabel *addIconLabel(QChar glyph, int layer);
    QLabel *addIconLabel(QLabel *label, int layer);
    QLabel *addLabel(QString text, int width, int layer);
    void addGap(int width, int layer);
    ActionsGapLine *addGapLine(int layer, int = 0, int = 0, double = 0);
    AdvancedLabel *addAdvancedButton(const QChar &expandGlyph, const QChar &collapseGlyph, int layer,
                                     QWidget *before = nullptr);
    MoveControl *addMoveControl(QWidget *target, int layer);
    void addVerticalWidget(QWidget *widget, int layer, bool onTop);
    bool removeWidget(QWidget *widget, int layer);
    void setWidgetToAdvanced(QWidget *widget, int layer, bool advanced);
    void setAdvancedDisplayType(int layer, ActionsBarAdvancedDisplayType type);

    // Visibility by reasons: visible exactly when no reason is left.
    void setVisible(QString reason, bool visible);
    void setVisible(bool visible) override;
    void hide() { setVisible(false); }
    bool hasHideReason(QString reason) const { return m_hideReasons.contains(reason); }

    // Style and pixel ratio
    void refreshStyleSheet();
    void addQssFile(const QString &path);
    void resetPixelRatio(float ratio);
    static void setIconSizeScale(double scale);
    static double iconSizeScale();

    // Sizing and placement
    void readjustSize(bool force);
    void readjustPos();
    void updatePrimaryRefRectGlobal(QRect rect);
    void updateSecondaryRefRectGlobal(QRect rect);
    void updateLimitRefRectGlobal(QRect rect);
    QRect primaryRefRect() const { return m_primaryRect; }
    QRect limitRefRect() const { return m_limitRect; }
    QRect secondaryRefRect() const { return m_secondaryRect; }
    void setArrangeType(int type);
    void setPosMode(PosMode mode);
    void setPosGlobal(QPoint point);
    QPoint getPosGlobal() const;
    QRect geometryGlobal() const;
    QRect calcRealGlobalGeometry() const;
    int extraLeftMargin() const { return m_extraLeftMargin; }

Q_SIGNALS:
    void sigMove(const QPoint &topLeft);
    void sigGeometryChanged();
    void sigWheelEvent(QWheelEvent *event);
    void sigWheelEventWithCtrl(QWheelEvent *event);

public Q_SLOTS:
    void prepareReAdjustSize(bool immediately);
    void prepareReAdjustSize();
    void onWheelEventRecived(QWheelEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class ActionsBarLayer;
    void emitWheel(QWheelEvent *event);
    bool forwardKeyToView(QKeyEvent *event);
    void maskToLayers();
    QRect layersUnion() const;
    // Resizes the bar; a bar of its own window at the ratio of the monitor
    // it stands on (ZorMonitors::setGeometryOnItsScreen).
    void resizeBar(const QSize &size);
    // A window of its own, not one shown in a graphics view.
    bool hasOwnWindow() const;

    QSize m_buttonSize = QSize(32, 32);
    QSet<QString> m_hideReasons;
    QStringList m_qssFiles;
    QTimer m_sizeTimer;
    QList<ActionsBarLayer *> m_layers;
    float m_pixelRatio = 0;
    ActionsBarMode m_mode;
    QGraphicsView *m_view = nullptr;
    QRect m_primaryRect;
    QRect m_limitRect;
    QRect m_secondaryRect;
    int m_arrangeType = 0;
    int m_extraLeftMargin = 0;
    QVBoxLayout *m_mainLayout = nullptr;
    PosMode m_posMode = PosModeAuto;
};

// The bar's drag marker at the start of layer 0: dragging it places the bar
// by hand, a double-click gives placement back to the bar.
class ZORACTIONSBAR_EXPORT MoveMarker : public QPushButton
{
    Q_OBJECT
public:
    MoveMarker(ActionsBar *bar, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ActionsBar *m_bar;
    QPoint m_origin;
    QPoint m_pressPoint;
};
