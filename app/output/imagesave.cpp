#include "imagesave.h"

#include "autosaverecords.h"
#include "clipboardoutput.h"
#include "imagepreview.h"
#include "pathtagbar.h"
#include "savedialogwindow.h"
#include "zorshellutils.h"
#include "savenamereservations.h"
#include "threadworker.h"
#include "zorfileutils.h"
#include "zorimageoutput.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zorsavefile.h"
#include "zormsgbox.h"
#include "zorsettings.h"
#include "zorshellintegration.h"
#include "zorshellsettings.h"
#include "zorstyletheme.h"
#include "zortraymessage.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

const char kDefaultImageName[] = "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png";
const char kSaveInfoPathKey[] = "SaveInfoPath";

QString saveTitle()
{
    return QCoreApplication::translate("PixmapUtils", "Save Image");
}

void failSave(const QString &path, const QImage &image, int code, const QString &text, QString *reason)
{
    if (reason)
        *reason = text;
    qWarning().noquote() << "[PixmapUtils::SaveQImage] Failed to save image path:" << ZorLogSanitizer::SafePathForLog(path)
                         << "size:" << image.size() << "format:" << image.format() << "error:" << code
                         << "reason:" << ZorLogSanitizer::SafeTextForLog(text);
}

QString kManualSaveKey()
{
    return QStringLiteral("Save.ManualSave");
}

// The path prepared as PrepareDirectSavePath does, held against other saves
// until the hold is released (a name picked for a conflict is reserved).
SaveNameHold prepareHeldSavePath(const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc,
                                 QString *error, const QString &title)
{
    const QString heading = title.isEmpty() ? saveTitle() : title;
    QString parseError;
    const QString expanded = parseFormattedPath(pathTemplate, varFunc, &parseError);
    if (!parseError.isEmpty() || expanded.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("PixmapUtils", "The save path is invalid: %1").arg(parseError);
        ShowTrayMessage(heading, QCoreApplication::translate("PixmapUtils", "Wrong save path \n %1").arg(parseError));
        return {};
    }
    SaveNameHold hold = conflict == FileSaveAddNumericSuffix ? SaveNameReservations::reserveFree(expanded)
                                                             : SaveNameReservations::reserve(expanded);
    const QString folder = QFileInfo(*hold).absolutePath();
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return hold;
    if (error)
        *error = QCoreApplication::translate(
            "PixmapUtils", "The destination folder could not be created. Check that the path is valid and writable.");
    ShowTrayMessage(heading, QCoreApplication::translate("PixmapUtils", "Failed create dir \n %1").arg(folder));
    qWarning().noquote() << "[PixmapUtils::PrepareDirectSavePath] Folder could not be created"
                         << ZorLogSanitizer::SafePathForLog(folder);
    return {};
}

void showSavedNotification(const QString &path, int clickAction)
{
    QString button;
    std::function<void()> action;
    if (clickAction == 1) {
        button = QCoreApplication::translate("PixmapUtils", "Copy file");
        action = [path] {
            auto *mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(path)});
            QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
        };
    } else if (clickAction == 2) {
        button = QCoreApplication::translate("PixmapUtils", "Copy path");
        action = [path] { QGuiApplication::clipboard()->setText(NormalizePathForClipboard(path), QClipboard::Clipboard); };
    } else {
        button = QCoreApplication::translate("PixmapUtils", "Locating file");
        action = [path] { RevealInExplorerView(path); };
    }
    ShowTrayMessage(saveTitle(), QCoreApplication::translate("PixmapUtils", "Success save to \n %1").arg(path),
                    TrayMessageType::Information, button, action);
}

bool gFailureBoxOpen = false;

// Long paths wrap at their separators.
QString wrappableLocation(const QString &location)
{
    const QString escaped = QDir::toNativeSeparators(location).toHtmlEscaped();
    QString out;
    for (const QChar c : escaped) {
        out += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out += QLatin1String("<wbr/>");
    }
    return out;
}

