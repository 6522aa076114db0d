#include "zoraudiotracks.h"

#include "zorffmpeg_p.h"
#include "zorsavefile.h"

#include <QDebug>
#include <QFile>
#include <QtEndian>

namespace {

struct Box
{
    QByteArray type;
    qint64 offset = 0;
    qint64 size = 0; // header included
};

// The top-level boxes that lie completely inside the file, in order; stops
// at the first one that is cut or malformed.
QVector<Box> completeBoxes(QFile &file)
{
    QVector<Box> boxes;
    const qint64 fileSize = file.size();
    qint64 offset = 0;
    while (offset + 8 <= fileSize) {
        file.seek(offset);
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        qint64 size = qFromBigEndian<quint32>(header.constData());
        int headerSize = 8;
        if (size == 1) {
            if (header.size() < 16)
                break;
            size = qint64(qFromBigEndian<quint64>(header.constData() + 8));
            headerSize = 16;
        }
        // Size 0 ("to the end of the file") is what a killed writer leaves.
        if (size < headerSize || offset + size > fileSize)
            break;
        boxes.append({header.mid(4, 4), offset, size});
        offset += size;
    }
    return boxes;
}

} // namespace

bool RecoverFragmentedMp4Tail(const QString &inputPath, const QString &outputPath)
{
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly)) {
        qWarning() << "[RecoverFragmentedMp4Tail] Cannot open" << ZorFfmpeg::safePath(inputPath);
        return false;
    }
    const QVector<Box> boxes = completeBoxes(input);
    QVector<Box> kept;
    bool haveFtyp = false;
    bool haveMoov = false;
    int fragments = 0;
    for (int i = 0; i < boxes.size(); ++i) {
        const Box &box = boxes[i];
        if (box.type == "ftyp" && kept.isEmpty()) {
            haveFtyp = true;
            kept.append(box);
        } else if (box.type == "moov" && haveFtyp && !haveMoov) {
            haveMoov = true;
            kept.append(box);
        } else if (box.type == "moof" && haveMoov) {
            if (i + 1 >= boxes.size() || boxes[i + 1].type != "mdat")
                break;
            kept.append(box);
            kept.append(boxes[i + 1]);
            ++fragments;
            ++i;
        } else if (box.type == "mfra" || box.type == "free" || box.type == "styp" || box.type == "sidx") {
            continue;
        } else if (!haveMoov) {
            continue;
        } else {
            break;
        }
    }
    if (!haveFtyp || !haveMoov || fragments == 0) {
        qWarning() << "[RecoverFragmentedMp4Tail] Nothing to recover" << "fragments=" << fragments
                   << ZorFfmpeg::safePath(inputPath);
        return false;
    }
    ZorSaveFile output(outputPath);
    if (!ZorOpenSaveFile(output))
        return false;
    for (const Box &box : kept) {
        input.seek(box.offset);
        qint64 left = box.size;
        while (left > 0) {
            const QByteArray bytes = input.read(qMin<qint64>(left, 1 << 20));
            if (bytes.isEmpty() || output.write(bytes) != bytes.size()) {
                output.cancelWriting();
                return false;
            }
            left -= bytes.size();
        }
    }
    if (!ZorCommitSaveFile(output)) {
        qWarning() << "[RecoverFragmentedMp4Tail] Cannot write" << ZorFfmpeg::safePath(outputPath);
        return false;
    }
    qInfo() << "[RecoverFragmentedMp4Tail] Recovered fragments=" << fragments;
    return true;
}
