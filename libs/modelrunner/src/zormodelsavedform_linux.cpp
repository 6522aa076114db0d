#include "zormodelsavedform_p.h"
#include "zormodelscramble_p.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QtEndian>

#include <cstdio>

namespace {

// The file: magic, key length (4 bytes) and key, payload length and
// checksum (8 bytes each, little-endian), payload.
const QByteArray kMagic = QByteArrayLiteral("ZORSMF01");
constexpr int kHeaderNumbers = 4 + 8 + 8;

// A checksum for telling a damaged or different file from the one meant,
// not a guard against anyone who may write the user's cache: 64 bits of two
// seeded hashes, a millisecond for the recognition model.
quint64 checksum(const char *data, qint64 size)
{
    const uint low = qHashBits(data, size_t(size), 0x9e3779b9u);
    const uint high = qHashBits(data, size_t(size), 0x7f4a7c15u);
    return (quint64(high) << 32) | low;
}

// The processor's make and features, as the first processor of
// /proc/cpuinfo names them: the optimised graph's block layouts follow them.
QByteArray processorIdentity()
{
    static const QByteArray identity = [] {
        QFile file(QStringLiteral("/proc/cpuinfo"));
        QByteArray found;
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray("unknown");
        // Read to its end: a file of /proc has no size.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.trimmed().isEmpty())
                break; // the first processor's block ends
            if (line.startsWith("vendor_id") || line.startsWith("model name") || line.startsWith("flags"))
                found += line;
        }
        return found.isEmpty() ? QByteArray("unknown")
                               : QCryptographicHash::hash(found, QCryptographicHash::Sha1).toHex().left(16);
    }();
    return identity;
}

QByteArray hex64(quint64 value)
{
    return QByteArray::number(value, 16).rightJustified(16, '0');
}

} // namespace

namespace ZorModelSavedForm {

QByteArray keyFor(const QByteArray &modelBytes, const QByteArray &settings)
{
    return "model=" + hex64(checksum(modelBytes.constData(), modelBytes.size())) + ':'
        + QByteArray::number(modelBytes.size()) + ";cpu=" + processorIdentity() + ';' + settings;
}

QString filePath(const QString &folder, const QByteArray &key)
{
    // Named by the model alone: a new runtime or processor replaces the
    // model's form instead of leaving the old one behind.
    const QByteArray model = key.left(key.indexOf(';'));
    const QByteArray name = QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex();
    return QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".zormodel"));
}

QByteArray load(const QString &folder, const QByteArray &key, const QByteArray &scrambleKey, qint64 largestModel,
                Found &found)
{
    QFile file(filePath(folder, key));
    found = Found::Nothing;
    if (!file.exists())
        return {};
    const auto refuse = [&file, &found](const char *why, Found what = Found::Unusable) {
        qWarning() << "[ZorModelSavedForm::load] Saved model form not used:" << why << "size:" << file.size();
        found = what;
        return QByteArray();
    };
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return refuse("unreadable", Found::Unreadable);
    // An optimised form is about its model's size (an 8-bit model's whose
    // weights were made float again four times it): a file far larger is
    // not read at all.
    if (file.size() > 8 * largestModel + (qint64(1) << 20))
        return refuse("far larger than its model");
    const QByteArray bytes = file.readAll();
    const qint64 keyAt = kMagic.size() + 4;
    if (bytes.size() < keyAt || !bytes.startsWith(kMagic))
        return refuse("not a saved form");
    const quint32 keyLength = qFromLittleEndian<quint32>(bytes.constData() + kMagic.size());
    const qint64 numbersAt = keyAt + keyLength;
    if (keyLength != quint32(key.size()) || bytes.size() < numbersAt + 16)
        return refuse("another model's or runtime's form");
    if (QByteArray::fromRawData(bytes.constData() + keyAt, int(keyLength)) != key)
        return refuse("another model's or runtime's form");
    const quint64 payloadLength = qFromLittleEndian<quint64>(bytes.constData() + numbersAt);
    const quint64 payloadChecksum = qFromLittleEndian<quint64>(bytes.constData() + numbersAt + 8);
    const qint64 payloadAt = numbersAt + 16;
    if (payloadLength == 0 || payloadLength != quint64(bytes.size() - payloadAt))
        return refuse("cut short or overlong");
    if (checksum(bytes.constData() + payloadAt, qint64(payloadLength)) != payloadChecksum)
        return refuse("damaged");
    QByteArray payload = bytes.mid(int(payloadAt));
    ZorModelRunnerDetail::descramble(payload, scrambleKey);
    found = Found::Form;
    return payload;
}

bool save(const QString &folder, const QByteArray &key, const QString &optimisedFile, const QByteArray &scrambleKey)
{
    QByteArray payload;
    {
        QFile optimised(optimisedFile);
        if (optimised.open(QIODevice::ReadOnly))
            payload = optimised.readAll();
        optimised.remove();
    }
    if (payload.isEmpty())
        return false;
    ZorModelRunnerDetail::descramble(payload, scrambleKey); // scrambles: the same XOR
    QByteArray bytes = kMagic;
    bytes.resize(kMagic.size() + 4);
    qToLittleEndian<quint32>(quint32(key.size()), bytes.data() + kMagic.size());
    bytes += key;
    const int numbersAt = bytes.size();
    bytes.resize(numbersAt + 16);
    qToLittleEndian<quint64>(quint64(payload.size()), bytes.data() + numbersAt);
    qToLittleEndian<quint64>(checksum(payload.constData(), payload.size()), bytes.data() + numbersAt + 8);
    bytes += payload;

    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".saving-XXXXXX")));
    if (!temporary.open() || temporary.write(bytes) != bytes.size() || !temporary.flush()) {
        qWarning() << "[ZorModelSavedForm::save] Saved model form not written:" << temporary.errorString();
        return false;
    }
    // Whole or not at all: a reader sees the old file or the new one.
    const QString target = filePath(folder, key);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        qWarning() << "[ZorModelSavedForm::save] Saved model form not put in place.";
        return false;
    }
    temporary.setAutoRemove(false);
    qInfo() << "[ZorModelSavedForm::save] Saved model form written." << "bytes:" << bytes.size();
    return true;
}

void discard(const QString &folder, const QByteArray &key)
{
    QFile::remove(filePath(folder, key));
}

bool usableFolder(const QString &folder)
{
    if (!QFileInfo(folder).isSymLink())
        return true;
    qWarning() << "[ZorModelSavedForm::usableFolder] The saved model forms' folder is a link: not used.";
    return false;
}

QString scratchPath(const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        qWarning() << "[ZorModelSavedForm::scratchPath] No folder for saved model forms.";
        return QString();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // What a process that ended while saving left behind.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QFileInfoList leftovers = QDir(folder).entryInfoList({ QStringLiteral(".optimising-*"), QStringLiteral(".saving-*") },
                                                               QDir::Files | QDir::Hidden);
    for (const QFileInfo &leftover : leftovers) {
        if (leftover.lastModified().toUTC() < stale)
            QFile::remove(leftover.filePath());
    }
    QTemporaryFile scratch(QDir(folder).filePath(QStringLiteral(".optimising-XXXXXX.onnx")));
    if (!scratch.open()) {
        qWarning() << "[ZorModelSavedForm::scratchPath] Saved model forms' folder not writable:" << scratch.errorString();
        return QString();
    }
    scratch.setAutoRemove(false);
    return scratch.fileName();
}

} // namespace ZorModelSavedForm
