// The translation window: its resources, construction, the sizes it opens at,
// its modes' entry points and its window events; the other roles live in
// zortranslatedialog_*.cpp.

#include "zortranslatedialog.h"

#include "zorimagetranslateresultwidget.h"
#include "zormonitors.h"
#include "zorresourcepicture.h"
#include "zortranslatedialog_p.h"
#include "zortranslatedialogwidgets.h"
#include "zortranslatelanguage.h"
#include "zortranslaterecognizer.h"
#include "zortranslatespeechsave.h"
#include "zortranslatev3.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

#include <confstorage.h>
#include <zorauthapplication.h>
#include <zorbelicon.h>
#include <zordialogutils.h>
#include <zorelidedlabel.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zornetwork.h>
#include <zornetworkreply.h>
#include <zorpixelratio.h>
#include <zorrotatinglabel.h>
#include <zorspeechaudioutils.h>
#include <zorcombobox.h>
#include <zorstyletheme.h>
#include <zortoastsmessage.h>
#include <zortrack.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

// Outside any namespace: the resource macro declares a global function.
static void initTranslateResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(translate);
        return true;
    }();
    Q_UNUSED(done)
}

namespace {

QStringList dialogStyleSheets()
{
    initTranslateResources();
    return {QStringLiteral(":/ZorWidget/ZorFlatButtonQss"), QStringLiteral(":/ZorWidget/ZorToggleButtonQss"),
            QStringLiteral(":/ZorTranslateEngine/ZorTranslateDialogQss")};
}

} // namespace

namespace ZorTranslateDialogPrivate {

QRect availableUnderCursor()
{
    return ZorMonitors::underPointer().available;
}

} // namespace ZorTranslateDialogPrivate

QSize ZorTranslateDialog::scaledSize(const QSize &size, double ratio)
{
    ratio = std::max(ratio, 0.01);
    return QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
}

ZorTranslateDialog::WindowSizes ZorTranslateDialog::initialWindowSizes(bool imageMode, double ratio,
                                                                       const QRect &available)
{
    WindowSizes sizes{scaledSize(imageMode ? defaultImageSize() : defaultTextSize(), ratio),
                      scaledSize(imageMode ? minimumImageSize() : minimumTextSize(), ratio)};
    if (!available.isEmpty()) {
        sizes.size = sizes.size.boundedTo(available.size());
        sizes.minimum = sizes.minimum.boundedTo(available.size());
    }
    return sizes;
}

