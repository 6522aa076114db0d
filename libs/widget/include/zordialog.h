#pragma once

// The frameless dialog most windows derive from: a rounded body with a soft
// shadow, a title bar (icon, title, optional pin-to-top, minimize and
// maximize buttons, close), dragging anywhere off the controls, resizing
// from the body's edges, its own maximize, and styling for the screen's ratio.

#include "zorwidget_export.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class ZorIconButton;
class ZorIconLabel;

class ZORWIDGET_EXPORT ZorDialog : public QDialog
{
    Q_OBJECT
public:
    enum ResizeEdge { EdgeNone = 0, EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8 };
    Q_DECLARE_FLAGS(ResizeEdges, ResizeEdge)

    explicit ZorDialog(QWidget *parent = nullptr, const QStringList &qssFiles = QStringList(),
                       Qt::WindowFlags flags = Qt::WindowFlags());
    ~ZorDialog() override;

    void setMainWidget(QWidget *widget);
    QWidget *mainWidget() const { return m_mainWidget; }
    QWidget *container() const { return m_container; }
    QWidget *titleBar() const { return m_titleBar; }
    void setTitleIconChar(QChar ch);

    void showTopmostButton(bool show);
    void showMinimizeButton(bool show);
    void showMaximizeButton(bool show);
    bool hasTopmostButton() const { return m_topmostButton != nullptr; }
    bool hasMinimizeButton() const { return m_minimizeButton != nullptr; }
    bool hasMaximizeButton() const { return m_maximizeButton != nullptr; }

    void setTopmost(bool topmost, bool strongerKind = false);
    bool isTopmost() const { return m_topmost; }

    // Restyles for a ratio; 0 or less finds the ratio of the dialog's screen.
    void refreshStyleSheet(double ratio = -1);
    double currentPixelRatio() const { return m_pixelRatio > 0 ? m_pixelRatio : 1.0; }
    QMargins outerShadowMargin() const;

    void enableSizeAdjustment(bool enable);
    bool sizeAdjustmentEnabled() const { return m_sizeAdjustment; }
    bool isWindowDragging() const { return m_dragging; }
    void syncDragOffsetToCursor();
    void enableMacPaintedShadow(bool enable);
    bool isMaximizedByDialog() const { return m_maximized; }

    void minimizeToTaskbar();
    void toggleMaximizeRestore();
    void updateMaximizeButtonState();
    ResizeEdges hitTestResizeEdge(const QPoint &pos) const;
    void updateCursorForResizeEdge(ResizeEdges edge);

    // True when a press on the widget must not start a window drag.
    static bool isInteractiveWidget(const QWidget *widget, const QWidget *stopAt);

Q_SIGNALS:
    void sigTopmostChanged(bool topmost);

protected Q_SLOTS:
    virtual void onWindowResizeStarted();
    virtual void onWindowResizeFinished(bool changed);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    ZorIconButton *makeTitleButton(const QString &objectName, QChar glyph, const QString &tooltip);
    void removeTitleButton(ZorIconButton *&button);
    void applyTopmost();
    void applyTranslucencyFallback();
    int bodyRadius() const;

    QWidget *m_container = nullptr;
    QPointer<QWidget> m_mainWidget;
    QWidget *m_titleBar = nullptr;
    bool m_topmost = false;
    bool m_strongerTopmost = false;
    bool m_sizeAdjustment = false;
    bool m_dragging = false;
    bool m_resizing = false;
    ZorIconLabel *m_titleIcon = nullptr;
    QLabel *m_titleText = nullptr;
    ZorIconButton *m_topmostButton = nullptr;
    ZorIconButton *m_minimizeButton = nullptr;
    ZorIconButton *m_maximizeButton = nullptr;
    ZorIconButton *m_closeButton = nullptr;
    QVBoxLayout *m_outerLayout = nullptr;
    QVBoxLayout *m_containerLayout = nullptr;
    QHBoxLayout *m_titleLayout = nullptr;
    QPoint m_dragOffset;
    QPoint m_pressPos;
    QRect m_resizeStartGeometry;
    QRect m_normalGeometry;
    ResizeEdges m_resizeEdge = EdgeNone;
    double m_pixelRatio = 0;
    bool m_maximized = false;
    bool m_paintedShadow = false;
    QStringList m_qssFiles;
    bool m_themeChangedSinceStyling = false;
    bool m_composited = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZorDialog::ResizeEdges)
