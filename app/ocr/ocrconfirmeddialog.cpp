#include "ocrconfirmeddialog.h"

#include "ocrconfirmeddialog_p.h"

#include "ocrresources.h"
#include "ocrspeechjob.h"
#include "ocrtexthighlightmatcher.h"
#include "recognitionwindowframe.h"
#include "zorsettings.h"
#include "zortranslucency.h"

#include <confstorage.h>
#include <zorflatbutton.h>
#include <zoriconbutton.h>
#include <zorimageview.h>
#include <zorlocalstorage.h>
#include <zorocrobject.h>
#include <zorplaintextbox.h>
#include <zorstyletheme.h>

#include <QFontInfo>
#include <QPointer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kRemoveSpacesSetting = QStringLiteral("System.Text Recognition.RemoveSpaces");

std::function<void(int)> &featureUsedReporter()
{
    static std::function<void(int)> reporter;
    return reporter;
}

} // namespace

using namespace OcrConfirmedDialogPrivate;

void SetOcrFeatureUsedReporter(std::function<void(int feature)> reporter)
{
    featureUsedReporter() = std::move(reporter);
}

OcrConfirmedDialog::OcrConfirmedDialog(const OcrConfirmedDialogParam &param, QWidget *)
    : ZorDialog(nullptr, (InitOcrUiResources(), QStringList{QStringLiteral(":/ZorWidget/ZorFlatButtonQss"),
                                                       QStringLiteral(":/ZorOcrUI/OcrConfirmedDialog")}))
    , m_param(param)
{
    setObjectName(QStringLiteral("OcrConfirmedDialog"));
    m_layoutType = LocalStorage.get(QStringLiteral("Ocr.LayoutType"), param.layoutType).toInt();
    m_punctuationType = LocalStorage.get(QStringLiteral("Ocr.PunctuationType"), param.punctuationType).toInt();
    m_verticalReadingOrder = LocalStorage.get(QStringLiteral("Ocr.VerticalReadingOrder"), 0).toInt();
    m_copyTextOnClose = LocalStorage.get(QStringLiteral("Ocr.CopyTextOnClose"), false).toBool();
    m_highlightSelectedText = LocalStorage.get(QStringLiteral("Ocr.HighlightSelectedText"), false).toBool();
    const int fontStep = LocalStorage.get(QStringLiteral("Ocr.TextFontSize"), 0).toInt();
    if (fontStep >= -1 && fontStep <= 1)
        m_fontSizeStep = fontStep;
    m_closeAfterCopyAll = LocalStorage.get(QStringLiteral("Ocr.CloseAfterCopyAllText"), true).toBool();
    m_closeAfterCopySelected = LocalStorage.get(QStringLiteral("Ocr.CloseAfterCopySelectedText"), false).toBool();
    m_removeSpaces = param.removeSpaces;
    // The picture's reading starts before the window is built: building it
    // then overlaps the detection instead of coming first.
    const bool reads = param.text.isEmpty() && !param.image.isNull() && param.ocrResult.blocks.isEmpty();
    ZorOcr::OcrLanguageInfo readingLanguage;
    if (reads) {
        readingLanguage = recognitionLanguage(param.languageCode);
        submitOcr(readingLanguage);
    }
    initUI();
    m_baseFontSize = baseTextFontSize();
    applyTextFontSize(m_frame->pixelRatio());
    initLayoutMenu();
    initCopySettingsMenu();

    if (!param.showLanguage)
        m_languageBlock->hide();
    m_frame->setImage(param.image);
    m_frame->originalImageView()->setTextHighlightEnabled(m_highlightSelectedText);
    m_frame->updateOriginalImageVisibility();

    if (!param.text.isEmpty()) {
        m_textEdit->setPlainText(m_removeSpaces ? OcrTextHighlightMatcher::removeHorizontalSpaces(param.text)
                                                : param.text);
        m_languageBlock->hide();
        m_layoutButton->hide();
        m_frame->showContent();
    } else if (param.image.isNull()) {
        m_frame->showContent();
    } else {
        ZorOcr::LanguageConfig *config = ZorOcr::LanguageConfig::getInstance();
        if (reads) {
            m_languageCode = readingLanguage.languageCode;
            showOcrStarted();
        } else {
            if (config) {
                m_language = config->getLanguageInfo(param.languageCode);
                if (m_language.languageCode.isEmpty())
                    m_language = config->getDefaultLanguageInfo();
            }
            m_languageCode = m_language.languageCode;
            setOcrResult(param.ocrResult);
        }
        if (param.showLanguage)
            initLanguageMenu(m_languageCode);
    }
    if (param.directCopy) {
        hide();
        // Nothing to recognise: a hidden window must not wait for a result
        // that never comes.
        if (!m_ocr && m_directResult == DirectResult::Pending) {
            m_textHandled = true;
            if (copyCurrentTextToClipboard())
                finishDirectCopy(DirectResult::Accepted);
            else
                finishDirectCopy(DirectResult::Rejected);
        }
    }
}

