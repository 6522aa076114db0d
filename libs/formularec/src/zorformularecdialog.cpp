#include "zorformularecdialog.h"

#include "formulacopymenu.h"
#include "formuladisplay.h"
#include "formulalist.h"
#include "formulamenustyle_p.h"
#include "formularecwidgets_p.h"
#include "zorformularecinterface.h"
#include "zorformularender.h"
#include "zorformulatext.h"
#include "zormonitors.h"
#include "zorresourcepicture.h"

#include <zorauthapplication.h>
#include <zorbelicon.h>
#include <zorflatbutton.h>
#include <zorlocalstorage.h>
#include <zornetworkreply.h>
#include <zorpixelratio.h>
#include <zorplaintextbox.h>
#include <zorrotatinglabel.h>
#include <zorstyletheme.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kShowOriginalKey[] = "FormulaRec.ShowOriginalImage";
const char kCopyTypeKey[] = "FormulaRec.CopyType";
const char kTopmostKey[] = "FormulaRec.WindowTopmost";
const char kCloseSourcePinKey[] = "FormulaRec.CloseSourcePinAfterRecognition";

QSize limitedToCursorScreen(QSize size)
{
    if (const QRect available = ZorMonitors::underPointer().available; !available.isEmpty())
        size = size.boundedTo(available.size());
    return size;
}

template<typename Layout>
Layout *zeroLayout(QWidget *widget, int spacing)
{
    auto *layout = new Layout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QFrame *styledFrame(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAttribute(Qt::WA_StyledBackground);
    return frame;
}

} // namespace

void CloseOtherFormulaRecDialogs(ZorFormulaRecDialog *keep)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<ZorFormulaRecDialog *>(widget);
        if (dialog && dialog != keep)
            dialog->close();
    }
}

ZorFormulaRecDialog::ZorFormulaRecDialog(const Params &, QWidget *)
    : ZorDialog(nullptr, {QStringLiteral(":/ZorWidget/ZorFlatButtonQss"), formulaDialogSheetPath()})
{
    m_ratio = getPixelRatio(QCursor::pos());
    refreshStyleSheet(m_ratio);
    buildWidgets();

    const bool showOriginal = LocalStorage.get(QLatin1String(kShowOriginalKey), false).toBool();
    m_cBoxOriginal->setChecked(showOriginal);
    m_srcPane->setVisible(showOriginal);
    setMinimumSize(minimumDialogSize(showOriginal));
    resetContentSplitterSizes();
    connect(m_cBoxOriginal, &QCheckBox::toggled, this, &ZorFormulaRecDialog::onOriginalToggled);

    m_copyMenu = new FormulaCopyMenu(this);
    m_copyMenu->setPixelRatio(m_ratio);
    int copyType = LocalStorage.get(QLatin1String(kCopyTypeKey), 0).toInt();
    if (uint(copyType) > 5)
        copyType = 0;
    m_copyMenu->setCurrentType(FormulaCopyMenu::CopyType(copyType));
    updateCopyButtonIcon(copyType);
    m_btnCopy->installEventFilter(this);
    m_copyMenu->installEventFilter(this);
    connect(m_btnCopy, &QAbstractButton::clicked, this, [this] { copyCurrentFormula(m_copyMenu->currentType()); });
    connect(m_copyMenu, &FormulaCopyMenu::sigCopyRequested, this,
            [this](FormulaCopyMenu::CopyType type) { onCopyRequested(type); });
    connect(m_btnSave, &QAbstractButton::clicked, this, &ZorFormulaRecDialog::saveFormulaFile);
    connect(m_btnOpenDocx, &QAbstractButton::clicked, this, &ZorFormulaRecDialog::openDocx);
    initSettingsMenu();
    connect(m_editor, &QPlainTextEdit::textChanged, this, &ZorFormulaRecDialog::onLatexEdited);
    connect(m_list, &ZorFormulaListWidget::currentIndexChanged, this,
            &ZorFormulaRecDialog::updateFormulaListSelection);
    connect(m_list, &ZorFormulaListWidget::formulaItemClicked, this,
            &ZorFormulaRecDialog::updateFormulaListSelection);
    connect(m_list, &ZorFormulaListWidget::deleteFormulaRequested, this, &ZorFormulaRecDialog::deleteFormula);
    for (ZorFlatButton *button : {m_btnCopy, m_btnSave, m_btnOpenDocx, m_btnSettings})
        button->setPixelRatio(m_ratio);
    connect(m_noFormulaClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_noFormulaSignIn, &QPushButton::clicked, this,
            [this] { ZorAuth::Application::instance()->openLoginDialog(this, QStringLiteral("formula")); });
    connect(m_noFormulaRetry, &QPushButton::clicked, this, [this] {
        if (!m_sourceImage.isNull())
            recognize(m_sourceImage);
    });
    updateErrorPageIconSize();

    m_splitter->setChildrenCollapsible(false);
    m_splitter2->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter2->setSizes({units(200), units(200)});

    auto *recognizer = new FormulaRectApi(this);
    m_recognizer = recognizer;
    connect(recognizer, &ZorFormulaRecInterface::onRecognize, this, &ZorFormulaRecDialog::onRecognizeFinished);
    connect(recognizer, &ZorFormulaRecInterface::onError, this, &ZorFormulaRecDialog::onRecognizeError);

    auto *closeShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+W")), this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);

    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    showTopmostButton(true);
    showMaximizeButton(true);
    setTopmost(LocalStorage.get(QLatin1String(kTopmostKey), true).toBool(), false);
    connect(this, &ZorDialog::sigTopmostChanged, this, [](bool topmost) {
        LocalStorage.set(QLatin1String(kTopmostKey), topmost);
        LocalStorage.saveSoon();
    });

    if (layout())
        layout()->activate();
    const bool s = m_cBoxOriginal->isChecked();
    setMinimumSize(minimumDialogSize(s));
    resize(defaultDialogSize(s));
    resetContentSplitterSizes();
    enableSizeAdjustment(true);
}

