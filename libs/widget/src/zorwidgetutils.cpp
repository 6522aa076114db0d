#include "zorwidgetutils.h"

#include "zorappintegration.h"
#include "zorpixelratio.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <algorithm>

namespace ZorWidget {

namespace {

const char kUpdaterName[] = "zorSplitterCursorUpdater";

// One per splitter handle: re-resolves the cursor when the pointer enters,
// because the splitter may have moved to a screen of another ratio.
class SplitterCursorUpdater : public QObject
{
public:
    SplitterCursorUpdater(QSplitterHandle *handle)
        : QObject(handle)
        , m_handle(handle)
    {
        setObjectName(QLatin1String(kUpdaterName));
    }

    void setRatio(double ratio) { m_ratio = ratio; }

    void applyCursor(bool refreshRatio)
    {
        if (!m_handle || !m_handle->splitter())
            return;
        if (refreshRatio)
            m_ratio = ResolveCursorPixelRatio(m_handle, m_ratio);
        const Qt::CursorShape shape =
            m_handle->splitter()->orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor;
        m_handle->setCursor(CreateDpiAwareCursor(shape, m_ratio));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_handle && event->type() == QEvent::Enter)
            applyCursor(true);
        return false;
    }

private:
    QPointer<QSplitterHandle> m_handle;
    double m_ratio = 1.0;
};

} // namespace

AdaptiveImagePlacement ResolveAdaptiveImagePlacement(const QSize &imageSize, double threshold)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return SideBySide;
    const double limit = threshold > 0 ? threshold : 1.0 / 3.0;
    return double(imageSize.height()) / double(imageSize.width()) < limit ? Stacked : SideBySide;
}

Qt::Orientation SplitterOrientationForImagePlacement(AdaptiveImagePlacement placement)
{
    return placement == Stacked ? Qt::Vertical : Qt::Horizontal;
}

void RefreshSplitterHandles(QSplitter *splitter, double pixelRatio)
{
    if (!splitter)
        return;
    splitter->setAttribute(Qt::WA_Hover);
    splitter->setAttribute(Qt::WA_MouseTracking);
    if (splitter->count() < 2)
        return;
    const double ratio = std::max(pixelRatio, 0.01);
    for (int i = 1; i < splitter->count(); ++i) {
        QSplitterHandle *handle = splitter->handle(i);
        if (!handle)
            continue;
        handle->setAttribute(Qt::WA_Hover);
        handle->setAttribute(Qt::WA_MouseTracking);
        auto *updater = handle->findChild<SplitterCursorUpdater *>(QLatin1String(kUpdaterName),
                                                                   Qt::FindDirectChildrenOnly);
        if (!updater) {
            updater = new SplitterCursorUpdater(handle);
            handle->installEventFilter(updater);
        }
        updater->setRatio(ratio);
        updater->applyCursor(false);
    }
}

QCursor CreateDpiAwareCursor(Qt::CursorShape shape, double)
{
    // The X cursor theme already follows the screen's scale.
    return QCursor(shape);
}

double ResolveCursorPixelRatio(const QWidget *widget, double fallback)
{
    if (widget && widget->window()) {
        const QRect frame = widget->window()->frameGeometry();
        if (frame.left() <= frame.right() && frame.top() <= frame.bottom()) {
            const QPoint centre((frame.left() + frame.right()) / 2, (frame.top() + frame.bottom()) / 2);
            return std::max(getPixelRatio(centre), 0.01);
        }
    }
    return std::max(fallback, 0.01);
}

QSizeF LogicalImageSize(const QImage &image)
{
    if (image.isNull())
        return QSizeF(1, 1);
    const double ratio = std::max(image.devicePixelRatio(), 1.0);
    return QSizeF(image.width() / ratio, image.height() / ratio);
}

int HorizontalLayoutMargins(const QWidget *widget)
{
    if (!widget || !widget->layout())
        return 0;
    const QMargins m = widget->layout()->contentsMargins();
    return m.left() + m.right();
}

int VerticalLayoutMargins(const QWidget *widget)
{
    if (!widget || !widget->layout())
        return 0;
    const QMargins m = widget->layout()->contentsMargins();
    return m.top() + m.bottom();
}

QSize LimitSizeToArea(const QSize &size, const QRect &area, int margin)
{
    if (area.isEmpty())
        return size;
    const int m = std::max(margin, 0);
    return QSize(std::min(size.width(), area.width() + 2 * m), std::min(size.height(), area.height() + 2 * m));
}

QPoint BoundTopLeftToArea(const QPoint &topLeft, const QSize &size, const QRect &area, int margin)
{
    if (area.isEmpty())
        return topLeft;
    const int m = std::max(margin, 0);
    int x = topLeft.x();
    int y = topLeft.y();
    x = std::min(x, area.left() + area.width() + m - size.width());
    x = std::max(x, area.left() - m);
    y = std::min(y, area.top() + area.height() + m - size.height());
    y = std::max(y, area.top() - m);
    return QPoint(x, y);
}

} // namespace ZorWidget

namespace {

const char kTrackedProperty[] = "ZorApplicationWindowManager.TrackedWindow";
int s_activationPolicy = -1;

class ApplicationWindowTracker : public QObject
{
public:
    static ApplicationWindowTracker *instance()
    {
        static ApplicationWindowTracker *tracker = [] {
            auto *t = new ApplicationWindowTracker;
            // Lives until the process ends; gone with the application object.
            if (QCoreApplication *app = QCoreApplication::instance())
                QObject::connect(app, &QObject::destroyed, [t] { delete t; });
            return t;
        }();
        return tracker;
    }

    void track(QWidget *window)
    {
        if (!window)
            return;
        for (const QPointer<QWidget> &entry : qAsConst(m_windows)) {
            if (entry == window)
                return;
        }
        m_windows.append(window);
        window->setProperty(kTrackedProperty, true);
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this](QObject *gone) {
            m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                           [gone](const QPointer<QWidget> &w) { return w.isNull() || w == gone; }),
                            m_windows.end());
            updateActivationPolicy();
        });
        updateActivationPolicy();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->property(kTrackedProperty).toBool())
            return false;
        switch (event->type()) {
        case QEvent::Show:
            updateActivationPolicy();
            break;
        case QEvent::Hide:
        case QEvent::Close:
            QTimer::singleShot(0, this, [this] { updateActivationPolicy(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    void updateActivationPolicy()
    {
        m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                       [](const QPointer<QWidget> &w) { return w.isNull(); }),
                        m_windows.end());
        const bool anyVisible = std::any_of(m_windows.begin(), m_windows.end(),
                                            [](const QPointer<QWidget> &w) { return w->isVisible(); });
        s_activationPolicy = anyVisible ? 0 : 1;
        if (anyVisible)
            MacOSUtils::showDockIcon();
        else
            MacOSUtils::hideDockIcon();
    }

    QVector<QPointer<QWidget>> m_windows;
};

} // namespace

namespace ZorApplicationWindowManager {

void TrackWindow(QWidget *window)
{
    ApplicationWindowTracker::instance()->track(window);
}

int CurrentActivationPolicy()
{
    return s_activationPolicy;
}

} // namespace ZorApplicationWindowManager
