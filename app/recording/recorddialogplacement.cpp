#include "recorddialogplacement.h"

#include "actionsbar.h"
#include "recordwindowgeometry.h"
#include "zormonitors.h"
#include "zorscreenpick.h"
#include "zorwindowfocus.h"
#include "zorwindowlevel.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

const QString kHiddenFor = QStringLiteral("recording dialog");

// Places the dialog each time it shows, after it has sized and centred
// itself, and gives the toolbars it hid back when it closes.
class DialogPlacer : public QObject
{
public:
    DialogPlacer(QDialog *dialog, const QRect &frame, const QList<ActionsBar *> &toolbars)
        : QObject(dialog), m_dialog(dialog), m_frame(frame)
    {
        for (ActionsBar *bar : toolbars)
            m_toolbars << bar;
        dialog->installEventFilter(this);
        connect(dialog, &QDialog::finished, this, &DialogPlacer::giveBack);
    }
    ~DialogPlacer() override { giveBack(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { place(); });
        // The window manager stacks the dialog once it maps and activates
        // it, and knows nothing of the toolbars.
        else if (watched == m_dialog && event->type() == QEvent::WindowActivate)
            stackToolbarsBelow();
        else if (watched == m_dialog && event->type() == QEvent::Hide)
            giveBack();
        return false;
    }

private:
    void place()
    {
        const QRect area = ZorMonitors::holdingMost(m_frame).available;
        if (!m_dialog || !m_dialog->isVisible() || area.isEmpty())
            return;
        QList<QRect> bars;
        for (const QPointer<ActionsBar> &bar : qAsConst(m_toolbars)) {
            if (bar && bar->isVisible())
                bars << bar->frameGeometry();
        }
        const QSize size = m_dialog->frameGeometry().size();
        const QPoint at = RecordWindowRules::dialogPosition(size, area, m_frame, bars);
        m_dialog->move(at);
        for (const QPointer<ActionsBar> &bar : qAsConst(m_toolbars)) {
            if (bar && bar->isVisible() && bar->frameGeometry().intersects(QRect(at, size))) {
                bar->setVisible(kHiddenFor, false);
                m_hidden << bar;
            }
        }
        stackToolbarsBelow();
    }

    void stackToolbarsBelow()
    {
        if (!m_dialog || !m_dialog->isVisible())
            return;
        QList<quint64> shown;
        for (const QPointer<ActionsBar> &bar : qAsConst(m_toolbars)) {
            if (bar && bar->isVisible())
                shown << quint64(bar->winId());
        }
        StackWindowsBelow(shown, m_dialog);
    }

    void giveBack()
    {
        for (const QPointer<ActionsBar> &bar : qAsConst(m_hidden)) {
            if (bar)
                bar->setVisible(kHiddenFor, true);
        }
        m_hidden.clear();
    }

    QPointer<QDialog> m_dialog;
    QRect m_frame;
    QList<QPointer<ActionsBar>> m_toolbars;
    QList<QPointer<ActionsBar>> m_hidden;
};

} // namespace

void PlaceRecordingDialog(QDialog *dialog, const QRect &frame, const QList<ActionsBar *> &toolbars)
{
    if (!dialog)
        return;
    new DialogPlacer(dialog, frame, toolbars);
    // Applied once the dialog shows.
    SetWindowTopmost(dialog, true, ZorWindowType::Dialog);
}