ZorFormulaRecDialog::~ZorFormulaRecDialog()
{
    if (m_cBoxOriginal)
        LocalStorage.set(QLatin1String(kShowOriginalKey), m_cBoxOriginal->isChecked());
}

int ZorFormulaRecDialog::units(double n) const
{
    return qRound(n * std::max(m_ratio, 0.01));
}

void ZorFormulaRecDialog::buildWidgets()
{
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("formulaRecBodyWidget"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    m_body->setWindowTitle(tr("Formula Recognition"));
    auto *bodyLayout = zeroLayout<QVBoxLayout>(m_body, 0);

    m_stack = new QWidget(m_body);
    m_stack->setObjectName(QStringLiteral("formulaRecStackWidget"));
    auto *stackLayout = zeroLayout<QHBoxLayout>(m_stack, 0);
    bodyLayout->addWidget(m_stack);

    m_mainPage = new QWidget(m_stack);
    m_mainPage->setObjectName(QStringLiteral("mainWidget"));
    m_mainPage->setAttribute(Qt::WA_StyledBackground);
    auto *mainLayout = zeroLayout<QVBoxLayout>(m_mainPage, units(16));
    stackLayout->addWidget(m_mainPage);

    m_actionRow = new QWidget(m_mainPage);
    m_actionRow->setObjectName(QStringLiteral("formulaActionRowWidget"));
    auto *actionLayout = zeroLayout<QHBoxLayout>(m_actionRow, units(8));
    auto makeButton = [this, actionLayout](const char *name, ushort glyph, const QString &text) {
        auto *button = new ZorFlatButton(QChar(glyph), text, m_actionRow);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);
        actionLayout->addWidget(button);
        return button;
    };
    m_btnCopy = makeButton("btnFormulaCopy", 0xE6BC, tr("Copy"));
    m_btnCopy->setPrimary(true);
    m_btnSave = makeButton("btnFormulaSave", 0xE61D, tr("Save"));
    m_btnOpenDocx = makeButton("btnFormulaOpenDocx", 0xE6BB, tr("Open in Word"));
    m_btnSettings = makeButton("btnFormulaSettings", 0xE695, tr("Settings"));
    actionLayout->addStretch();
    m_cBoxOriginal = new QCheckBox(tr("Show original image"), m_actionRow);
    m_cBoxOriginal->setObjectName(QStringLiteral("cBoxOriginal"));
    actionLayout->addWidget(m_cBoxOriginal);
    mainLayout->addWidget(m_actionRow);

    auto *contentRow = new QWidget(m_mainPage);
    contentRow->setObjectName(QStringLiteral("formulaContentRowWidget"));
    auto *contentLayout = zeroLayout<QHBoxLayout>(contentRow, units(10));
    mainLayout->addWidget(contentRow, 1);

    m_listColumn = new QWidget(contentRow);
    m_listColumn->setObjectName(QStringLiteral("widget_4"));
    m_listColumn->setFixedWidth(units(220));
    auto *columnLayout = zeroLayout<QVBoxLayout>(m_listColumn, units(6));
    m_listFrame = styledFrame(QStringLiteral("formulaListFrame"), m_listColumn);
    auto *listFrameLayout = zeroLayout<QVBoxLayout>(m_listFrame, units(8));
    listFrameLayout->setContentsMargins(units(10), units(10), units(10), units(10));
    m_list = new ZorFormulaListWidget(m_listFrame);
    m_list->setObjectName(QStringLiteral("listFormula"));
    m_list->pixelRatio = m_ratio;
    m_list->setMinimumWidth(0);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(m_list->spacing(), 0, m_list->spacing(), 0);
    header->setSpacing(units(8));
    m_listLabel = new QLabel(tr("Formula List"), m_listFrame);
    m_listLabel->setObjectName(QStringLiteral("label_4"));
    m_badge = new FormulaCountBadgeLabel(QStringLiteral("0"), m_listFrame);
    m_badge->setObjectName(QStringLiteral("formulaCountBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    updateFormulaCountBadgeShape();
    header->addWidget(m_listLabel);
    header->addStretch();
    header->addWidget(m_badge);
    listFrameLayout->addLayout(header);
    listFrameLayout->addWidget(m_list, 1);
    columnLayout->addWidget(m_listFrame, 1);
    contentLayout->addWidget(m_listColumn);

    m_splitter = new QSplitter(Qt::Horizontal, contentRow);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->setHandleWidth(units(17));
    contentLayout->addWidget(m_splitter, 1);

    m_midWidget = new QWidget(m_splitter);
    m_midWidget->setObjectName(QStringLiteral("midWidget"));
    auto *midLayout = zeroLayout<QVBoxLayout>(m_midWidget, 0);
    m_splitter2 = new QSplitter(Qt::Vertical, m_midWidget);
    m_splitter2->setObjectName(QStringLiteral("splitter_2"));
    m_splitter2->setHandleWidth(units(17));
    midLayout->addWidget(m_splitter2);

    m_latexFrame = styledFrame(QStringLiteral("latexFrame"), m_splitter2);
    m_latexFrame->setMinimumHeight(units(200));
    auto *latexLayout = zeroLayout<QVBoxLayout>(m_latexFrame, units(6));
    auto *tip = new FlexibleLabel(tr("Tip: Select a formula to edit. \"All Formulas\" is read-only."), m_latexFrame);
    tip->setObjectName(QStringLiteral("QLLedit"));
    tip->hide();
    latexLayout->addWidget(tip);
    m_editorFrame = styledFrame(QStringLiteral("latexEditorFrame"), m_latexFrame);
    auto *editorLayout = zeroLayout<QVBoxLayout>(m_editorFrame, 0);
    editorLayout->setContentsMargins(units(16), units(16), units(16), units(8));
    m_editor = new ZorPlainTextLinesBox(m_editorFrame);
    m_editor->setObjectName(QStringLiteral("edtLatexText"));
    m_editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_editor->setMinimumSize(units(200), 0);
    editorLayout->addWidget(m_editor, 1);
    latexLayout->addWidget(m_editorFrame, 1);
    m_latexErrorLabel = new QLabel(m_latexFrame); // its text says what failed, when something does
    m_latexErrorLabel->setObjectName(QStringLiteral("latexErrorLabel"));
    m_latexErrorLabel->setAlignment(Qt::AlignCenter);
    m_latexErrorLabel->setFixedHeight(0);
    m_latexErrorLabel->hide();
    latexLayout->addWidget(m_latexErrorLabel);
    m_splitter2->addWidget(m_latexFrame);

    QFrame *imageFrame = styledFrame(QStringLiteral("formulaImageFrame"), m_splitter2);
    auto *imageLayout = zeroLayout<QVBoxLayout>(imageFrame, 0);
    imageLayout->setContentsMargins(units(4), units(4), units(4), units(4));
    auto *imageLabel = new QLabel(tr("Formula Image:"), imageFrame);
    imageLabel->setObjectName(QStringLiteral("label_2"));
    imageLabel->hide();
    imageLayout->addWidget(imageLabel);
    m_display = new ZorFormulaDisplayWidget(imageFrame);
    m_display->setObjectName(QStringLiteral("graphicsView"));
    m_display->setMinimumHeight(units(200));
    imageLayout->addWidget(m_display, 1);
    m_splitter2->addWidget(imageFrame);
    m_splitter->addWidget(m_midWidget);

    m_srcPane = new QWidget(m_splitter);
    m_srcPane->setObjectName(QStringLiteral("widSrcImg"));
    auto *srcLayout = zeroLayout<QVBoxLayout>(m_srcPane, 0);
    auto *srcLabel = new QLabel(tr("Original image:"), m_srcPane);
    srcLabel->setObjectName(QStringLiteral("label"));
    srcLabel->hide();
    srcLayout->addWidget(srcLabel);
    QFrame *sourceFrame = styledFrame(QStringLiteral("sourceImageFrame"), m_srcPane);
    auto *sourceLayout = zeroLayout<QVBoxLayout>(sourceFrame, 0);
    sourceLayout->setContentsMargins(units(4), units(4), units(4), units(4));
    m_viewOriginal = new SrcImageView(sourceFrame);
    m_viewOriginal->setObjectName(QStringLiteral("viewOriginal"));
    m_viewOriginal->setMinimumSize(0, 0);
    m_viewOriginal->setMinimumWidth(units(200));
    m_viewOriginal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_viewOriginal->setDotBackgroundEnabled(true);
    m_viewOriginal->setPixelRatio(m_ratio);
    m_viewOriginal->setViewBorderMargin(std::max(qRound(m_ratio), 1));
    sourceLayout->addWidget(m_viewOriginal, 1);
    srcLayout->addWidget(sourceFrame, 1);
    m_splitter->addWidget(m_srcPane);

    m_loadingPage = buildLoadingPage(m_stack);
    stackLayout->addWidget(m_loadingPage);
    m_noFormulaPage = buildNoFormulaPage(m_stack);
    stackLayout->addWidget(m_noFormulaPage);

    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    setTitleIconChar(QChar(0xE6AC));
    setWindowTitle(tr("Formula Recognition"));
    setMainWidget(m_body);
}

QWidget *ZorFormulaRecDialog::buildLoadingPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("loadingWidget"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    page->hide();
    auto *layout = zeroLayout<QVBoxLayout>(page, units(16));
    auto *outer = new QWidget(page);
    outer->setObjectName(QStringLiteral("loadingStatusOuterWidget"));
    auto *outerLayout = zeroLayout<QHBoxLayout>(outer, 0);
    auto *block = new QWidget(outer);
    block->setObjectName(QStringLiteral("loadingStatusBlock"));
    auto *blockLayout = zeroLayout<QHBoxLayout>(block, units(8));
    m_loadingIcon = new RotatingLabel(block);
    m_loadingIcon->setObjectName(QStringLiteral("loadingIconLabel"));
    m_loadingIcon->setAlignment(Qt::AlignCenter);
    loadTransBall();
    auto *text = new QLabel(tr("Recognizing formula, please wait..."), block);
    text->setObjectName(QStringLiteral("loadingTextLabel"));
    blockLayout->addWidget(m_loadingIcon, 0, Qt::AlignVCenter);
    blockLayout->addWidget(text, 0, Qt::AlignVCenter);
    outerLayout->addStretch();
    outerLayout->addWidget(block, 0, Qt::AlignCenter);
    outerLayout->addStretch();
    layout->addWidget(outer);
    QFrame *frame = styledFrame(QStringLiteral("loadingImageFrame"), page);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *frameLayout = zeroLayout<QVBoxLayout>(frame, 0);
    frameLayout->setContentsMargins(units(4), units(4), units(4), units(4));
    m_loadingView = new FixedHintZorImageView(m_ratio, frame);
    m_loadingView->setObjectName(QStringLiteral("loadingImageView"));
    m_loadingView->setMinimumSize(0, 0);
    m_loadingView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_loadingView->setDotBackgroundEnabled(true);
    m_loadingView->setDragMode(QGraphicsView::ScrollHandDrag);
    m_loadingView->setPixelRatio(m_ratio);
    m_loadingView->setViewBorderMargin(std::max(qRound(m_ratio), 1));
    frameLayout->addWidget(m_loadingView);
    layout->addWidget(frame, 1);

    m_rotation = new QVariantAnimation(this);
    m_rotation->setDuration(3000);
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setEasingCurve(QEasingCurve::Linear);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_loadingIcon->angle = value.toDouble();
        m_loadingIcon->update();
    });
    return page;
}

