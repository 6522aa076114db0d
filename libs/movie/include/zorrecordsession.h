#pragma once

// The working folder of one recording, "<Temp>/RecordTempFile/<time>" or,
// for the quick recorder, "<Temp>/QuickRecordTempFile/<time>", created with
// mode 0700. Only the session that created it deletes it, so two recorders
// never remove each other's files.

#include "zormovie_export.h"

#include <QString>

class ZORMOVIE_EXPORT ZorRecordSession
{
public:
    enum Kind { MultiTrack, Quick };

    // tempRoot: the application's Temp folder.
    ZorRecordSession(const QString &tempRoot, Kind kind);
    ~ZorRecordSession();
    ZorRecordSession(const ZorRecordSession &) = delete;
    ZorRecordSession &operator=(const ZorRecordSession &) = delete;

    bool isValid() const { return !mPath.isEmpty(); }
    QString path() const { return mPath; }
    QString errorString() const { return mError; }
    // Keeps the folder when the session ends (handed to playback or recovery).
    void release() { mOwned = false; }
    // Deletes the folder now, when this session still owns it.
    bool remove();

    static QString parentFolderName(Kind kind);

private:
    QString mPath;
    QString mError;
    bool mOwned = false;
};
