#include "screenshotdirect.h"

#include "imagesave.h"
#include "ocrcapturerun.h"
#include "uielementfinder.h"
#include "zorcapturelibraries.h"
#include "zorbelenums.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zortrack.h"

#include <QDebug>

ScreenShotDirect::ScreenShotDirect(const QRect &deviceRect, std::unique_ptr<UiElementFinder> finder)
    : m_deviceRect(deviceRect), m_screenCutRect(zorLogicalFromDevice(deviceRect)), m_finder(std::move(finder))
{
    ZorAbstractShot::runBeforeCapture();
    m_pixmap = QPixmap::fromImage(ZorScreenManager::instance()->grabScreenDeviceImage(deviceRect, false));
    if (m_pixmap.isNull())
        qWarning().noquote() << "[ScreenShotDirect::ScreenShotDirect] Grab returned no image rect="
                             << zorRectText(deviceRect);
    if (!m_finder && ZorElementFinderLoaded()) {
        UiElementFinderParams params;
        params.desktopRect = ZorScreenManager::instance()->wholeRect();
        m_finder = std::make_unique<UiElementFinder>(params);
    }
}

ScreenShotDirect::~ScreenShotDirect() = default;

QPixmap ScreenShotDirect::getRawPixmap(bool)
{
    return m_pixmap;
}

QPainterPath ScreenShotDirect::getShotPath()
{
    QPainterPath path;
    path.addRect(QRectF(m_screenCutRect.left(), m_screenCutRect.top(), m_screenCutRect.width(), m_screenCutRect.height()));
    return path;
}

QRect ScreenShotDirect::getScreenCutRect()
{
    return m_screenCutRect;
}

QRect ScreenShotDirect::getScreenCutDeviceRect()
{
    return m_deviceRect;
}

QString ScreenShotDirect::getPathVar(QString name, bool *ok)
{
    if (ok)
        *ok = true;
    if (name == QLatin1String("process")) {
        const QString process = m_finder ? m_finder->GetWinProcessName(m_deviceRect.center()) : QString();
        return process.isEmpty() ? QStringLiteral("Zorbel.exe") : process;
    }
    if (name == QLatin1String("title"))
        return m_finder ? m_finder->GetWinTitle(m_deviceRect.center()) : QString();
    if (name == QLatin1String("width"))
        return QString::number(m_screenCutRect.width());
    if (name == QLatin1String("height"))
        return QString::number(m_screenCutRect.height());
    if (ok)
        *ok = false;
    return QString();
}

void ScreenShotDirect::runAction(int action)
{
    if (action == ShotAction::CopyOcrText) {
        // The base has no text recognition: a direct capture always copies
        // without asking.
        const QPixmap image = getExportPixmap(true);
        tryAutoSave(image, 4);
        OcrConfirmedDialog *dialog = CreateConfiguredOcrConfirmedDialog(CaptureOcrParam(image, true), nullptr);
        dialog->exec();
        delete dialog;
    } else {
        ZorAbstractShot::runAction(action);
    }
    trackAction(action, QStringLiteral("Direct"));
}

bool ScreenShotDirect::saveToPath(const QString &pathTemplate)
{
    const QPixmap image = getExportPixmap(true);
    if (image.isNull()) {
        qWarning() << "[ScreenShotDirect::saveToPath] No image to save";
        ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), QStringLiteral("image_export_failed"),
                                           QStringLiteral("save"));
        return false;
    }
    const QString saved = DirectSavePixmap(image, pathTemplate, FileSaveAddNumericSuffix, false, pathVarFunc(), 0);
    if (saved.isEmpty()) {
        qWarning() << "[ScreenShotDirect::saveToPath] Image could not be saved";
        ZorTrack::instance()->trackFailure(QStringLiteral("screenshot"), QStringLiteral("save_failed"),
                                           QStringLiteral("save"));
        return false;
    }
    return true;
}