void ZorFormulaRecDialog::loadTransBall()
{
    const int side = units(24);
    m_loadingIcon->setFixedSize(side, side);
    m_loadingIcon->picture = ZorResourcePicture::pixmapForScreen(QStringLiteral(":/ZorFormulaRec/transBall"),
                                                                 QSize(side, side), devicePixelRatioF());
}

QWidget *ZorFormulaRecDialog::buildNoFormulaPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("noFormulaWidget"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->hide();
    auto *layout = zeroLayout<QVBoxLayout>(page, units(20));
    layout->addStretch();
    m_noFormulaIcon = new QLabel(page);
    m_noFormulaIcon->setObjectName(QStringLiteral("noFormulaIconLabel"));
    m_noFormulaIcon->setAlignment(Qt::AlignCenter);
    m_noFormulaIcon->setMinimumSize(units(64), units(64));
    m_noFormulaIcon->setMaximumSize(units(256), units(256));
    layout->addWidget(m_noFormulaIcon, 0, Qt::AlignHCenter);
    m_noFormulaText = new QLabel(tr("No formula was recognized"), page);
    m_noFormulaText->setObjectName(QStringLiteral("noFormulaTextLabel"));
    m_noFormulaText->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_noFormulaText);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_noFormulaSignIn = new QPushButton(tr("Sign in"), page);
    m_noFormulaSignIn->setObjectName(QStringLiteral("noFormulaSignInButton"));
    m_noFormulaSignIn->hide();
    row->addWidget(m_noFormulaSignIn);
    m_noFormulaRetry = new QPushButton(tr("Retry"), page);
    m_noFormulaRetry->setObjectName(QStringLiteral("noFormulaRetryButton"));
    m_noFormulaRetry->hide();
    row->addWidget(m_noFormulaRetry);
    m_noFormulaClose = new QPushButton(tr("Close"), page);
    m_noFormulaClose->setObjectName(QStringLiteral("noFormulaCloseButton"));
    row->addWidget(m_noFormulaClose);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