void showAutoSaveFailureBox(const QString &location, const QString &reason)
{
    const QString dontAskKey = QStringLiteral("AutoSave.FailureDialog.DontAskAgain");
    if (gFailureBoxOpen || LocalStorage.get(dontAskKey, false).toBool())
        return;
    QString because = reason.trimmed();
    if (because.isEmpty())
        because = QCoreApplication::translate("PixmapUtils", "The file could not be saved for an unknown reason. "
                                                             "Please try a different save location and try again.");
    const QString muted = ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorFgMuted).name();
    const QString message =
        QStringLiteral("<b>%1</b><br/><br/>%2<br/><span style=\"color:%6;\">%3</span><br/><br/>%4<br/>"
                       "<span style=\"color:%6;\">%5</span>")
            .arg(QCoreApplication::translate("PixmapUtils", "Automatic save failed."),
                 QCoreApplication::translate("PixmapUtils", "Location:"), wrappableLocation(location),
                 QCoreApplication::translate("PixmapUtils", "Reason:"), because.toHtmlEscaped(), muted);
    gFailureBoxOpen = true;
    ZorMsgBox box;
    box.setTitle(QCoreApplication::translate("PixmapUtils", "Auto Save Failed"));
    box.setRichMessage(message);
    box.setButton(ZorMsgBox::Confirm, QCoreApplication::translate("PixmapUtils", "OK"), ZorMsgBox::Main);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(QCoreApplication::translate("PixmapUtils", "Don't ask again"));
    box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(dontAskKey, true);
        LocalStorage.save();
    }
    gFailureBoxOpen = false;
}

// Digits for the numeric fields of a date format, letters for names.
QString datePattern(const QString &format)
{
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            const int end = format.indexOf(QLatin1Char('\''), i + 1);
            const QString quoted = end < 0 ? format.mid(i + 1) : format.mid(i + 1, end - i - 1);
            out += quoted.isEmpty() && end == i + 1 ? QStringLiteral("'") : QRegularExpression::escape(quoted);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        i += run;
        const char letter = c.toLatin1();
        if (QByteArrayLiteral("yMdHhmsz").contains(letter)) {
            if ((letter == 'M' || letter == 'd') && run >= 3)
                out += QLatin1String("\\p{L}+");
            else
                out += QStringLiteral("\\d{1,%1}").arg(letter == 'y' ? 4 : letter == 'z' ? 3 : 2);
        } else if (letter == 'A' || letter == 'a' || letter == 'P' || letter == 'p') {
            out += QLatin1String("[AaPp][Mm]");
        } else {
            out += QRegularExpression::escape(QString(run, c));
        }
    }
    return out;
}

bool isCaptureWindow(QWidget *widget)
{
    return widget->inherits("ScreenShotWindow") || widget->inherits("AuxiliaryShotWindow");
}

// Calls the window's hook of that name when it has one: only some callers'
// windows (the image editor) keep state across the dialog.
void callHookIfAny(QObject *window, const char *hook)
{
    const QByteArray signature = QByteArray(hook) + "()";
    if (window->metaObject()->indexOfMethod(signature.constData()) >= 0)
        QMetaObject::invokeMethod(window, hook, Qt::DirectConnection);
}

// The windows a save dialog must not sit under: the capture windows and the
// caller's window, hidden for the dialog's time and shown again after it.
class SaveDialogCover
{
public:
    explicit SaveDialogCover(QWidget *parent) : m_parent(parent)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && isCaptureWindow(widget)) {
                m_hidden << widget;
                widget->hide();
            }
        }
        if (parent && parent->isVisible() && !m_hidden.contains(parent)) {
            callHookIfAny(parent, "onParentWindowTempHideForSaveDialog");
            m_hidden << parent;
            parent->hide();
            m_parentHidden = true;
        }
        if (!m_hidden.isEmpty())
            QCoreApplication::processEvents();
    }
    ~SaveDialogCover()
    {
        for (const QPointer<QWidget> &widget : qAsConst(m_hidden))
            if (widget)
                widget->show();
        if (m_parentHidden && m_parent)
            callHookIfAny(m_parent, "onParentWindowRestoreFromSaveDialog");
        if (!m_hidden.isEmpty())
            QCoreApplication::processEvents();
    }

private:
    QPointer<QWidget> m_parent;
    QList<QPointer<QWidget>> m_hidden;
    bool m_parentHidden = false;
};

const char *const kClassicFilters[][2] = {
    {"png", "Portable Network Graphics (*.png)"},
    {"jpg", "Joint Photographic Experts Group (*.jpg)"},
    {"bmp", "Windows Bitmap (*.bmp)"},
    {"webp", "WebP (*.webp)"},
    {"avif", "AV1 Image File Format (*.avif)"},
};

