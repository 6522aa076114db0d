// Build step: turns a plain ONNX model into the engine's model file. Optional
// custom metadata entries are appended to the model, the first 16 KiB are
// scrambled with the engine's key, and the file is named by the MD5 of what
// is stored. The expected name guards the table of known files.
//
//   zor_model_pack <model.onnx> <output folder> <expected name> [key=@file]...

#include "zorocrmodelkey_p.h"
#include "zorocrmodels.h"
#include "zorsavefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

QByteArray varint(quint64 value)
{
    QByteArray out;
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
    return out;
}

QByteArray lengthDelimited(int field, const QByteArray &payload)
{
    return varint(quint64(field) << 3 | 2) + varint(quint64(payload.size())) + payload;
}

// A ModelProto metadata_props entry (field 14, a StringStringEntryProto).
// Protobuf merges repeated fields appended after the rest of a message.
QByteArray metadataEntry(const QByteArray &key, const QByteArray &value)
{
    return lengthDelimited(14, lengthDelimited(1, key) + lengthDelimited(2, value));
}

int fail(const QString &message)
{
    QTextStream(stderr) << "zor_model_pack: " << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return fail(QStringLiteral("usage: zor_model_pack <model.onnx> <folder> <expected name> [key=@file]..."));
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(input.fileName()));
    QByteArray bytes = input.readAll();

    for (int i = 4; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const int split = arg.indexOf(QLatin1String("=@"));
        if (split <= 0)
            return fail(QStringLiteral("bad metadata argument %1").arg(arg));
        QFile valueFile(arg.mid(split + 2));
        if (!valueFile.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(valueFile.fileName()));
        QByteArray value = valueFile.readAll();
        // A character list ends with a line break, so the table's last entry is the space.
        if (!value.endsWith('\n'))
            value.append('\n');
        bytes.append(metadataEntry(arg.left(split).toUtf8(), value));
    }

    ZorOcr::encryptBytes(bytes, ZorOcr::modelFileKey(), ZorOcr::kModelScrambledBytes);
    const QString name = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
        + QStringLiteral(".bin");
    const QString expected = QString::fromLocal8Bit(argv[3]);
    if (name != expected)
        return fail(QStringLiteral("%1 packs to %2, not %3: update the model file table").arg(input.fileName(), name, expected));

    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(folder.path()));
    QString reason;
    if (!ZorWriteFileAtomically(folder.filePath(name), bytes, &reason))
        return fail(QStringLiteral("cannot write %1: %2").arg(folder.filePath(name), reason));
    return 0;
}