void ZorFormulaRecDialog::updateErrorPageIconSize()
{
    const int size = std::max(64, std::min(qRound(128 * m_ratio), 256));
    m_noFormulaIcon->setPixmap(ZorbelIcon::Icon(QChar(0xE70D), QColor(QStringLiteral("#FF5555")), size)
                                   .pixmap(size, size));
    const int fontSize = std::max(12, std::min(qRound(14 * m_ratio), 24));
    m_noFormulaText->setStyleSheet(
        QStringLiteral("font-size: %1px; color: %2;")
            .arg(fontSize)
            .arg(ZorStyleTheme::instance()->color(QStringLiteral("foreground/muted")).name()));
}

void ZorFormulaRecDialog::updateFormulaCountBadgeShape()
{
    if (!m_badge)
        return;
    m_badge->setFixedSize(units(20), units(20));
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    m_badge->setFillColor(theme->color(QStringLiteral("accent/accent-fill")));
    m_badge->setTextColor(theme->color(theme->ColorMainFg));
    m_badge->update();
    m_badge->updateGeometry();
}

QSize ZorFormulaRecDialog::defaultDialogSize(bool showOriginal) const
{
    return limitedToCursorScreen(QSize(units(showOriginal ? 1310 : 1080), units(690)));
}

QSize ZorFormulaRecDialog::minimumDialogSize(bool showOriginal) const
{
    const bool listVisible = m_listColumn && !m_listColumn->isHidden();
    const int base = (listVisible ? 562 : 332) + (showOriginal ? 217 : 0);
    return limitedToCursorScreen(QSize(units(base), units(480)));
}

