#pragma once

// Writes a pin's source picture in the background: under a temporary name
// that becomes the real one only when every byte is written, as a save that
// the quit waits for. A pin destroyed first cancels it, and then nothing is
// left behind.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PinSourceSave
{
public:
    // `done` runs on the GUI thread with the result, while `context` lives
    // and the save was not cancelled.
    static std::shared_ptr<PinSourceSave> start(const QImage &image, const QString &path, QObject *context,
                                                std::function<void(bool ok)> done);

    // After this returns the file either already has its final name (and the
    // caller removes it) or it never will.
    void cancel();
    bool isFinished() const;
    bool isCancelled() const;
    QString path() const { return m_path; }

    // Writes under a temporary name and renames it over the old picture; the
    // step the background task runs (public for tests).
    bool write(const QImage &image);
    // The encoded picture of a write that failed, for the pin store to keep.
    QByteArray unsavedBytes() const;

    ~PinSourceSave();

private:
    explicit PinSourceSave(const QString &path);
    struct State;
    std::unique_ptr<State> d;
    QString m_path;
};