QString classicFilterFor(QString suffix)
{
    suffix = suffix.toLower();
    if (suffix == QLatin1String("jpeg"))
        suffix = QStringLiteral("jpg");
    for (const auto &filter : kClassicFilters)
        if (suffix == QLatin1String(filter[0]))
            return QString::fromLatin1(filter[1]);
    return QString();
}

QString classicFilters()
{
    QStringList filters;
    for (const auto &filter : kClassicFilters)
        filters << QString::fromLatin1(filter[1]);
    return filters.join(QLatin1String(";;"));
}

} // namespace

QString HandleFileNameConflict(const QString &path)
{
    const auto taken = [](const QString &candidate) {
        const QFileInfo info(candidate);
        return info.exists() || info.isSymLink() || SaveNameReservations::isReserved(candidate);
    };
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 1;; ++n) {
        QString candidate = folder + QLatin1Char('/') + base + QLatin1Char('_') + QString::number(n);
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        if (!taken(candidate))
            return candidate;
    }
}

QString PrepareDirectSavePath(const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc, QString *error,
                              const QString &title)
{
    const SaveNameHold hold = prepareHeldSavePath(pathTemplate, conflict, varFunc, error, title);
    return hold ? *hold : QString();
}

namespace {

bool fileFailed(const QFileDevice &file, QString *reason)
{
    if (reason)
        *reason = GetSaveFileErrorMessage(file.error(), file.errorString());
    return false;
}

} // namespace

bool CopyFileAtomically(const QString &source, const QString &target, QString *reason)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fileFailed(in, reason);
    ZorSaveFile file(target);
    if (!ZorOpenSaveFile(file, reason))
        return false;
    for (QByteArray chunk; !(chunk = in.read(1 << 20)).isEmpty();) {
        if (file.write(chunk) != chunk.size())
            break;
    }
    // Uncommitted, the temporary file goes with the object.
    if (in.error() != QFileDevice::NoError)
        return fileFailed(in, reason);
    return ZorCommitSaveFile(file, reason);
}

bool SaveQImage(const QImage &image, const QString &path, int quality, bool writeExif, QString *reason)
{
    if (image.isNull()) {
        failSave(path, image, QFileDevice::UnspecifiedError,
                 QCoreApplication::translate("PixmapUtils", "The source image is empty and cannot be saved."), reason);
        return false;
    }
    QString format = QFileInfo(path).suffix().toLower();
    if (format.isEmpty())
        format = QStringLiteral("png");
    QString encodeError;
    const QByteArray bytes = EncodeImageOutput(image, format.toLatin1(), quality,
                                               writeExif && SupportsImageOutputExif(format.toLatin1()), &encodeError);
    if (bytes.isEmpty()) {
        failSave(path, image, QFileDevice::UnspecifiedError,
                 encodeError.isEmpty()
                     ? QCoreApplication::translate("PixmapUtils", "The image could not be encoded. The image may be "
                                                                  "too large or the selected image format may be "
                                                                  "unavailable.")
                     : encodeError,
                 reason);
        return false;
    }
    QString writeError;
    if (!ZorWriteFileAtomically(path, bytes, &writeError)) {
        failSave(path, image, QFileDevice::WriteError, writeError, reason);
        return false;
    }
    return true;
}

void SaveImage(const QPixmap &pixmap, const QString &path, QObject *context, std::function<void(bool)> done)
{
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    const int quality = gSet.saveQuality;
    const bool exif = gSet.saveWriteExif;
    QPointer<QObject> guard(context ? context : QCoreApplication::instance());
    ThreadWorker::globalInstance()->runSaveTask([image, path, quality, exif, guard, done] {
        const bool ok = SaveQImage(image, path, quality, exif);
        if (done)
            ThreadWorker::answerWhileAlive(guard, [done, ok] { done(ok); });
    });
}

QString DirectSavePixmap(const ZorPathWriter &writer, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction)
{
    const SaveNameHold hold = prepareHeldSavePath(pathTemplate, conflict, varFunc, nullptr, QString());
    if (!hold)
        return QString();
    QString path = *hold;
    if (!writer || !writer(path)) {
        ShowTrayMessage(saveTitle(), QCoreApplication::translate("PixmapUtils", "Failed save to \n %1").arg(path));
        return QString();
    }
    if (notify)
        showSavedNotification(path, clickAction);
    return path;
}