void ZorFormulaRecDialog::setListColumnVisible(bool visible)
{
    m_listColumn->setVisible(visible);
    m_list->setVisible(visible);
    m_listLabel->setVisible(visible);
    m_badge->setVisible(visible);
}

void ZorFormulaRecDialog::updateContentSplitterMinimums()
{
    if (!m_splitter)
        return;
    m_listColumn->setFixedWidth(m_listColumn->isHidden() ? 0 : units(220));
    m_midWidget->setMinimumWidth(units(300));
    m_midWidget->setMaximumWidth(16777215);
    const int source = m_cBoxOriginal->isChecked() ? units(200) : 0;
    m_srcPane->setMinimumWidth(source);
    m_srcPane->setMaximumWidth(16777215);
    m_list->setMinimumWidth(0);
    m_viewOriginal->setMinimumWidth(source);
}

void ZorFormulaRecDialog::resetContentSplitterSizes()
{
    if (!m_splitter)
        return;
    updateContentSplitterMinimums();
    const bool s = m_cBoxOriginal->isChecked();
    if (!m_mainPage->isHidden())
        setMinimumSize(minimumDialogSize(s));
    const int source = s ? units(200) : 0;
    const bool listVisible = !m_listColumn->isHidden();
    const int list = listVisible ? units(220) : 0;
    const int gap = listVisible ? units(10) : 0;
    const int margin = units(10);
    const int available = defaultDialogSize(s).width() - (gap + list + 2 * margin);
    const int room = std::max(0, std::max(m_splitter->width(), available));
    const int mid = std::max(room - source, units(300));
    const QSignalBlocker blocker(m_splitter);
    m_splitter->setSizes({mid, source});
}

