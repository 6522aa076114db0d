#pragma once

// Follows the window under a screen rectangle and hands its picture to a
// widget, for the live window-region pin. Following a window's picture
// would need XComposite, which this program does not use, so the mapper
// captures nothing, has no source window and never reports one closing.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

class QWidget;

class PinWindowRoiMap : public QObject
{
    Q_OBJECT
public:
    // `adjusted`, when given, receives the rectangle the mapper follows:
    // here the region itself.
    explicit PinWindowRoiMap(const QRect &region, QRect *adjusted = nullptr, QWidget *parent = nullptr);

    void start() { m_running = true; }
    void stop() { m_running = false; }
    void suspend() { m_running = false; }
    void setRoiRect(const QRect &region) { m_region = region; }
    QRect roiRect() const { return m_region; }
    bool isRunning() const { return m_running; }
    // Fixed at construction: right >= left and bottom >= top.
    bool isValid() const { return m_valid; }
    void setDestWidget(QWidget *widget) { m_destination = widget; }
    QWidget *destWidget() const { return m_destination; }
    quint64 getSourceWindowHandle() const { return 0; }
    QPixmap captureRoiImage(bool rawSize) const;

Q_SIGNALS:
    void sigSourceWindowClosed();

protected:
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    QRect m_region;
    QPointer<QWidget> m_destination;
    bool m_running = false;
    bool m_valid = false;
};
