#pragma once

// The one settings store: every persistent setting is a key bound to a
// program variable, with a default, a change time, flags and a change hook.
// Changes are written to the settings file 3000 ms after the last one.
//
// Invariant: no durable write and no unbounded wait on the GUI thread. The
// file is written on the store's own writer thread (ZorFileWriterThread),
// saves in the order they were asked, a newer one replacing one still
// waiting; a stalled disk holds that thread, never the windows. Callers of
// the background save (saveInBackground): the debounced save of a changed
// setting (the save timer), the settings window's close, the settings
// pages' and dialogs' "save now" and the account sync's load
// (app/settingspages, app/btnactiongroup, app/presets, app/output,
// app/translate, app/shell's "don't ask again" and translation language).
// The one save on the caller's thread, saveToLocalConfFile(), runs after
// the writer's running save and takes the place of a waiting one: the
// quit's last save (app/shell/core zorquit through saveSettingsNow, bounded
// by the quit's watchdog) and tests.

#include "confvalue.h"
#include "zorconfiguration_export.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// The delayed-save timer; single-shot, restarted by every start. Tests put
// in their own to drive the debounce without waiting.
class ZORCONFIGURATION_EXPORT ConfSaveTimer
{
public:
    virtual ~ConfSaveTimer();
    virtual void start(int msec) = 0;
    virtual bool isActive() const = 0;
    void setTimeoutHandler(std::function<void()> handler) { m_handler = std::move(handler); }

protected:
    void timedOut()
    {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

class QObject;
class ZorFileWriterThread;

class ZORCONFIGURATION_EXPORT ConfStorage
{
public:
    static constexpr int kSaveDelayMs = 3000;
    // Suffix of platform-specific keys in the settings file; other platforms' entries are ignored.
    static constexpr const char *kPlatformSuffix = "#s.linux";

    enum ConfFlag : quint32 {
        DefaultFlag = 1,
        PlatformFlag = 2,
        LocalOnlyFlag = 4,
    };

    enum DumpConfType {
        DumpLocal = 0,
        DumpSync = 1,
        DumpExport = 2,
    };

    // Import: a file the user chose; an entry without "t" is as new as the
    // import. Sync: the account's copy; an entry without "t" is ignored.
    enum LoadConfType {
        LoadImport = 0,
        LoadLocal = 1,
        LoadSync = 2,
    };

    using ChangeHook = std::function<void(const QString &key, const ConfValue *value)>;
    using Clock = std::function<QDateTime()>;

    struct ConfMeta {
        QDateTime time;
        quint32 flags = DefaultFlag;
        ConfValue defaultValue;
        ChangeHook hook;
    };

    struct DynamicConfClass {
        QString prefix;
        std::function<void(QString key, const QJsonValue *value)> create;
        std::function<void(QString key)> remove;
        // Whether create would take a member holding this value; empty: any.
        // A load ignores values it would not take.
        std::function<bool(const QJsonValue &value)> accepts;
        quint32 flags = 0;
    };

    // Members of dynamic classes that a load adds or whose value it changes.
    struct MemberChanges {
        QStringList added;
        QStringList changed;
        bool isEmpty() const { return added.isEmpty() && changed.isEmpty(); }
        bool operator==(const MemberChanges &other) const
        {
            return added == other.added && changed == other.changed;
        }
    };

    ConfStorage();
    ~ConfStorage();
    ConfStorage(const ConfStorage &) = delete;
    ConfStorage &operator=(const ConfStorage &) = delete;

    static ConfStorage *instance();
    static ConfStorage *mInstance;

    // Declaring and typed access.
    template <typename T> void addConf(const QString &key, T *variable)
    {
        declareConf(key, ConfValue::bound(variable));
    }

    template <typename T> T get(const QString &key) const
    {
        const auto it = mConfValues.constFind(key);
        if (it == mConfValues.cend()) {
            logKeyNotFoundOnGet(key);
            return T();
        }
        return it->template get<T>();
    }

    template <typename T> void set(const QString &key, const T &value)
    {
        const auto it = mConfValues.find(key);
        if (it == mConfValues.end()) {
            logKeyNotFoundOnSet(key);
            return;
        }
        it->template set<T>(value);
        valueWasSet(key);
    }

    // A key declared again after its owner released it binds the new
    // variable, which takes the value the key held meanwhile.
    void declareConf(const QString &key, const ConfValue &boundValue);
    // An owner of bound settings going away (its variables are freed): the
    // keys it names, and every key under `dynamicPrefix`, keep their values
    // but no longer read or write its variables, their hooks are dropped,
    // and so is the dynamic class of that prefix. Saves and loads after it
    // touch nothing of the owner's; the next owner takes the keys back.
    void releaseBindings(const QStringList &keys, const QString &dynamicPrefix = QString());
    // Registers a dynamic class; members released by a former owner are
    // created again through it, with the values they held.
    void addDynamicConfClass(const DynamicConfClass &dynamicClass);
    // Settings (a text naming a font family, or a font) whose default family
    // the machine decides: finding it reads every installed font, which the
    // program leaves until it is up. settleFontFamilies() gives those
    // declared with no family, or with one `installed` does not know,
    // `family`: in their default, and in their value where they still hold
    // the default. One marked after that is settled at once.
    using FamilyInstalled = std::function<bool(const QString &family)>;
    void markFontFamilyDefault(const QString &key);
    void settleFontFamilies(const QString &family, FamilyInstalled installed);
    bool isDefault(const QString &key) const;
    void setChangeHook(const QString &key, ChangeHook hook);
    void setToDefault(const QString &key, bool stampTime);
    void loadValueFromJson(QString key, QJsonValue value);
    QJsonValue saveValueToJson(const QString &key) const;
    void saveToLocalConfFileLater();

    // Dynamic settings classes.
    const DynamicConfClass *findDynamicConfClass(const QString &key) const;
    void addDynamicConfPreset(const QString &key, const QJsonValue &value);
    void createDynamicConf(const QString &key, const QJsonValue &value, const DynamicConfClass *dynamicClass);
    void removeDynamicConf(const QString &key);
    void restoreDynamicConf(const QString &prefix);
    void loadPresetDynamicConf();
    bool loadLoadDynamicConf(QString key, QJsonValue entry, const DynamicConfClass *dynamicClass);

    // Settings file and its forms.
    void loadLocalConfFile();
    // Written now, on the calling thread; false when the file could not be
    // written; the changes then stay pending.
    bool saveToLocalConfFile();
    // Returns at once; the file is written on the writer's thread. A failed
    // write leaves the changes pending and is told as saveToLocalConfFile's.
    void saveInBackground();
    // The owner's thread: waits up to ms (without end when negative) until
    // the background saves asked so far are done and their outcomes taken
    // in; false when the time passed first.
    bool waitUntilSaved(int ms);
    // Told of the first failed save of a run, with the reason in the user's
    // words, so the user learns that changes are not kept; later failures of
    // the run are only logged.
    using SaveFailedHandler = std::function<void(const QString &path, const QString &reason)>;
    void setSaveFailedHandler(SaveFailedHandler handler) { mSaveFailedHandler = std::move(handler); }
    // Told when the settings file could not be read at the load (its open or
    // a read failed: EIO, EACCES), with the system's words: the file is left
    // as it is, read again every kRereadIntervalMs until it answers, and the
    // run then takes its values up (values changed meanwhile stay). Told
    // once a run; `read` again once the file was read.
    //
    // What the program holds for the user is either on disk where it
    // belongs, in a second place it takes back at the next start, or named
    // to the user as lost; a read error changes nothing stored and is told.
    using ReadFailedHandler = std::function<void(const QString &path, const QString &cause)>;
    void setReadFailedHandler(ReadFailedHandler handler) { mReadFailedHandler = std::move(handler); }
    using ReadBackHandler = std::function<void(const QString &path)>;
    void setReadBackHandler(ReadBackHandler handler) { mReadBackHandler = std::move(handler); }
    static constexpr int kRereadIntervalMs = 1000;
    // The run's settings come from a file other than mLocalSaveFile that
    // could not be read (the older settings file, before it is migrated):
    // no save writes mLocalSaveFile until `read` succeeds (a written file
    // would stand for the older one at the next start, which then would be
    // never migrated). `read` is tried again as an unread settings file is,
    // and before every save; the user is told as for one.
    using SourceReader = std::function<bool(QString *cause)>;
    void waitForUnreadSource(SourceReader read, const QString &cause);
    // The file could not be read yet: the run holds defaults for its values.
    bool isFileNotReadYet() const { return mFileNotReadYet; }
    void loadConf(const QJsonObject &object, LoadConfType type);
    bool loadConf(const QString &json, LoadConfType type);
    void loadSingleConf(QString name, const QJsonValue &entry, LoadConfType type);
    QJsonObject dumpConf(DumpConfType type) const;
    void setConfigPreprocessingFunc(std::function<void(QJsonObject *)> func);
    QDateTime calcLastConfTime() const;
    static void migrateBuiltInKeys(QJsonObject *object);

    // Imported or synced members change scripts that hot keys run, so callers
    // can learn which members a load would add or change before applying it
    // (drop those members from the object to keep them out), and which the
    // last load did add or change.
    MemberChanges previewMemberChanges(const QJsonObject &object, LoadConfType type, const QString &prefix) const;
    MemberChanges previewMemberChanges(const QString &json, LoadConfType type, const QString &prefix) const;
    MemberChanges lastLoadMemberChanges(const QString &prefix) const;

    // Injection points for the clock that stamps changes and the save timer.
    QDateTime now() const;
    void setClock(Clock clock);
    void setSaveTimer(std::unique_ptr<ConfSaveTimer> timer);
    ConfSaveTimer *saveTimer() const { return mSaveTimer.get(); }

    // Grows with every change of a value, a member or a load, saved or
    // not: what was built from the settings at one count is stale at another.
    quint64 changeCount() const { return mChangeCount; }

    bool mChanged = false;
    bool mLocalFileLoaded = false;
    QMap<QString, ConfValue> mConfValues;
    QMap<QString, ConfMeta> mConfMetas;
    std::unique_ptr<ConfSaveTimer> mSaveTimer;
    QString mLocalSaveFile;
    QMap<QString, QJsonValue> mDynamicConfPresets;
    QList<DynamicConfClass> mDynamicConfClasses;
    QMap<QString, QDateTime> mRemovedConfs;
    std::function<void(QJsonObject *)> mPreprocessingFunc;

private:
    struct LoadStep;

    quint64 mChangeCount = 0;

    void valueWasSet(const QString &key);
    void callHook(const QString &key);
    void logKeyNotFoundOnGet(const QString &key) const;
    void logKeyNotFoundOnSet(const QString &key) const;
    QString keyForLog(const QString &key) const;

    LoadStep planSingleConf(const QString &name, const QJsonValue &entry, LoadConfType type) const;
    LoadStep planDynamicEntry(const QString &key, const QJsonObject &entry, const DynamicConfClass *dynamicClass) const;
    void runLoadStep(const LoadStep &step);
    int memberChangeOf(const LoadStep &step) const;
    void recordMemberChange(const LoadStep &step, int change);
    static bool parseConfText(const QString &json, QJsonObject *object);
    void moveBrokenFileAside(const QString &reason);
    // Reads and loads the settings file; false when it could not be read
    // (mFileNotReadYet then).
    bool readLocalConfFile();
    void settleFontFamily(const QString &key);
    enum class SaveRoad { Now, Background };
    bool save(SaveRoad road);
    void saveFailed(const QString &reason, bool kept);
    // The owner's thread: the outcomes of background saves done meanwhile.
    void takeInBackgroundOutcomes();
    struct BackgroundOutcome
    {
        bool written = false;
        QString reason;
    };

    Clock mClock;
    SaveFailedHandler mSaveFailedHandler;
    ReadFailedHandler mReadFailedHandler;
    ReadBackHandler mReadBackHandler;
    bool mReadFailureReported = false;
    std::unique_ptr<ConfSaveTimer> mRereadTimer;
    SourceReader mUnreadSource;
    // The unread source answers now: true once it was read.
    bool readUnreadSource();
    // The cause of the last failed read, in the system's words.
    QString mReadFailure;
    void rereadLocalConfFile();
    bool mSaveFailureReported = false;
    // The file could not be read nor moved aside: no save replaces it.
    bool mUnreadableFileKept = false;
    // The file's open or read failed: it is read again before a save.
    bool mFileNotReadYet = false;
    QSet<QString> mHooksRunning;
    MemberChanges mLastLoadChanges;
    QSet<QString> mReleasedKeys;
    QStringList mFontFamilyKeys;
    QString mSettledFontFamily;
    FamilyInstalled mFamilyInstalled;
    // Lives on the owner's thread: the writer's outcomes are taken in there.
    std::unique_ptr<QObject> mOwnerContext;
    std::unique_ptr<std::mutex> mOutcomesMutex;
    QList<BackgroundOutcome> mOutcomes;
    std::unique_ptr<ZorFileWriterThread> mWriter;
};