void ZorFormulaRecDialog::applyOriginalImageVisibility(bool visible, bool allowGrow)
{
    m_srcPane->setVisible(visible);
    if (visible && allowGrow && width() < defaultDialogSize(true).width()) {
        const QSize wanted = defaultDialogSize(true);
        resize(wanted.width(), std::max(wanted.height(), height()));
    }
    setMinimumSize(minimumDialogSize(visible));
    resetContentSplitterSizes();
}

void ZorFormulaRecDialog::onOriginalToggled(bool checked)
{
    LocalStorage.set(QLatin1String(kShowOriginalKey), checked);
    applyOriginalImageVisibility(checked, true);
    if (checked && !m_sourceImage.isNull())
        m_viewOriginal->fitInView(false);
}

void ZorFormulaRecDialog::fitImageToView()
{
    if (!m_sourceImage.isNull())
        m_viewOriginal->fitInView(false);
}

void ZorFormulaRecDialog::deleteAllFormulas()
{
    m_display->clearFormulas();
    m_list->NewFormulaList({});
    m_list->clear();
    qDeleteAll(m_formulas);
    m_formulas.clear();
}

void ZorFormulaRecDialog::recognize(const QImage &image)
{
    if (m_closeOtherWindowsOnNewRecognition)
        CloseOtherFormulaRecDialogs(this);
    {
        const QSignalBlocker blocker(m_editor);
        m_editor->clear();
        m_editorGivenText.clear();
        m_editorShownText.clear();
    }
    deleteAllFormulas();
    hideNoFormulaPage();
    m_sourceImage = image;
    m_viewOriginal->setImage(image);
    setLoadingIndicator(true);
    m_recognizer->recognize(m_sourceImage);
}