ZorTranslateDialog::ZorTranslateDialog(const TextParams &params, QWidget *parent)
    : ZorDialog(parent, dialogStyleSheets())
{
    setObjectName(QStringLiteral("ZorTranslateDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_translationJson = QJsonObject{{QStringLiteral("sourceText"), params.text}};
    resolveLanguages(params.targetLanguage, params.fallbackLanguage);
    adoptOwnerCaches(params.speechCacheOwner, params.sourceSpeechCache, params.translatedSpeechCache);
    initDialog();
    showWaitingState();
    startTextTranslation();
}

ZorTranslateDialog::ZorTranslateDialog(const ImageParams &params, QWidget *parent)
    : ZorDialog(parent, dialogStyleSheets())
{
    setObjectName(QStringLiteral("ZorTranslateDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mode = ImageMode;
    m_imageMode = true;
    m_sourceImage = params.image;
    m_ocrParams = params.ocrParams;
    resolveLanguages(params.targetLanguage, params.fallbackLanguage);
    adoptOwnerCaches(params.speechCacheOwner, params.sourceSpeechCache, params.translatedSpeechCache);
    initDialog();
    showWaitingState();
    startImageTranslation();
}

ZorTranslateDialog::ZorTranslateDialog(const OcrTextParams &params, QWidget *parent)
    : ZorDialog(parent, dialogStyleSheets())
{
    setObjectName(QStringLiteral("ZorTranslateDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_mode = RecognisedTextMode;
    m_sourceImage = params.image;
    m_translationJson = params.recognitionJson;
    m_imageMode = m_translationJson.value(QStringLiteral("version")).toString() == QLatin1String("v3")
        && !m_sourceImage.isNull();
    resolveLanguages(params.targetLanguage, params.fallbackLanguage);
    const QString storedSource = m_translationJson.value(QStringLiteral("sourceLang")).toString();
    if (!storedSource.isEmpty())
        m_sourceLanguage = storedSource;
    adoptOwnerCaches(params.speechCacheOwner, params.sourceSpeechCache, params.translatedSpeechCache);
    if (m_imageMode)
        normaliseRecognisedCoordinates();
    initDialog();
    if (m_imageMode)
        prepareRecognisedBlocks(m_translationJson);
    resumeRecognisedTranslation();
}

void ZorTranslateDialog::adoptOwnerCaches(const QPointer<QObject> &owner, StringListPair *source,
                                          StringListPair *translated)
{
    m_speechCacheOwner = owner;
    m_ownerSourceSpeechCache = source;
    m_ownerTranslatedSpeechCache = translated;
}

ZorTranslateDialog::~ZorTranslateDialog()
{
    if (m_translateReply)
        m_translateReply->abortAndDeleteLater();
}

void ZorTranslateDialog::resolveLanguages(const QString &target, const QString &fallback)
{
    const QString appLanguage = qApp->property("AppLanguage").toString();
    auto resolve = [&appLanguage](const QString &code) {
        return code == QLatin1String("follow_software") ? appLanguage : code;
    };
    m_targetLanguage = resolve(target);
    // The selectors list lower-case codes; an upper-case default would match none.
    if (m_targetLanguage.isEmpty())
        m_targetLanguage = QStringLiteral("zh-cn");
    m_fallbackLanguage = resolve(fallback);
}

void ZorTranslateDialog::placeApartFromOthers(ZorTranslateDialog *dialog)
{
    constexpr int kStep = 32;
    QList<QPoint> taken;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *other = qobject_cast<ZorTranslateDialog *>(top);
        if (other && other != dialog && other->isVisible())
            taken.append(other->m_cascade);
    }
    QPoint cascade;
    for (int step = 0; step < 20 && taken.contains(cascade); ++step)
        cascade += QPoint(kStep, kStep);
    dialog->move(dialog->pos() - dialog->m_cascade + cascade);
    dialog->m_cascade = cascade;
}

bool ZorTranslateDialog::openText(const TextParams &params)
{
    auto *dialog = new ZorTranslateDialog(params);
    BindTranslateDialogConfiguration(dialog);
    placeApartFromOthers(dialog);
    // Opened from a hot key, the window manager would keep it below the
    // window the user works in.
    ShowUserWindow(dialog);
    return true;
}

bool ZorTranslateDialog::openImage(const ImageParams &params)
{
    if (!validateImageForTranslation(params.image, nullptr))
        return false;
    ImageParams completed = params;
    ConfigureImageToTextParams(completed);
    auto *dialog = new ZorTranslateDialog(completed);
    BindTranslateDialogConfiguration(dialog);
    placeApartFromOthers(dialog);
    dialog->show();
    return true;
}

QString ZorTranslateDialog::imageSizeProblem(const QSize &size)
{
    // Height first: an image too large both ways reports its height.
    if (size.height() > kMaxHeight)
        return tr("The current image is over %1 pixels high and cannot be translated.").arg(kMaxHeight);
    if (size.width() > kMaxWidth)
        return tr("The current image is over %1 pixels wide and cannot be translated.").arg(kMaxWidth);
    return QString();
}

bool ZorTranslateDialog::validateImageForTranslation(const QImage &image, QWidget *parent)
{
    const QString problem = imageSizeProblem(image.size());
    if (problem.isEmpty())
        return true;
    ZorMsgBox::warning(parent, tr("Image Too Large"), problem);
    return false;
}

void ZorTranslateDialog::clearSourcePin()
{
    m_ownerSourceSpeechCache = nullptr;
    m_ownerTranslatedSpeechCache = nullptr;
    m_speechCacheOwner = nullptr;
    if (m_speech)
        m_speech->setOwnerCaches(nullptr, nullptr, nullptr);
}

ZorTranslateDialog::Page ZorTranslateDialog::page() const
{
    if (m_errorWidget && !m_errorWidget->isHidden())
        return Page::Error;
    if (m_contentWidget && !m_contentWidget->isHidden())
        return Page::Content;
    return Page::Waiting;
}

// ------------------------------------------------------------------ events

bool ZorTranslateDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The speak buttons' menus open on a right click: a menu popping up on
    // hover would take the click meant for the button.
    const bool sourceSpeak = watched == m_sourceTTSButton;
    if ((sourceSpeak || watched == m_translatedTTSButton) && event->type() == QEvent::ContextMenu) {
        QMenu *menu = sourceSpeak ? m_sourceTTSMenu : m_translatedTTSMenu;
        auto *button = static_cast<QWidget *>(watched);
        if (button->isEnabled())
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        return true;
    }
    if (watched == m_translatedGroupFrame
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeRetranslateMask();
    if (event->type() == QEvent::ContextMenu) {
        for (QTextEdit *edit : {m_sourceTextEdit, m_translatedTextEdit}) {
            if (edit && (watched == edit || watched == edit->viewport())) {
                auto *contextEvent = static_cast<QContextMenuEvent *>(event);
                QMenu *menu = edit->createStandardContextMenu();
                if (!menu)
                    return true;
                ZorWidget::PrepareThemedMenu(menu, false);
                menu->exec(contextEvent->globalPos());
                delete menu;
                return true;
            }
        }
    }
    return ZorDialog::eventFilter(watched, event);
}

void ZorTranslateDialog::resizeEvent(QResizeEvent *event)
{
    ZorDialog::resizeEvent(event);
    placeRetranslateMask();
    restoreContentSplitterSizes();
}

void ZorTranslateDialog::showEvent(QShowEvent *event)
{
    ZorDialog::showEvent(event);
    if (m_fitImageOnShow) {
        m_fitImageOnShow = false;
        fitImageAfterResult();
    }
}

void ZorTranslateDialog::closeEvent(QCloseEvent *event)
{
    for (QFileDialog *fileDialog : findChildren<QFileDialog *>())
        fileDialog->reject();
    if (!m_closeReported) {
        m_closeReported = true;
        trackDialogEvent(QStringLiteral("TranslateDialogClose"), {{QStringLiteral("Rating"), ratingValue()}});
    }
    ZorDialog::closeEvent(event);
}