QString DirectSavePixmap(const QImage &image, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction)
{
    const int quality = gSet.saveQuality;
    const bool exif = gSet.saveWriteExif;
    return DirectSavePixmap(
        [&image, quality, exif](QString &path) { return SaveQImage(image, path, quality, exif); }, pathTemplate,
        conflict, notify, varFunc, clickAction);
}

QString DirectSavePixmap(const QPixmap &pixmap, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction)
{
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    return DirectSavePixmap(image, pathTemplate, conflict, notify, varFunc, clickAction);
}

QString DirectSavePixmap(const QString &sourceFile, const QString &pathTemplate, int conflict, bool notify,
                         const ZorPathVarFunc &varFunc, int clickAction)
{
    return DirectSavePixmap(
        [&sourceFile](QString &path) {
            QString reason;
            if (CopyFileAtomically(sourceFile, path, &reason))
                return true;
            qWarning().noquote() << "[PixmapUtils::DirectSavePixmap] Copy failed path:"
                                 << ZorLogSanitizer::SafePathForLog(path)
                                 << "reason:" << ZorLogSanitizer::SafeTextForLog(reason);
            return false;
        },
        pathTemplate, conflict, notify, varFunc, clickAction);
}

QString AutoSaveImage(const QImage &image, const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc)
{
    QString error;
    const SaveNameHold hold = prepareHeldSavePath(pathTemplate, conflict, varFunc, &error, QString());
    if (!hold) {
        qWarning().noquote() << "[PixmapUtils::AutoSaveImage] Path could not be prepared reason:"
                             << ZorLogSanitizer::SafeTextForLog(error);
        ShowAutoSaveFailureDialog(pathTemplate, error);
        return QString();
    }
    const int quality = gSet.saveQuality;
    const bool exif = gSet.saveWriteExif;
    ThreadWorker::globalInstance()->runSaveTask([image, hold, quality, exif, pathTemplate] {
        const QString &path = *hold;
        QString reason;
        if (!SaveQImage(image, path, quality, exif, &reason)) {
            ShowAutoSaveFailureDialog(path, reason);
            return;
        }
        qInfo().noquote() << "[PixmapUtils::AutoSaveImage] Image saved path:" << ZorLogSanitizer::SafePathForLog(path);
        QMetaObject::invokeMethod(QCoreApplication::instance(),
                                  [path, pathTemplate] {
                                      AutoSaveRecords::remember(path);
                                      CleanupOldImageFiles(path, pathTemplate);
                                  },
                                  Qt::QueuedConnection);
    });
    return *hold;
}

QString AutoSaveImage(const QPixmap &pixmap, const QString &pathTemplate, int conflict, const ZorPathVarFunc &varFunc)
{
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    return AutoSaveImage(image, pathTemplate, conflict, varFunc);
}

void ShowAutoSaveFailureDialog(const QString &location, const QString &reason)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, [location, reason] { showAutoSaveFailureBox(location, reason); },
                              Qt::QueuedConnection);
}

QRegularExpression AutoSaveNamePattern(const QString &pathTemplate)
{
    QString name = pathTemplate;
    const int slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    if (name.isEmpty())
        name = QString::fromLatin1(kDefaultImageName);
    else if (name.endsWith(QLatin1Char('.')))
        name += QLatin1String("png");
    else if (!pathTemplate.contains(QLatin1Char('.')))
        name += QLatin1String(".png");

    QString pattern;
    bool dateField = false;
    for (int i = 0; i < name.size();) {
        const QChar c = name.at(i);
        const QChar close = c == QLatin1Char('$') || c == QLatin1Char('%') ? c : QChar();
        if (close.isNull()) {
            pattern += QRegularExpression::escape(QString(c));
            ++i;
            continue;
        }
        const int end = name.indexOf(close, i + 1);
        if (end < 0)
            return QRegularExpression(QStringLiteral("(?!)"));
        const QString field = name.mid(i + 1, end - i - 1);
        i = end + 1;
        if (field.isEmpty()) {
            pattern += QRegularExpression::escape(QString(close));
        } else if (close == QLatin1Char('%')) {
            pattern += QLatin1String("[^/]*");
        } else {
            pattern += datePattern(field);
            dateField = true;
        }
    }
    if (!dateField)
        return QRegularExpression(QStringLiteral("(?!)"));
    // A numeric suffix from a name conflict sits before the extension.
    const int dot = pattern.lastIndexOf(QLatin1String("\\."));
    if (dot >= 0)
        pattern.insert(dot, QLatin1String("(?:_\\d+)?"));
    else
        pattern += QLatin1String("(?:_\\d+)?");
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'),
                              QRegularExpression::CaseInsensitiveOption);
}

