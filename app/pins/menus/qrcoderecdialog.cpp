#include "qrcoderecdialog.h"

#include "zorpixelratio.h"
#include "zorstartedprogram.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

QRCodeRecDialog::LinkOpener &linkOpener()
{
    static QRCodeRecDialog::LinkOpener opener;
    return opener;
}

} // namespace

ZorQRCodeListWidget::ZorQRCodeListWidget(QWidget *parent)
    : QListWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSpacing(0);
    setStyleSheet(QStringLiteral("QListWidget::item { text-align: center; padding: 8px; }"));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int clicked = row(item);
        emit qrCodeItemClicked(clicked - 1);
        if (clicked >= 0 && clicked <= m_codes.size())
            setCurrentRow(clicked);
    });
}

void ZorQRCodeListWidget::setQRCodeList(const QStringList &codes)
{
    m_codes = codes;
    refreshList();
}

void ZorQRCodeListWidget::setSelectedIndex(int index)
{
    if (index == -1)
        setCurrentRow(0);
    else if (index >= 0 && index < m_codes.size())
        setCurrentRow(index + 1);
}

void ZorQRCodeListWidget::removeQRCodeAtIndex(int index)
{
    if (index < 0 || index >= m_codes.size())
        return;
    m_codes.removeAt(index);
    refreshList();
}

void ZorQRCodeListWidget::refreshList()
{
    clear();
    auto add = [this](const QString &text) {
        auto *item = new QListWidgetItem(text, this);
        item->setTextAlignment(Qt::AlignCenter);
    };
    add(tr("All QR Codes (%1)").arg(m_codes.size()));
    for (const QString &code : m_codes)
        add(code);
    if (!m_codes.isEmpty())
        setCurrentRow(1);
}

QRCodeRecDialog::QRCodeRecDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QRCodeRecDialog"));
    setWindowTitle(tr("QR Code Recognition"));
    resize(540, 320);
    m_pixelRatio = getPixelRatio(QCursor::pos());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    AppleStyleParams style;
    style.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, style);
    m_buttonSpacing = 10 * m_pixelRatio;
    initUI();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowModality(Qt::WindowModal);
    applyRatioSizes();
}

void QRCodeRecDialog::setLinkOpenerForTests(LinkOpener opener)
{
    linkOpener() = std::move(opener);
}

void QRCodeRecDialog::initUI()
{
    auto *dialogLayout = new QVBoxLayout(this);
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    auto *mainWidget = new QWidget(this);
    mainWidget->setObjectName(QStringLiteral("mainWidget"));
    dialogLayout->addWidget(mainWidget);
    auto *mainLayout = new QVBoxLayout(mainWidget);
    mainLayout->setContentsMargins(10, 10, 10, 10);
    m_splitter = new QSplitter(Qt::Horizontal, mainWidget);
    m_splitter->setObjectName(QStringLiteral("mainSplitter"));
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mainLayout->addWidget(m_splitter);

    m_leftWidget = new QWidget(m_splitter);
    m_leftWidget->setObjectName(QStringLiteral("leftWidget"));
    auto *leftLayout = new QVBoxLayout(m_leftWidget);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(tr("QR Code List:"), m_leftWidget));
    m_list = new ZorQRCodeListWidget(m_leftWidget);
    m_list->setObjectName(QStringLiteral("listQRCode"));
    leftLayout->addWidget(m_list);

    auto *middleWidget = new QWidget(m_splitter);
    middleWidget->setObjectName(QStringLiteral("middleWidget"));
    auto *middleLayout = new QVBoxLayout(middleWidget);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addWidget(new QLabel(tr("Content:"), middleWidget));
    m_content = new QPlainTextEdit(middleWidget);
    m_content->setObjectName(QStringLiteral("edtContent"));
    m_content->setReadOnly(true);
    middleLayout->addWidget(m_content);
    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->setSpacing(0);
    m_copy = new QPushButton(tr("Copy"), middleWidget);
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    m_openLink = new QPushButton(tr("Open Link"), middleWidget);
    m_openLink->setObjectName(QStringLiteral("btnOpenLink"));
    for (QPushButton *button : {m_copy, m_openLink}) {
        button->setProperty("MainButton", QStringLiteral("1"));
        m_buttonLayout->addWidget(button, 0, Qt::AlignHCenter);
    }
    middleLayout->addLayout(m_buttonLayout);

    connect(m_list, &ZorQRCodeListWidget::qrCodeItemClicked, this, &QRCodeRecDialog::onQRCodeItemSelected);
    connect(m_copy, &QPushButton::clicked, this, &QRCodeRecDialog::onCopyClicked);
    connect(m_openLink, &QPushButton::clicked, this, &QRCodeRecDialog::onOpenLinkClicked);
    m_openLink->hide();
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
}

