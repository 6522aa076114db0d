#pragma once

// Stands in for the ball or the toolbar while something is dragged onto
// them: a dashed accent highlight with a pin icon that takes the drop.

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <QMimeData>

class ToolBallDropZone : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
public:
    explicit ToolBallDropZone(QWidget *parent = nullptr);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor iconColor() const { return m_iconColor; }
    void setIconColor(const QColor &color);

    void showOverBall(const QRect &window, const QRect &ball, double ratio);
    void showOverToolbar(const QRect &content, int radius, double ratio);
    void hideZone();
    void scheduleHide();
    bool isToolbarForm() const { return m_toolbarForm; }
    // True for data the desk bar pins: URLs, an image or text.
    static bool accepts(const QMimeData *data);

signals:
    void sigDropReceived(const QMimeData *mimeData);
    void sigZoneHidden();

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyStyle();
    void showAt(const QRect &window);
    QRectF highlightRect() const;
    QColor colorOr(const QColor &color, const char *themeName) const;

    QColor m_borderColor;
    QColor m_backgroundColor;
    QColor m_iconColor;
    double m_ratio = 1.0;
    bool m_toolbarForm = false;
    int m_radius = 0;
    QRect m_ball = QRect(0, 0, -1, -1);
    QTimer m_hideTimer;
};
