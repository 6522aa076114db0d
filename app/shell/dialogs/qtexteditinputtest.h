#pragma once

// A text edit that writes one line per mouse, key and context-menu event it
// receives, keeping the 17 newest lines; for examining the input that
// reaches a text field. Keys are recorded, not typed.

#include <QTextEdit>

class QTextEditInputTest : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int kMaxLines = 17;

    using QTextEdit::QTextEdit;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void appendLine(const QString &line);
};
