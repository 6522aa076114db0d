#pragma once

// Keeps a kit input's embedded editor in step with the input: its geometry
// on a resize, its metrics on a font change, and its colours and the focus
// ring on an enabled or style change. It watches the input's own events, so
// the inputs need no handlers of their own for them.

#include <QObject>

#include <functional>

class QWidget;

namespace ZorWidget2 {
namespace Internal {

class FocusOutline;

class EditorUpkeep : public QObject
{
public:
    struct Steps
    {
        std::function<void()> geometry;
        std::function<void()> metrics;
        std::function<void()> colours;
    };
    // Becomes a child of input.
    EditorUpkeep(QWidget *input, FocusOutline *outline, Steps steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_input;
    FocusOutline *m_outline;
    Steps m_steps;
};

} // namespace Internal
} // namespace ZorWidget2