OcrConfirmedDialog::~OcrConfirmedDialog()
{
    if (m_frame && m_frame->showOriginalCheckBox())
        LocalStorage.set(QStringLiteral("Ocr.ShowOriginalImage"), m_frame->showOriginalCheckBox()->isChecked());
    if (m_speech)
        m_speech->stop();
    clearOcrObject();
}

void OcrConfirmedDialog::initUI()
{
    setWindowTitle(tr("Zorbel Text Recognition"));
    setTitleIconChar(QChar(0xE6AC));
    auto *closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    auto *textFrame = new QFrame;
    textFrame->setObjectName(QStringLiteral("textFrame"));
    textFrame->setFrameShape(QFrame::NoFrame);
    textFrame->setAttribute(Qt::WA_StyledBackground);
    textFrame->setMinimumWidth(200);
    auto *textLayout = new QVBoxLayout(textFrame);
    textLayout->setContentsMargins(16, 16, 16, 8);
    m_textEdit = new ZorPlainTextBox;
    m_textEdit->setObjectName(QStringLiteral("ocrTextEdit"));
    m_textEdit->setAcceptRichText(false);
    m_textEdit->setWordWrapMode(QTextOption::WordWrap);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QPalette palette = m_textEdit->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    m_textEdit->setPalette(palette);
    m_textEdit->installEventFilter(this);
    connect(m_textEdit, &QTextEdit::selectionChanged, this, &OcrConfirmedDialog::updateSelectedTextHighlight);
    m_textEdit->viewport()->installEventFilter(this);
    textLayout->addWidget(m_textEdit);

    m_copyButton = new ZorFlatButton(QChar(0xE607), tr("Copy"));
    m_copyButton->setObjectName(QStringLiteral("btnCopyText"));
    m_copyButton->setPrimary(true);
    connect(m_copyButton, &QAbstractButton::clicked, this, &OcrConfirmedDialog::onBtnCopyClick);
    m_speakButton = new ZorFlatButton(QChar(0xE68A), tr("Speak"));
    m_speakButton->setObjectName(QStringLiteral("btnSpeakText"));
    m_speakButton->installEventFilter(this);
    connect(m_speakButton, &QAbstractButton::clicked, this, &OcrConfirmedDialog::onBtnSpeakClick);
    connect(m_textEdit, &QTextEdit::textChanged, this, &OcrConfirmedDialog::updateTTSButtonState);
    m_layoutButton = new ZorFlatButton(QChar(0xF307), tr("Layout Settings"));
    m_layoutButton->setObjectName(QStringLiteral("btnLayoutSettings"));
    connect(m_layoutButton, &QAbstractButton::clicked, this, [this] {
        popupMenu(m_layoutMenu, m_layoutButton->mapToGlobal(m_layoutButton->rect().bottomLeft()), false);
    });
    m_copySettingsButton = new ZorFlatButton(QChar(0xE695), tr("Settings"));
    m_copySettingsButton->setObjectName(QStringLiteral("btnCopySettings"));
    connect(m_copySettingsButton, &QAbstractButton::clicked, this, [this] {
        popupMenu(m_copySettingsMenu,
                  m_copySettingsButton->mapToGlobal(m_copySettingsButton->rect().bottomLeft()), false);
    });

    auto *bottomRow = new QWidget;
    bottomRow->setObjectName(QStringLiteral("bottomRowWidget"));
    auto *bottomLayout = new QHBoxLayout(bottomRow);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    m_copyDirectly = new QCheckBox(tr("Next time copy the text directly"));
    m_copyDirectly->setObjectName(QStringLiteral("cboxCopyDirectly"));
    m_copyDirectly->setFocusPolicy(Qt::NoFocus);
    m_copyDirectly->setCursor(Qt::PointingHandCursor);
    m_languageBlock = new QWidget;
    m_languageBlock->setObjectName(QStringLiteral("languageBlock"));
    auto *languageLayout = new QHBoxLayout(m_languageBlock);
    languageLayout->setContentsMargins(0, 0, 0, 0);
    languageLayout->setSpacing(4);
    m_languageButton = new QPushButton;
    m_languageButton->setObjectName(QStringLiteral("btnLanguage"));
    m_languageButton->setFlat(true);
    m_languageButton->setFocusPolicy(Qt::NoFocus);
    m_languageButton->setCursor(Qt::PointingHandCursor);
    languageLayout->addWidget(m_languageButton);
    connect(m_languageButton, &QPushButton::clicked, this, [this] {
        if (m_languageMenu)
            popupMenu(m_languageMenu, QCursor::pos(), true);
    });
    bottomLayout->addWidget(m_copyDirectly, 0, Qt::AlignVCenter);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_languageBlock);

    m_frame = new RecognitionWindowFrame(this, RecognitionFrameMetrics::textWindow());
    m_frame->preferredResultWidth = [this] {
        const QFontMetrics metrics(m_textEdit->font());
        int widest = 0;
        for (const QString &line : m_textEdit->toPlainText().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
        const int margins = 32 + 2 * m_textEdit->frameWidth() + int(std::lround(2 * m_textEdit->document()->documentMargin()))
                            + m_textEdit->verticalScrollBar()->sizeHint().width();
        return widest + margins;
    };
    m_frame->resultHeightForWidth = [this](int width) {
        QTextDocument scratch;
        scratch.setDefaultFont(m_textEdit->font());
        scratch.setDocumentMargin(m_textEdit->document()->documentMargin());
        scratch.setPlainText(m_textEdit->toPlainText());
        scratch.setTextWidth(std::max(1, width - 32));
        const double ratio = m_frame->pixelRatio();
        return std::max(RecognitionFrameMath::scaled(120, ratio), int(std::ceil(scratch.size().height()))) + 24
               + 2 * m_textEdit->frameWidth() + std::max(16, RecognitionFrameMath::scaled(16, ratio));
    };
    m_frame->restyle = [this](double ratio) {
        for (QMenu *menu : {m_layoutMenu, m_copySettingsMenu, m_ttsMenu}) {
            if (menu)
                applyMenuStyleSheets(menu, ratio);
        }
        applyTextFontSize(ratio);
    };
    m_frame->build(textFrame, {m_copyButton, m_speakButton, m_layoutButton, m_copySettingsButton}, bottomRow);
    setupTTSMenu();
    connect(m_frame->copyImageButton(), &QAbstractButton::clicked, this,
            &OcrConfirmedDialog::copyOriginalImageToClipboard);
    connect(m_frame->originalImageView(), &ZorImageView::sigSelectedTextCopied, this,
            [] { OcrConfirmedDialog::showCopySuccessToast(); });

    setMouseTracking(true);
    for (QWidget *child : findChildren<QWidget *>())
        child->setMouseTracking(true);
    enableSizeAdjustment(true);
    setTopmost(LocalStorage.get(QStringLiteral("Ocr.ConfirmedDialogTopmost"), true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [](bool topmost) {
        LocalStorage.set(QStringLiteral("Ocr.ConfirmedDialogTopmost"), topmost);
        LocalStorage.saveSoon();
    });
    updateLanguageButtonText();
}

int OcrConfirmedDialog::exec()
{
    if (!m_param.directCopy)
        return ZorDialog::exec();
    QPointer<OcrConfirmedDialog> self(this);
    if (m_directResult == DirectResult::Pending) {
        QEventLoop loop;
        connect(this, &OcrConfirmedDialog::sigDirectCopyFinished, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!self)
        return 0;
    return m_directResult == DirectResult::Accepted ? 1 : 0;
}

void OcrConfirmedDialog::accept()
{
    finishText();
    if (m_param.directCopy)
        finishDirectCopy(DirectResult::Accepted);
    else
        ZorDialog::accept();
}

void OcrConfirmedDialog::reject()
{
    finishText();
    if (m_param.directCopy)
        finishDirectCopy(DirectResult::Rejected);
    else
        ZorDialog::reject();
}

void OcrConfirmedDialog::closeEvent(QCloseEvent *event)
{
    for (QFileDialog *dialog : findChildren<QFileDialog *>())
        dialog->reject();
    if (m_speech)
        m_speech->stop();
    finishText();
    ZorDialog::closeEvent(event);
}

void OcrConfirmedDialog::moveEvent(QMoveEvent *event)
{
    ZorDialog::moveEvent(event);
    if (m_frame)
        m_frame->handleMove();
}

void OcrConfirmedDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        handleCopyShortcut();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    ZorDialog::keyPressEvent(event);
}

bool OcrConfirmedDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_speakButton && (watched == m_speakButton || watched == m_ttsMenu)) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Enter || type == QEvent::HoverEnter)
            showTTSMenu();
        else if (type == QEvent::Leave || type == QEvent::HoverLeave)
            scheduleHideTTSMenu();
    }
    if (m_textEdit && (watched == m_textEdit || watched == m_textEdit->viewport())) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            handleCopyShortcut();
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            auto *menuEvent = static_cast<QContextMenuEvent *>(event);
            QMenu *menu = m_textEdit->createStandardContextMenu();
            ZorWidget::PrepareThemedMenu(menu, false);
            menu->exec(menuEvent->globalPos());
            delete menu;
            return true;
        }
    }
    return ZorDialog::eventFilter(watched, event);
}

