#include "qtexteditinputtest.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

QString mouseLine(const char *handler, const QMouseEvent *event)
{
    return QStringLiteral("%1 | button: %2 | modifiers:%3")
        .arg(QLatin1String(handler))
        .arg(int(event->button()))
        .arg(int(event->modifiers()));
}

QString keyLine(const char *handler, const QKeyEvent *event)
{
    return QStringLiteral("%1 | key: %2 | modifiers:%3")
        .arg(QLatin1String(handler))
        .arg(event->key())
        .arg(int(event->modifiers()));
}

} // namespace

void QTextEditInputTest::appendLine(const QString &line)
{
    QStringList lines = toPlainText().split(QLatin1Char('\n'));
    // The oldest line goes, so the newest entries stay in view.
    if (lines.size() > kMaxLines - 1)
        lines.removeFirst();
    lines.append(line);
    setPlainText(lines.join(QLatin1Char('\n')));
}

void QTextEditInputTest::mousePressEvent(QMouseEvent *event)
{
    appendLine(mouseLine("mousePressEvent", event));
    QTextEdit::mousePressEvent(event);
}

void QTextEditInputTest::mouseReleaseEvent(QMouseEvent *event)
{
    appendLine(mouseLine("mouseReleaseEvent", event));
    QTextEdit::mouseReleaseEvent(event);
}

void QTextEditInputTest::mouseDoubleClickEvent(QMouseEvent *event)
{
    appendLine(mouseLine("mouseDoubleClickEvent", event));
    QTextEdit::mouseDoubleClickEvent(event);
}

void QTextEditInputTest::keyPressEvent(QKeyEvent *event)
{
    appendLine(keyLine("keyPressEvent", event));
}

void QTextEditInputTest::keyReleaseEvent(QKeyEvent *event)
{
    appendLine(keyLine("keyReleaseEvent", event));
}

void QTextEditInputTest::contextMenuEvent(QContextMenuEvent *event)
{
    appendLine(QStringLiteral("%1 | modifiers:%2").arg(QStringLiteral("contextMenuEvent")).arg(int(event->modifiers())));
    QTextEdit::contextMenuEvent(event);
}
