#pragma once

// The clear glyph inside a text input: a pointing-hand cursor and hover state
// over it, and a click that clears the editor only when both press and
// release land on it. It watches the input's own mouse, leave and enabled
// events, so the inputs need no handlers of their own for them.

#include <QObject>
#include <QRectF>

#include <functional>

class QEvent;
class QLineEdit;
class QMouseEvent;
class QWidget;

namespace ZorWidget2 {
namespace Internal {

class ClearButtonController : public QObject
{
public:
    // Becomes a child of input. shown says whether the glyph is drawn now, rect where it
    // takes clicks; cleared runs after a click has emptied the editor. restCursor is the
    // input's cursor away from the glyph (the arrow: no cursor of its own).
    ClearButtonController(QWidget *input, QLineEdit *editor, Qt::CursorShape restCursor,
                          std::function<bool()> shown, std::function<QRectF()> rect,
                          std::function<void()> cleared);

    bool isHovered() const { return m_hovered; }
    // Forgets hover and press; with restoreCursor the input's cursor goes back to rest.
    void reset(bool restoreCursor = true);
    // Leaves the hover state for the rest cursor, repainting when it was hovered.
    void unhover();
    // A press that was going on no longer ends in a click.
    void cancelPress() { m_pressed = false; }

    void mouseMove(QMouseEvent *event);
    // Both return false for an event the input should hand to its base class.
    bool mousePress(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOver(const QPointF &point) const;
    // Hover and press forgotten, the rest cursor back and the input repainted.
    void leave();

    QWidget *m_input;
    QLineEdit *m_editor;
    Qt::CursorShape m_restCursor;
    std::function<bool()> m_shown;
    std::function<QRectF()> m_rect;
    std::function<void()> m_cleared;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace Internal
} // namespace ZorWidget2