void QRCodeRecDialog::applyRatioSizes()
{
    const double r = m_pixelRatio;
    m_list->setMinimumWidth(int(200 * r));
    m_content->setMinimumSize(int(200 * r), int(200 * r));
    if (m_leftWidget->isVisibleTo(this))
        m_splitter->setSizes({int(200 * r), int(300 * r)});
}

void QRCodeRecDialog::recognize(const QImage &image)
{
    m_image = image;
    m_result = DecodeQRCode(m_image.copy());
    m_list->setPixelRatio(m_pixelRatio);
    m_list->setQRCodeList(m_result.textList);
    const double r = m_pixelRatio;
    if (m_result.size() == 1) {
        m_leftWidget->hide();
        m_splitter->setSizes({0, 1});
        resize(int(420 * r), int(320 * r));
    } else {
        m_leftWidget->show();
        resize(int(540 * r), int(320 * r));
    }
    if (!m_result.isEmpty())
        onQRCodeItemSelected(0);
}

bool QRCodeRecDialog::isValidUrl(const QString &text)
{
    if (text.isEmpty())
        return false;
    static const QRegularExpression link(QStringLiteral("^(https?|ftp)://[^\\s/$.?#].[^\\s]*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (link.match(text).hasMatch())
        return true;
    return text.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

void QRCodeRecDialog::onQRCodeItemSelected(int index)
{
    m_selectedIndex = index;
    const QStringList &codes = m_result.textList;
    if (index == -1) {
        QStringList entries;
        for (int i = 0; i < codes.size(); ++i)
            entries << QStringLiteral("[%1] %2").arg(i + 1).arg(codes[i]);
        m_content->setPlainText(entries.join(QStringLiteral("\n\n")));
        m_copy->setEnabled(true);
        m_openLink->hide();
        m_buttonLayout->setSpacing(0);
        return;
    }
    if (index >= 0 && index < codes.size()) {
        m_content->setPlainText(codes[index]);
        updateButtonStates();
        return;
    }
    m_content->clear();
    m_copy->setEnabled(false);
    m_openLink->hide();
}

void QRCodeRecDialog::updateButtonStates()
{
    const QString text = m_content->toPlainText();
    m_copy->setEnabled(!text.isEmpty());
    const bool link = isValidUrl(text);
    m_openLink->setVisible(link);
    m_buttonLayout->setSpacing(link ? int(m_buttonSpacing) : 0);
}

void QRCodeRecDialog::onCopyClicked()
{
    const QString text = m_content->toPlainText();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Success;
    params.message = QCoreApplication::translate("QDialog", "Copied to clipboard");
    params.duration = 1500;
    ZorToastsMessage::showMessage(params, this);
}

void QRCodeRecDialog::onOpenLinkClicked()
{
    QString text = m_content->toPlainText();
    if (text.isEmpty() || !isValidUrl(text))
        return;
    static const QRegularExpression scheme(QStringLiteral("^(https?|ftp)://"), QRegularExpression::CaseInsensitiveOption);
    if (!scheme.match(text).hasMatch())
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    if (linkOpener())
        linkOpener()(url);
    else
        ZorStartedProgram::openUrl(url);
}

QString QRCodeRecDialog::contentText() const
{
    return m_content->toPlainText();
}

bool QRCodeRecDialog::isOpenLinkShown() const
{
    return !m_openLink->isHidden();
}

bool QRCodeRecDialog::isCopyEnabled() const
{
    return m_copy->isEnabled();
}

int QRCodeRecDialog::buttonSpacing() const
{
    return m_buttonLayout->spacing();
}

void QRCodeRecDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &QRCodeRecDialog::onScreenChanged, Qt::UniqueConnection);
    updatePixelRatio();
}

void QRCodeRecDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    if (std::fabs(getPixelRatio(static_cast<QWidget *>(this)) - m_pixelRatio) > 0.01)
        updatePixelRatio();
}

void QRCodeRecDialog::onScreenChanged()
{
    updatePixelRatio();
}

void QRCodeRecDialog::updatePixelRatio()
{
    const double ratio = getPixelRatio(static_cast<QWidget *>(this));
    if (std::fabs(ratio - m_pixelRatio) < 0.01)
        return;
    m_pixelRatio = ratio;
    m_buttonSpacing = 10 * ratio;
    applyRatioSizes();
}
