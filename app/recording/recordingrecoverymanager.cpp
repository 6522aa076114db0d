#include "recordingrecoverymanager.h"

#include "screenplaybackwindow.h"
#include "zoraudiotracks.h"
#include "zorfileutils.h"
#include "zorlogsanitizer.h"
#include "zornofollow.h"
#include "zormsgbox.h"
#include "zorrecordfolder.h"
#include "zorsavefile.h"
#include "zorvideodecoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const char *const kWorkingFolders[] = {"RecordTempFile", "QuickRecordTempFile"};
const QString kRecoveryRoot = QStringLiteral("RecordingRecovery");
constexpr qint64 kBlock = 1048576;

bool holdsFiles(const QString &folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != QLatin1String(".DS_Store"))
            return true;
    }
    return false;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("RecordingRecoveryManager", text);
}

// A session folder decodes when its video opens and holds a frame: the
// multi-track recorder's FFV1 file, else the (repaired) MP4.
bool decodes(const QString &screen, bool mp4Repaired)
{
    std::unique_ptr<ZorVideoDecoder> decoder;
    const QString mkv = screen + ZorRecordFolder::kScreenMkv;
    if (QFileInfo::exists(mkv))
        decoder = std::make_unique<ffv1Decoder>(mkv);
    else
        decoder = std::make_unique<h264Decoder>(screen + (mp4Repaired ? ZorRecordFolder::kScreenRecoveredMp4
                                                                      : ZorRecordFolder::kScreenMp4),
                                                H264DecodeParams());
    const bool ok = decoder->isValid() && decoder->getFrameCount() >= 1;
    decoder->close();
    return ok;
}

} // namespace

RecordingRecoveryManager::RecordingRecoveryManager(const QString &tempRoot) : mTempRoot(QDir::cleanPath(tempRoot))
{
}

QStringList RecordingRecoveryManager::pruneArchives(const QString &recoveryRoot, const QDateTime &now,
                                                    const QString &keep)
{
    // Listed and removed inside the opened folder: a link found there goes
    // as a link, and a linked recovery folder is left alone.
    // The links there go as links in the first pass; they are named among the removed.
    QStringList links;
    for (const QFileInfo &entry :
         QDir(recoveryRoot).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            links << entry.fileName();
    }
    QStringList archives;
    if (!ZorCleanFolder(recoveryRoot, [&](const ZorFolderEntry &entry) {
            if (entry.isFolder)
                archives << entry.name;
            return false;
        }))
        return {};
    std::sort(archives.begin(), archives.end(), std::greater<QString>());
    const QDateTime cutoff = now.addDays(-kArchiveDays);
    const QString keepName = QFileInfo(keep).fileName();
    QSet<QString> doomed;
    int kept = 0;
    for (const QString &name : qAsConst(archives)) {
        const QDateTime stamp = QDateTime::fromString(name.left(19), QStringLiteral("yyyyMMdd_HHmmss_zzz"));
        if ((!keep.isEmpty() && name == keepName) || (kept < kKeptArchives && stamp.isValid() && stamp >= cutoff)) {
            ++kept;
            continue;
        }
        if (stamp.isValid()) // else not ours
            doomed.insert(name);
    }
    QStringList removed = links;
    ZorCleanFolder(recoveryRoot, [&](const ZorFolderEntry &entry) {
        if (!entry.isFolder || !doomed.contains(entry.name))
            return false;
        removed << entry.name;
        return true;
    });
    std::sort(removed.begin(), removed.end(), std::greater<QString>());
    if (!removed.isEmpty())
        qInfo() << "[RecordingRecoveryManager::prepare] Removed old recovery archives:" << removed.size();
    return removed;
}

void RecordingRecoveryManager::prepare(const QDateTime &now)
{
    mPending.clear();
    QStringList candidates;
    for (const char *name : kWorkingFolders) {
        const QString folder = mTempRoot + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo(folder).isDir() && holdsFiles(folder))
            candidates << folder;
    }
    const QString root = mTempRoot + QLatin1Char('/') + kRecoveryRoot;
    if (candidates.isEmpty()) {
        pruneArchives(root, now, QString());
        return;
    }
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    QString target = root + QLatin1Char('/') + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = root + QLatin1Char('/') + stamp + QStringLiteral("_%1").arg(n);
    // Nothing is archived into a recovery folder that is a link: the
    // recordings are offered where they are.
    const ZorFolderHandle rootFolder(root, true);
    if (!rootFolder.isOpen() || ::mkdirat(rootFolder.fd(), QFile::encodeName(QFileInfo(target).fileName()).constData(), 0777) != 0) {
        if (rootFolder.isLink())
            ZorReportLinkedFolder(rootFolder.path());
        qWarning().noquote() << "[RecordingRecoveryManager::CreateRecoverySessionDir] Failed to create recovery directory:"
                             << ZorLogSanitizer::SafePathForLog(target);
        offerInPlace(candidates);
        return;
    }
    int archived = 0;
    QStringList moved;
    for (const QString &candidate : qAsConst(candidates)) {
        const QString destination = target + QLatin1Char('/') + QFileInfo(candidate).fileName();
        if (QDir().rename(candidate, destination)) {
            ++archived;
            moved << destination;
        } else {
            qWarning().noquote() << "[RecordingRecoveryManager::ArchiveInterruptedRecordings] Failed to archive "
                                    "recording directory:"
                                 << ZorLogSanitizer::SafePathForLog(candidate) << ZorLogSanitizer::SafePathForLog(destination);
            moved << candidate;
        }
    }
    if (archived == 0)
        removeTreeWithoutFollowingLinks(target);
    offerInPlace(moved);
    qInfo() << "[RecordingRecoveryManager::ArchiveInterruptedRecordings] Recoverable recording directories found:"
            << candidates.size() << "archived:" << archived;
    pruneArchives(root, now, archived ? target : QString());
}