QStringList RemoveOldImageFiles(const QStringList &paths, const QRegularExpression &pattern, const QDateTime &cutoff)
{
    QStringList gone;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!file.exists() && !file.isSymLink()) {
            gone << path;
            continue;
        }
        if (file.isSymLink() || !file.isFile() || !pattern.isValid() || !pattern.match(file.fileName()).hasMatch()
            || file.lastModified() >= cutoff)
            continue;
        if (QFile::remove(path))
            gone << path;
    }
    return gone;
}

void CleanupOldImageFiles(const QString &savedPath, const QString &pathTemplate)
{
    if (!gSet.saveAutoSaveAutoCleanupEnabled)
        return;
    const int days = gSet.saveAutoSaveCleanupDays;
    const QFileInfo saved(savedPath);
    if (days <= 0 || saved.suffix().isEmpty())
        return;
    const QStringList own = AutoSaveRecords::inFolder(saved.absolutePath());
    const QRegularExpression pattern = AutoSaveNamePattern(pathTemplate);
    ThreadWorker::globalInstance()->runCommonTask([own, pattern, days] {
        const QStringList gone = RemoveOldImageFiles(own, pattern, QDateTime::currentDateTime().addDays(-days));
        if (gone.isEmpty())
            return;
        qInfo().noquote() << "[PixmapUtils::CleanupOldImageFiles] Removed" << gone.size() << "old files";
        QMetaObject::invokeMethod(QCoreApplication::instance(), [gone] { AutoSaveRecords::forget(gone); },
                                  Qt::QueuedConnection);
    });
}

QString GetSaveImagePresetFileName(const QString &extension, QString &error, const ZorPathVarFunc &varFunc)
{
    QString name = parseFormattedPath(gSet.saveManualSave, varFunc, &error);
    if (name.isEmpty())
        name = parseFormattedPath(QString::fromLatin1(kDefaultImageName));
    if (!extension.isEmpty()) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        name = (dot >= 0 ? name.left(dot + 1) : name + QLatin1Char('.')) + extension;
    }
    return name;
}

QString GetSaveImagePath(QString &suffix, const QString &extension, const ZorPathVarFunc &varFunc)
{
    QString error;
    const QString name = GetSaveImagePresetFileName(extension, error, varFunc);
    suffix = QFileInfo(name).suffix();
    QString folder = getLastSaveInfo(SaveInfoType::SaveInfoPath);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folder + QLatin1Char('/') + name;
}

QString getLastSaveInfo(SaveInfoType type)
{
    if (type != SaveInfoType::SaveInfoPath)
        return QString();
    return LocalStorage.get(QString::fromLatin1(kSaveInfoPathKey)).toString();
}

void setLastSaveInfo(SaveInfoType type, const QString &value)
{
    if (type == SaveInfoType::SaveInfoPath)
        LocalStorage.set(QString::fromLatin1(kSaveInfoPathKey), value);
}

void SyncManualSaveImageExtensionToConfig(const QString &extension)
{
    if (!gSet.saveManualSaveRememberLastExt)
        return;
    QString ext = extension.trimmed().toLower();
    static const QStringList known{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("bmp"), QStringLiteral("webp"), QStringLiteral("avif")};
    if (!known.contains(ext))
        return;
    if (ext == QLatin1String("jpeg"))
        ext = QStringLiteral("jpg");
    const QString current = gSet.saveManualSave.isEmpty() ? QString::fromLatin1(kDefaultImageName) : gSet.saveManualSave;
    const int slash = std::max(current.lastIndexOf(QLatin1Char('/')), current.lastIndexOf(QLatin1Char('\\')));
    const int dot = current.lastIndexOf(QLatin1Char('.'));
    const QString updated = slash + 1 < dot ? current.left(dot + 1) + ext : current + QLatin1Char('.') + ext;
    if (updated == gSet.saveManualSave)
        return;
    ConfStorage *store = ConfStorage::instance();
    if (store->mConfValues.contains(kManualSaveKey())) {
        store->set<QString>(kManualSaveKey(), updated);
    } else {
        qWarning() << "[PixmapUtils::SyncManualSaveImageExtensionToConfig] ManualSave config item not found";
        gSet.saveManualSave = updated;
    }
    saveSettingsSoon();
}