void ZorFormulaRecDialog::setLoadingIndicator(bool on)
{
    if (on) {
        m_mainPage->hide();
        m_noFormulaPage->hide();
        if (m_loadingView) {
            m_loadingView->setImage(m_sourceImage);
            QTimer::singleShot(0, this, [this] { m_loadingView->fitInView(false); });
        }
        m_loadingPage->show();
        if (m_rotation->state() != QAbstractAnimation::Running)
            m_rotation->start();
        setFixedSize(units(1080), units(690));
        return;
    }
    m_loadingPage->hide();
    if (m_rotation->state() == QAbstractAnimation::Running)
        m_rotation->stop();
    const bool s = m_cBoxOriginal && m_cBoxOriginal->isChecked();
    setMinimumSize(minimumDialogSize(s));
    setMaximumSize(16777215, 16777215);
    if (size() == QSize(units(1080), units(690)))
        resize(defaultDialogSize(s));
    m_mainPage->show();
}

void ZorFormulaRecDialog::showNoFormulaPage(const QString &message)
{
    m_noFormulaText->setText(message.isEmpty() ? tr("No formula was recognized") : message);
    setSignInOffered(false);
    updateActionButtons();
    m_mainPage->hide();
    m_loadingPage->hide();
    setFixedSize(units(1080), units(690));
    m_noFormulaPage->show();
}

void ZorFormulaRecDialog::hideNoFormulaPage()
{
    m_noFormulaPage->hide();
    m_loadingPage->hide();
    m_mainPage->show();
}

void ZorFormulaRecDialog::onRecognizeFinished(const QStringList &latexList)
{
    setLoadingIndicator(false);
    deleteAllFormulas();
    QString refused;
    QStringList untypeset;
    for (const QString &latex : latexList) {
        const QString tooLong = FormulaLengthError(latex);
        if (!tooLong.isEmpty()) {
            refused = tooLong;
            continue;
        }
        auto *render = new ZorFormulaRender(this, QString());
        render->renderScale = m_ratio;
        // An empty text is accepted by a new renderer but draws nothing.
        if (render->setLatexFormula(latex) && !render->latexFormula().isEmpty()) {
            connect(render, &ZorFormulaRender::sigLatexFormulaChanged, this,
                    &ZorFormulaRecDialog::onFormulaRenderChanged);
            m_formulas.append(render);
        } else {
            delete render;
            if (!latex.trimmed().isEmpty())
                untypeset << latex.trimmed();
        }
    }
    // No answer goes missing without a word: each one that cannot be typeset is named.
    m_untypeset = untypeset;
    if (!untypeset.isEmpty()) {
        refused = (refused.isEmpty() ? QString() : refused + QLatin1Char('\n'))
            + (untypeset.size() == 1 ? tr("1 formula could not be typeset:")
                                     : tr("%1 formulas could not be typeset:").arg(untypeset.size()))
            + QLatin1Char('\n')
            + FormulaNamesShown(untypeset);
    }
    if (!refused.isEmpty())
        showMessage(Warning, refused);
    if (m_formulas.isEmpty()) {
        showNoFormulaPage();
        return;
    }
    hideNoFormulaPage();
    updateActionButtons();
    m_display->NewDisplayWidget(m_formulas);
    m_list->NewFormulaList(m_formulas);
    refreshLatexEditorText();
    m_badge->setText(QString::number(m_formulas.size()));
    setListColumnVisible(m_formulas.size() > 1);
    resetContentSplitterSizes();
    if (m_cBoxOriginal->isChecked() && !m_srcPane->isHidden() && !m_sourceImage.isNull())
        m_viewOriginal->fitInView(false);
    if (LocalStorage.get(QLatin1String(kCloseSourcePinKey), false).toBool())
        emit sigCloseSourcePinRequested();
}

