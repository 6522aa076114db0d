#include "zorcontentsizefollowsscreen.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace ZorWidget {

namespace {

const char kFollowerName[] = "ZorContentSizeFollowsScreen";

class ContentSizeFollower : public QObject
{
public:
    explicit ContentSizeFollower(QWidget *window)
        : QObject(window)
        , m_window(window)
        , m_ratio(window->devicePixelRatioF())
        , m_size(window->size())
        , m_before(window->size())
    {
        setObjectName(QLatin1String(kFollowerName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            m_before = m_size;
            m_size = m_window->size();
            break;
        case QEvent::Show:
            m_ratio = m_window->devicePixelRatioF();
            m_size = m_before = m_window->size();
            break;
        case QEvent::ScreenChangeInternal: {
            const qreal ratio = m_window->devicePixelRatioF();
            if (qFuzzyCompare(ratio, m_ratio))
                break;
            // Qt may hand over the kept device size, read at the new ratio,
            // before it tells of the new screen: then the size laid out is
            // the one before it.
            const auto keptDevice = [&](int now, int before) {
                return std::abs(now * ratio - before * m_ratio) <= ratio + 1;
            };
            const bool handedOver = m_size != m_before && keptDevice(m_size.width(), m_before.width())
                                    && keptDevice(m_size.height(), m_before.height());
            const QSize size = handedOver ? m_before : m_size;
            m_ratio = ratio;
            // Once the move's own geometry change is through.
            QTimer::singleShot(0, this, [this, size] {
                if (!m_window->isVisible()
                    || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                    return;
                // No larger than the monitor it went onto, as one opened there.
                QSize fitted = size;
                if (const QScreen *screen = m_window->screen())
                    fitted = size.boundedTo(screen->availableGeometry().size());
                if (m_window->size() != fitted)
                    m_window->resize(fitted);
            });
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_window;
    qreal m_ratio;
    QSize m_size;
    QSize m_before; // the size before the last resize
};

} // namespace

void KeepContentSizeAcrossScreens(QWidget *window)
{
    if (!window || window->findChild<QObject *>(QLatin1String(kFollowerName), Qt::FindDirectChildrenOnly))
        return;
    new ContentSizeFollower(window);
}

} // namespace ZorWidget