namespace {

QString askClassicSavePath(QWidget *parent, const QString &proposed, const QString &selectedFilter)
{
    QFileDialog dialog(parent, QCoreApplication::translate("PixmapUtils", "Save Image"), proposed, classicFilters());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    if (!selectedFilter.isEmpty())
        dialog.selectNameFilter(selectedFilter);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return QString();
}

// True when saving may go on: the format keeps transparency, the image has
// none, the user turned the warning off, or chose Continue.
bool acceptTransparencyLoss(const QPixmap &pixmap, const QString &suffix)
{
    const bool jpg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    if (gSet.pinDontShowAlphaWarningWhenSavingJpgBmp || (!jpg && suffix != QLatin1String("bmp"))
        || !ZorImagePreview::isImageTransparent(pixmap.toImage()))
        return true;
    const QString format = jpg ? QStringLiteral("JPG") : QStringLiteral("BMP");
    ZorMsgBox box;
    box.setObjectName(QStringLiteral("transparencyWarningBox"));
    box.setTitle(QCoreApplication::translate("PixmapUtils", "Transparent Channel Warning"));
    box.setMessage(QCoreApplication::translate(
                       "PixmapUtils", "The transparent parts of the image (such as shadows, rounded corners, etc.) "
                                      "are not supported in %1 format. It is recommended to save in PNG or WebP "
                                      "format. Do you want to continue saving in %1 format?")
                       .arg(format));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(QCoreApplication::translate("PixmapUtils", "Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, QCoreApplication::translate("PixmapUtils", "Continue"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, QCoreApplication::translate("PixmapUtils", "Cancel"));
    const int answer = box.exec();
    if (box.isNotAskAgainChecked()) {
        gSet.pinDontShowAlphaWarningWhenSavingJpgBmp = true;
        setPinDontShowAlphaWarning(true);
        saveSettingsSoon();
    }
    return answer == ZorMsgBox::Confirm;
}

const char kPathTagsKey[] = "SaveDialog.PathTags";
const char kModernLastPathKey[] = "SaveDialog.LastSavePath";

// What the handlers of one modern dialog share; the windows hidden for it
// come back when the last handler lets go of the cover.
struct ModernSaveSession
{
    ZorImageWriter saver;
    QPixmap pixmap;
    ZorPathVarFunc resolver;
    std::function<void(bool, const QString &)> completion;
    std::shared_ptr<SaveDialogCover> cover;
    bool saved = false;
    bool switchedToClassic = false;
};

void handleDialogFileSaved(ModernSaveSession &session, const QString &path)
{
    if (path.isEmpty())
        return;
    session.saved = true;
    PlayScreenshotSound(SoundOnSave);
    SyncManualSaveImageExtensionToConfig(QFileInfo(path).suffix().toLower());
    setLastSaveInfo(SaveInfoType::SaveInfoPath, QFileInfo(path).absolutePath());
    if (gSet.saveAfterSaveActions != 0) {
        auto *mime = new QMimeData;
        if (gSet.saveAfterSaveActions & 1)
            mime->setUrls({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
        if (gSet.saveAfterSaveActions & 2)
            mime->setText(NormalizePathForClipboard(path));
        QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    }
    if (session.completion)
        session.completion(true, path);
}

void storeClassicStyle()
{
    gSet.appearanceSaveDialogStyle = 0;
    ConfStorage *store = ConfStorage::instance();
    const QString key = QStringLiteral("Appearance.SaveDialogStyle");
    if (store->mConfValues.contains(key))
        store->set<int>(key, 0);
    else
        qWarning() << "[PixmapUtils::SaveImageWithModernDialog] SaveDialogStyle config item not found";
    saveSettingsSoon();
}

} // namespace

QString SaveImageWithClassicDialog(const ZorImageWriter &writer, const QPixmap &pixmap, const ZorPathVarFunc &varFunc,
                                   QWidget *parent)
{
    QString suffix;
    const QString proposed = GetSaveImagePath(suffix, QString(), varFunc);
    QString path;
    {
        const SaveDialogCover cover(parent);
        path = askClassicSavePath(parent, proposed, classicFilterFor(suffix));
    }
    if (path.isEmpty())
        return QString();
    QString chosenSuffix = QFileInfo(path).suffix().toLower();
    if (chosenSuffix.isEmpty()) {
        chosenSuffix = QStringLiteral("png");
        path += QLatin1String(".png");
    }
    if (!acceptTransparencyLoss(pixmap, chosenSuffix) || !writer || !writer(path))
        return QString();
    SyncManualSaveImageExtensionToConfig(chosenSuffix);
    setLastSaveInfo(SaveInfoType::SaveInfoPath, QFileInfo(path).absolutePath());
    return path;
}

ZorSaveDialogWindow *SaveImageWithModernDialog(const ZorImageWriter &writer, const QPixmap &pixmap,
                                               const ZorPathVarFunc &varFunc, QWidget *parent,
                                               std::function<void(bool, const QString &)> completion)
{
    auto session = std::make_shared<ModernSaveSession>();
    session->saver = writer;
    session->pixmap = pixmap;
    session->resolver = varFunc;
    session->completion = std::move(completion);
    session->cover = std::make_shared<SaveDialogCover>(parent);

    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(pixmap.devicePixelRatio());
    QString presetName = gSet.saveManualSave;
    if (varFunc) {
        QString error;
        presetName = GetSaveImagePresetFileName(QString(), error, varFunc);
    }
    auto *window = new ZorSaveDialogWindow(image, nullptr, presetName, gSet.saveQuality);
    window->writeExif = gSet.saveWriteExif;
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString lastFolder = LocalStorage.get(QString::fromLatin1(kModernLastPathKey)).toString();
    window->setInitialSavePath(lastFolder.isEmpty() ? desktop : lastFolder);
    const auto tags = DecodePathTags(LocalStorage.get(QString::fromLatin1(kPathTagsKey)).toStringList());
    if (tags.isEmpty())
        window->addPathTag(QCoreApplication::translate("PixmapUtils", "Desktop"), desktop);
    for (const auto &tag : tags)
        window->addPathTag(tag.first, tag.second);

    QObject::connect(window, &ZorSaveDialogWindow::pathTagsChanged, window, [window] {
        LocalStorage.set(QString::fromLatin1(kPathTagsKey), EncodePathTags(window->getPathTagsData()));
    });
    QObject::connect(window, &ZorSaveDialogWindow::fileSaved, window,
                     [session](const QString &path) { handleDialogFileSaved(*session, path); });
    QObject::connect(window, &ZorSaveDialogWindow::sigSaveQualityConfirmed, window, [](int quality) {
        gSet.saveQuality = quality;
        ConfStorage *store = ConfStorage::instance();
        if (store->mConfValues.contains(QStringLiteral("Save.SaveQuality")))
            store->set<int>(QStringLiteral("Save.SaveQuality"), quality);
    });
    QObject::connect(window, &ZorSaveDialogWindow::sigSwitchToClassicRequested, window,
                     [session, window](const QString &folder) {
                         session->switchedToClassic = true;
                         if (!folder.isEmpty()) {
                             LocalStorage.set(QString::fromLatin1(kModernLastPathKey), folder);
                             setLastSaveInfo(SaveInfoType::SaveInfoPath, QDir::fromNativeSeparators(folder));
                         }
                         storeClassicStyle();
                         window->hide();
                         window->close();
                         QTimer::singleShot(0, qApp, [session] {
                             const QString path = SaveImageWithClassicDialog(session->saver, session->pixmap,
                                                                             session->resolver, nullptr);
                             session->cover.reset();
                             if (!path.isEmpty())
                                 handleDialogFileSaved(*session, path);
                             else if (session->completion)
                                 session->completion(false, QString());
                         });
                     });
    QObject::connect(window, &QObject::destroyed, qApp, [session] {
        if (session->switchedToClassic)
            return;
        session->cover.reset();
        if (!session->saved && session->completion)
            session->completion(false, QString());
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString SaveImageWithDialog(const ZorImageWriter &writer, const QPixmap &pixmap, const ZorPathVarFunc &varFunc,
                            QWidget *parent, std::function<void(bool, const QString &)> completion)
{
    if (gSet.appearanceSaveDialogStyle == 0)
        return SaveImageWithClassicDialog(writer, pixmap, varFunc, parent);
    SaveImageWithModernDialog(writer, pixmap, varFunc, parent, std::move(completion));
    return QString();
}