void ZorFormulaRecDialog::onRecognizeError(const QString &message)
{
    setLoadingIndicator(false);
    deleteAllFormulas();
    if (ZorNetworkReply::isSignInFailure(message)) {
        // Nothing was sent: once signed in, the same picture may go.
        showNoFormulaPage(tr("Formulas are read by Zorbel's online service, which needs you to be signed in to a Zorbel "
                             "account. Sign in, then select Retry. Text recognition works on this computer without "
                             "it."));
        setSignInOffered(true);
        return;
    }
    showNoFormulaPage(message);
    showMessage(Error, message);
}

void ZorFormulaRecDialog::setSignInOffered(bool offered)
{
    m_noFormulaSignIn->setVisible(offered);
    m_noFormulaRetry->setVisible(offered);
    m_noFormulaClose->setVisible(!offered);
}

void ZorFormulaRecDialog::updateActionButtons()
{
    for (ZorFlatButton *button : {m_btnCopy, m_btnSave, m_btnOpenDocx}) {
        if (button)
            button->setEnabled(!m_formulas.isEmpty());
    }
}

void ZorFormulaRecDialog::onFormulaRenderChanged()
{
    auto *render = qobject_cast<ZorFormulaRender *>(sender());
    if (!render)
        return;
    m_display->updateFormulaItem(render);
    m_list->updateFormulaItem(render);
}

void ZorFormulaRecDialog::updateFormulaListSelection(int index)
{
    for (int r = 0; r < m_list->count(); ++r) {
        const bool selected = r == index + 1;
        if (selected)
            m_list->setCurrentRow(r);
        if (FormulaListItem *widget = m_list->rowWidget(r))
            widget->setSelected(selected);
    }
    if (index == -1) {
        m_display->showAllFormulas();
    } else {
        m_display->showFormulaAtIndex(index);
        if (index < -1 || index >= m_formulas.size())
            return;
    }
    m_editor->setReadOnly(index == -1);
    refreshLatexEditorText();
}

void ZorFormulaRecDialog::deleteFormula(int index)
{
    if (index < 0 || index >= m_formulas.size() || !m_formulas.at(index))
        return;
    ZorFormulaRender *render = m_formulas.takeAt(index);
    m_display->deleteFormulaItemAtIndex(index);
    m_list->removeFormulaAtIndex(index);
    render->deleteLater();
    updateFormulaListSelection(index - 1);
    if (FormulaListItem *all = m_list->rowWidget(0))
        all->setText(tr("All Formula"));
    m_badge->setText(QString::number(m_formulas.size()));
    setListColumnVisible(m_formulas.size() > 1);
    resetContentSplitterSizes();
    updateActionButtons();
}

void ZorFormulaRecDialog::resizeEvent(QResizeEvent *event)
{
    ZorDialog::resizeEvent(event);
    if (m_mainPage && m_mainPage->isVisible())
        updateContentSplitterMinimums();
    if (m_loadingView && m_loadingPage->isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (m_loadingPage->isVisible())
                m_loadingView->fitInView(false);
        });
    }
}