void RecordingRecoveryManager::offerInPlace(const QStringList &folders)
{
    // Each working folder holds one folder per recording; the newest first.
    for (const QString &folder : folders) {
        for (const QFileInfo &session :
             QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
            if (!holdsFiles(session.absoluteFilePath()))
                continue;
            // Saved by the user before the program ended: nothing to recover.
            if (ZorRecordingExported(session.absoluteFilePath())) {
                qInfo().noquote() << "[RecordingRecoveryManager::ArchiveInterruptedRecordings] Exported recording not offered:"
                                  << ZorLogSanitizer::SafePathForLog(session.absoluteFilePath());
                continue;
            }
            mPending << session.absoluteFilePath();
        }
    }
}

void RecordingRecoveryManager::prompt(QWidget *parent)
{
    if (mPending.isEmpty())
        return;
    {
        ZorMsgBox box(parent);
        box.setTitle(tr("Recover Recording"));
        box.setWindowTitle(tr("Recover Recording"));
        box.setMessage(tr("Zorbel found an interrupted recording. Do you want to recover it?"));
        box.setMsgType(ZorMsgBox::Warning);
        box.setNotAskAgainVisible(false);
        box.setButton(ZorMsgBox::Confirm, tr("Recover"), ZorMsgBox::Main);
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
        box.setDefaultButton(ZorMsgBox::Confirm);
        if (box.exec() != ZorMsgBox::Confirm)
            return;
    }
    for (const QString &folder : qAsConst(mPending)) {
        if (recoverFolder(folder))
            return;
    }
    qWarning() << "[RecordingRecoveryManager::prompt] Failed to recover interrupted recording";
    ZorMsgBox failed(parent);
    failed.setTitle(tr("Recovery Failed"));
    failed.setMessage(tr("The interrupted recording could not be recovered."));
    failed.setMsgType(ZorMsgBox::Warning);
    failed.setNotAskAgainVisible(false);
    failed.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    failed.exec();
}

