#pragma once

// One save of the save dialog, run on the dialog's save thread: a PDF, or an
// image written from the preview's bytes or encoded anew, always replacing
// the target whole or not at all.

#include "latestrequest.h"

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QPageLayout>
#include <QString>
#include <QThread>

struct ZorSaveTask
{
    int generation = 0;
    QString filePath;
    QString format;
    int quality = 100;
    int width = -1;
    int height = -1;
    QImage image;
    QByteArray encodedData; // the preview's bytes for exactly this format, quality and size
    QPageLayout pageLayout;
    bool paginate = false;
    bool isPdf = false;
    bool writeExif = false;
};

struct ZorSaveResult
{
    bool success = false;
    QString filePath;
    QString errorMessage;
};
Q_DECLARE_METATYPE(ZorSaveResult)

ZorSaveResult RunZorSaveTask(const ZorSaveTask &task);

class ZorSaveWorker : public QThread
{
    Q_OBJECT
public:
    explicit ZorSaveWorker(QObject *parent = nullptr);
    ~ZorSaveWorker() override;
    void requestSave(const ZorSaveTask &task);
    void stop();

Q_SIGNALS:
    void saveFinished(int generation, const ZorSaveResult &result);

protected:
    void run() override;

private:
    ZorLatestRequest<ZorSaveTask> m_requests;
};
