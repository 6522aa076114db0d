#pragma once

// The frameless account windows (sign-in, password reset): a rounded frame
// with a shadow band around it, a round close button over its top-right
// corner, centred on the screen under the pointer, dragged by any point that
// is not a control. Without a compositor the window is cut to the frame and
// has no shadow band.

#include "zorauth_export.h"

#include <QDialog>
#include <QPoint>

class QScrollArea;
class QVBoxLayout;
class ZorIconButton;

namespace ZorAuth {

class ZORAUTH_TESTS_EXPORT FramedAccountDialog : public QDialog
{
    Q_OBJECT
public:
    QWidget *centralFrame() const { return m_central; }
    ZorIconButton *closeButton() const { return m_closeButton; }
    int shadowMargin() const { return m_margin; }
    double pixelRatio() const { return m_ratio; }
    void centerOnScreen();

protected:
    explicit FramedAccountDialog(QWidget *parent = nullptr);
    // The close button, 12 scaled pixels inside the frame's top-right corner.
    void createCloseButton();
    // Fixes the frame to the content width and the window to the frame plus
    // the band, at least minimumHeight tall and at most the available
    // height of the monitor under the pointer; taller content scrolls.
    void fitToFrame(QWidget *content, int minimumHeight = 0);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QVBoxLayout *m_frameLayout = nullptr;

private:
    void applyTranslucency();
    // Takes the content's place in the frame and holds it.
    QScrollArea *scrollAround(QWidget *content);

    QWidget *m_central = nullptr;
    QScrollArea *m_scroll = nullptr;
    ZorIconButton *m_closeButton = nullptr;
    double m_ratio = 1.0;
    int m_margin = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
    bool m_composited = true;
};

} // namespace ZorAuth
