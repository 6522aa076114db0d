#include "recorddialogplacement.h"

#include "recordwindowgeometry.h"
#include "zorwindowlevel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Places the dialog each time it shows, after it has sized and centred
// itself.
class DialogPlacer : public QObject
{
public:
    DialogPlacer(QWidget *dialog, const QRect &frame, const QList<QWidget *> &toolbars,
                 const std::function<void(const QList<QWidget *> &)> &covering)
        : QObject(dialog), m_dialog(dialog), m_frame(frame), m_covering(covering)
    {
        for (QWidget *bar : toolbars)
            m_toolbars << bar;
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { place(); });
        return false;
    }

private:
    void place()
    {
        QScreen *screen = QGuiApplication::screenAt(m_frame.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!m_dialog || !screen)
            return;
        QList<QRect> bars;
        for (const QPointer<QWidget> &bar : qAsConst(m_toolbars)) {
            if (bar && bar->isVisible())
                bars << bar->frameGeometry();
        }
        const QSize size = m_dialog->frameGeometry().size();
        const QPoint at = RecordWindowRules::dialogPosition(size, screen->availableGeometry(), m_frame, bars);
        m_dialog->move(at);
        QList<QWidget *> covering;
        for (const QPointer<QWidget> &bar : qAsConst(m_toolbars)) {
            if (bar && bar->isVisible() && bar->frameGeometry().intersects(QRect(at, size)))
                covering << bar;
        }
        if (!covering.isEmpty() && m_covering)
            m_covering(covering);
    }

    QPointer<QWidget> m_dialog;
    QRect m_frame;
    QList<QPointer<QWidget>> m_toolbars;
    std::function<void(const QList<QWidget *> &)> m_covering;
};

} // namespace

void PlaceRecordingDialog(QWidget *dialog, const QRect &frame, const QList<QWidget *> &toolbars,
                          const std::function<void(const QList<QWidget *> &)> &covering)
{
    if (!dialog)
        return;
    new DialogPlacer(dialog, frame, toolbars, covering);
    // Applied once the dialog shows.
    SetWindowTopmost(dialog, true, ZorWindowType::Dialog);
}