bool RecordingRecoveryManager::recoverFolder(const QString &folder)
{
    qInfo().noquote() << "[RecordingRecoveryManager::LoadPlaybackParams] Recovering" << ZorLogSanitizer::SafePathForLog(folder);
    const QString metaPath = folder + ZorRecordFolder::kMetaFile;
    QFile metaFile(metaPath);
    if (!metaFile.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[RecordingRecoveryManager::LoadPlaybackParams] Failed to open recording metadata:"
                             << ZorLogSanitizer::SafePathForLog(metaPath);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(metaFile.read(ZorRecordFolder::kMaxJsonBytes), &parseError);
    if (!document.isObject()) {
        qWarning().noquote() << "[RecordingRecoveryManager::LoadPlaybackParams] Invalid recording metadata:"
                             << parseError.errorString();
        return false;
    }
    const QJsonObject area = document.object().value(QLatin1String("recordArea")).toObject();
    const QRect rect(area.value(QLatin1String("x")).toInt(), area.value(QLatin1String("y")).toInt(),
                     area.value(QLatin1String("width")).toInt(), area.value(QLatin1String("height")).toInt());
    if (rect.width() <= 0 || rect.height() <= 0) {
        qWarning() << "[RecordingRecoveryManager::LoadPlaybackParams] Invalid recording area";
        return false;
    }
    const QJsonObject tracks = document.object().value(QLatin1String("tracks")).toObject();
    int flags = 0;
    if (tracks.value(QLatin1String("mouseTrack")).toBool())
        flags |= 2;
    if (tracks.value(QLatin1String("keyboardTrack")).toBool())
        flags |= 4;

    const QString screen = folder + ZorRecordFolder::kScreenDir;
    const bool mp4Repaired = !QFileInfo::exists(screen + ZorRecordFolder::kScreenMkv)
        && RecoverFragmentedMp4Tail(screen + ZorRecordFolder::kScreenMp4, screen + ZorRecordFolder::kScreenRecoveredMp4);

    const QDir voice(folder + ZorRecordFolder::kVoiceDir);
    if (voice.exists()) {
        for (const QString &name :
             voice.entryList({QStringLiteral("system_audio*.wav"), QStringLiteral("microphone*.wav")}, QDir::Files,
                             QDir::Name)) {
            if (name.endsWith(QLatin1String("_recovered.wav")))
                continue;
            const WavRepairResult result = repairWavFile(
                voice.filePath(name), voice.filePath(QFileInfo(name).completeBaseName() + QStringLiteral("_recovered.wav")));
            if (!result.repaired && !result.error.isEmpty())
                qWarning().noquote() << "[RecordingRecoveryManager::RecoverAudioTracks] Failed to recover WAV track:"
                                     << result.error;
        }
    }

    if (!decodes(screen, mp4Repaired)) {
        qWarning() << "[RecordingRecoveryManager::OpenRecoveredRecording] Recovered video is invalid";
        return false;
    }
    return ScreenPlaybackWindow::open(folder, rect, flags, {});
}

bool RecordingRecoveryManager::copyDeviceBytes(QIODevice *input, QIODevice *output, qint64 count)
{
    QByteArray block;
    while (count > 0) {
        block = input->read(qMin(count, kBlock));
        if (block.isEmpty() || output->write(block) != block.size())
            return false;
        count -= block.size();
    }
    return true;
}

WavRepairResult RecordingRecoveryManager::repairWavFile(const QString &inputPath, const QString &outputPath)
{
    WavRepairResult result;
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Failed to open WAV file");
        return result;
    }
    const QByteArray riff = input.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        result.error = QStringLiteral("Invalid RIFF/WAVE header");
        return result;
    }
    const qint64 fileSize = input.size();
    qint64 p = 12;
    int blockAlign = 0;
    qint64 dataSizeField = -1;
    qint64 dataStart = -1;
    while (p <= fileSize - 8) {
        if (!input.seek(p))
            break;
        const QByteArray header = input.read(8);
        if (header.size() != 8)
            break;
        const QByteArray id = header.left(4);
        const qint64 size = qFromLittleEndian<quint32>(header.constData() + 4);
        if (id == "fmt ") {
            if (size < 16 || !input.seek(p + 8)) {
                result.error = QStringLiteral("Invalid WAV format chunk");
                return result;
            }
            const QByteArray format = input.read(16);
            if (format.size() < 16) {
                result.error = QStringLiteral("Incomplete WAV format chunk");
                return result;
            }
            blockAlign = qFromLittleEndian<quint16>(format.constData() + 12);
        } else if (id == "data") {
            dataSizeField = p + 4;
            dataStart = p + 8;
            break;
        }
        const qint64 padded = size + (size % 2);
        if (fileSize - 8 - p < padded)
            break;
        p += 8 + padded;
    }
    if (blockAlign == 0 || dataStart < 0 || dataStart > fileSize) {
        result.error = QStringLiteral("Missing WAV format or data chunk");
        return result;
    }
    const qint64 available = fileSize - dataStart;
    const qint64 trimmed = available % blockAlign;
    const qint64 dataSize = available - trimmed;
    const qint64 total = dataStart + dataSize;
    if (dataSize > 0xFFFFFFFFLL || total - 8 > 0xFFFFFFFFLL) {
        result.error = QStringLiteral("WAV data exceeds RIFF size limit");
        return result;
    }
    const quint32 storedRiff = qFromLittleEndian<quint32>(riff.constData() + 4);
    QByteArray storedData;
    if (!input.seek(dataSizeField) || (storedData = input.read(4)).size() != 4) {
        result.error = QStringLiteral("Failed to read WAV data size");
        return result;
    }
    if (storedRiff == quint32(total - 8) && qFromLittleEndian<quint32>(storedData.constData()) == quint32(dataSize)
        && total == fileSize)
        return result;
    if (!input.seek(0)) {
        result.error = QStringLiteral("Failed to seek WAV file");
        return result;
    }
    QByteArray header = input.read(dataStart);
    if (header.size() != dataStart) {
        result.error = QStringLiteral("Failed to read WAV header");
        return result;
    }
    qToLittleEndian<quint32>(quint32(total - 8), header.data() + 4);
    qToLittleEndian<quint32>(quint32(dataSize), header.data() + dataSizeField);
    ZorSaveFile output(outputPath);
    if (!ZorOpenSaveFile(output) || output.write(header) != header.size()
        || !copyDeviceBytes(&input, &output, dataSize) || !ZorCommitSaveFile(output)) {
        result.error = QStringLiteral("Failed to write recovered WAV file");
        return result;
    }
    result.repaired = true;
    result.trimmedBytes = trimmed;
    return result;
}