int OcrConfirmedDialog::baseTextFontSize() const
{
    m_textEdit->ensurePolished();
    const QFont font = m_textEdit->font();
    if (font.pointSizeF() > 0)
        return qRound(font.pointSizeF());
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = QFontInfo(font).pixelSize();
    if (pixels < 1)
        return -1;
    // The point size whose pixels at this ratio come nearest.
    const double ratio = std::max(0.01, m_frame->pixelRatio());
    int best = 1;
    int bestDistance = std::abs(ZorStyleTheme::ptToPx(1, ratio) - pixels);
    for (int points = 2; points <= 256 && bestDistance > 0; ++points) {
        const int distance = std::abs(ZorStyleTheme::ptToPx(points, ratio) - pixels);
        if (distance < bestDistance) {
            best = points;
            bestDistance = distance;
        }
    }
    return best;
}

void OcrConfirmedDialog::applyTextFontSize(double ratio)
{
    if (!m_textEdit || m_baseFontSize <= 0)
        return;
    const int points = std::max(1, m_baseFontSize + 4 * m_fontSizeStep);
    const int pixels = ZorStyleTheme::ptToPx(points, std::max(0.01, ratio));
    m_textEdit->setStyleSheet(QStringLiteral("QTextEdit#ocrTextEdit { font-size: %1px; }").arg(pixels));
    QFont font = m_textEdit->document()->defaultFont();
    font.setPixelSize(pixels);
    m_textEdit->document()->setDefaultFont(font);
}

OcrConfirmedDialog *CreateConfiguredOcrConfirmedDialog(OcrConfirmedDialogParam param, QWidget *parent)
{
    param.removeSpaces = gSet.systemOcrRemoveSpaces;
    auto *dialog = new OcrConfirmedDialog(param, parent);
    if (param.directCopy && featureUsedReporter())
        featureUsedReporter()(3);
    QObject::connect(dialog, &OcrConfirmedDialog::sigRemoveSpacesChanged, [](bool removeSpaces) {
        ConfStorage::instance()->set<bool>(kRemoveSpacesSetting, removeSpaces);
    });
    return dialog;
}
