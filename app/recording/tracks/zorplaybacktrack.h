#pragma once

// The base of every playback track: a named track made from a folder that
// paints its picture of the current logical frame.

#include <QObject>
#include <QString>

class QPainter;

class ZorPlaybackTrack : public QObject
{
    Q_OBJECT

public:
    ~ZorPlaybackTrack() override;

    QString errorString() const { return mErrorString; }
    QString name() const { return mName; }
    QString path() const { return mPath; }

    virtual void setCurrentFrame(int frame) = 0;
    virtual void paint(QPainter *painter) = 0;
    // The next logical frame at which the picture changes, -1 when none.
    virtual int nextFrame() const = 0;
    virtual bool isVisible() const { return true; }

protected:
    ZorPlaybackTrack(const QString &name, const QString &path);
    void setErrorString(const QString &error) { mErrorString = error; }

private:
    QString mErrorString;
    QString mName;
    QString mPath;
};
