#pragma once

// The application-wide event filter: keeps a quit request from ending the
// program while a scrolling screenshot runs and turns it into the program's
// bounded quit otherwise, hands opened URLs and files to
// the command object, and keeps the input-method candidate window above the
// program's windows for a moment after input-method events.

#include <QObject>
#include <QTimer>

#include <functional>

class ZorEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit ZorEventFilter(QObject *parent = nullptr);
    ~ZorEventFilter() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Re-raises the candidate window every 30 ms until it was found once or 51
// ticks passed; at most one runs at a time and it deletes itself.
class ImeWindowChecker : public QTimer
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 30;
    static constexpr int kMaxTicks = 50;

    explicit ImeWindowChecker(QObject *parent = nullptr);
    ~ImeWindowChecker() override;

    void check();
    int ticks() const { return m_ticks; }

    static ImeWindowChecker *running();
    static void startIfIdle();
    // What raises the window; the platform's by default.
    static void setRaiseFunction(std::function<bool()> raise);

private:
    int m_ticks = 0;
};
