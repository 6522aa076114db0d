#include "savetask.h"

#include "imagesave.h"
#include "pdfexport.h"
#include "saveimageencoder.h"
#include "zorfileutils.h"
#include "zorimageoutput.h"
#include "zorpngio.h"
#include "zorsavefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

ZorSaveResult failed(const QString &text)
{
    ZorSaveResult result;
    result.errorMessage = text;
    return result;
}

ZorSaveResult writePdf(const ZorSaveTask &task)
{
    ZorSaveFile file(task.filePath);
    QString reason;
    if (!ZorOpenSaveFile(file, &reason))
        return failed(reason);
    QString error;
    if (!WritePdfDocument(&file, task.pageLayout, SplitImageForPdfPages(task.image, task.pageLayout, task.paginate),
                          &error)) {
        file.cancelWriting();
        return failed(error);
    }
    if (!ZorCommitSaveFile(file, &error))
        return failed(error);
    return {};
}

QByteArray imageBytes(const ZorSaveTask &task, QString *error)
{
    const QByteArray format = task.format.toLatin1();
    const bool exif = task.writeExif && SupportsImageOutputExif(format);
    const bool avifExif = exif && task.format.compare(QLatin1String("avif"), Qt::CaseInsensitive) == 0;
    if (!task.encodedData.isEmpty() && !avifExif) {
        QByteArray bytes = task.encodedData;
        if (exif) {
            QByteArray readable = bytes;
            QBuffer in(&readable);
            in.open(QIODevice::ReadOnly);
            const QSize size = QImageReader(&in, format).size();
            if (!AddImageOutputExif(bytes, size, QDateTime::currentDateTime(), ZorOutputDotsPerMetre(task.image))) {
                *error = QCoreApplication::translate("QObject", "Failed to write image EXIF metadata.");
                return QByteArray();
            }
        }
        return bytes;
    }
    const QSize size(task.width, task.height);
    if (!exif)
        return EncodeImageForSave(task.image, task.format, task.quality, size, error);
    if (task.image.isNull()) {
        *error = QCoreApplication::translate("QObject", "Source image is empty");
        return QByteArray();
    }
    QImage working = task.image;
    if (size.width() > 0 && size.height() > 0 && size != working.size())
        working = working.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return EncodeImageOutput(working, format, task.quality, true, error);
}

} // namespace

ZorSaveResult RunZorSaveTask(const ZorSaveTask &task)
{
    ZorSaveResult result;
    // A folder named but not there yet (a fresh home without Desktop) is made.
    const QString folder = QFileInfo(task.filePath).absolutePath();
    if (!QFileInfo(folder).exists() && !QDir().mkpath(folder))
        return failed(GetSaveFileErrorMessage(QFileDevice::OpenError, folder));
    if (task.isPdf) {
        result = writePdf(task);
    } else {
        QString error;
        const QByteArray bytes = imageBytes(task, &error);
        if (bytes.isEmpty())
            return failed(error);
        if (!ZorWriteFileAtomically(task.filePath, bytes, &error))
            return failed(error);
    }
    if (!result.errorMessage.isEmpty())
        return result;
    result.success = true;
    result.filePath = QDir::toNativeSeparators(task.filePath);
    return result;
}

ZorSaveWorker::ZorSaveWorker(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<ZorSaveResult>("ZorSaveResult");
}

ZorSaveWorker::~ZorSaveWorker()
{
    stop();
    wait();
}

void ZorSaveWorker::requestSave(const ZorSaveTask &task)
{
    m_requests.post(task);
}

void ZorSaveWorker::stop()
{
    m_requests.stop();
}

void ZorSaveWorker::run()
{
    ZorSaveTask task;
    while (m_requests.take(task))
        emit saveFinished(task.generation, RunZorSaveTask(task));
}
