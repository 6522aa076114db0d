#include "qrcodepopupwidget.h"

#include <clipboardoutput.h>
#include <zoriconbutton.h>
#include <zorshellutils.h>
#include <zorstyletheme.h>

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

QRCodePopupWidget::QRCodePopupWidget(const QString &text, double pixelRatio, CodeType type, QWidget *parent)
    : QFrame(parent), m_text(text), m_pixelRatio(pixelRatio), m_type(type), m_shadowMargin(qRound(8 * pixelRatio))
{
    setObjectName(QStringLiteral("qrCodePopup"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_StyledBackground, false);
    setMouseTracking(true);
    const int M = m_shadowMargin;
    setFixedWidth(scaled(360) + 2 * M);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(M, M, M, M);
    outer->setSpacing(0);
    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("qrPopupContainer"));
    m_container->setAttribute(Qt::WA_StyledBackground);
    m_container->setFixedWidth(scaled(360));
    outer->addWidget(m_container);

    auto *card = new QVBoxLayout(m_container);
    card->setContentsMargins(scaled(16), scaled(16), scaled(16), scaled(16));
    card->setSpacing(scaled(16));

    auto *title = new QWidget(m_container);
    title->setObjectName(QStringLiteral("qrTitleWidget"));
    title->setFixedHeight(scaled(22));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(0);
    auto *titleLabel = new QLabel(CodeTypeName(type), title);
    titleLabel->setObjectName(QStringLiteral("qrTitleLabel"));
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    auto *close = new ZorIconButton(title);
    close->setObjectName(QStringLiteral("qrCloseButton"));
    close->setIconChar(QChar(0xE62E));
    close->setToolTip(tr("Close"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QAbstractButton::clicked, this, &QRCodePopupWidget::sigClose);
    m_closeButton = close;
    titleLayout->addWidget(close);
    card->addWidget(title);

    m_textFrame = new QFrame(m_container);
    m_textFrame->setObjectName(QStringLiteral("qrTextFrame"));
    m_textFrame->setAttribute(Qt::WA_StyledBackground);
    auto *frameLayout = new QVBoxLayout(m_textFrame);
    frameLayout->setContentsMargins(scaled(12), scaled(12), scaled(12), scaled(12));
    frameLayout->setSpacing(scaled(8));
    m_textEdit = new QPlainTextEdit(m_textFrame);
    m_textEdit->setObjectName(QStringLiteral("qrTextEdit"));
    m_textEdit->setReadOnly(true);
    m_textEdit->setPlainText(text);
    m_textEdit->setWordWrapMode(QTextOption::WrapAnywhere);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textEdit->viewport()->setCursor(Qt::IBeamCursor);
    m_textEdit->installEventFilter(this);
    m_textEdit->viewport()->installEventFilter(this);
    frameLayout->addWidget(m_textEdit);
    card->addWidget(m_textFrame);

    auto *buttons = new QWidget(m_container);
    buttons->setObjectName(QStringLiteral("qrButtonWidget"));
    buttons->setFixedHeight(scaled(36));
    auto *buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(scaled(8));
    m_copyButton = createActionButton(QStringLiteral("qrCopy"), 0xE607, tr("Copy text"));
    m_copyButton->setCheckable(true);
    m_copyButton->setChecked(true);
    m_linkButton = createActionButton(QStringLiteral("qrLink"), 0xE6A2, tr("Open link"));
    m_linkButton->setFocusPolicy(Qt::NoFocus);
    buttonLayout->addWidget(m_copyButton);
    buttonLayout->addWidget(m_linkButton);
    card->addWidget(buttons);
    connect(m_copyButton, &QPushButton::clicked, this, [this] {
        m_copyButton->setChecked(true);
        onCopy();
    });
    connect(m_linkButton, &QPushButton::clicked, this, &QRCodePopupWidget::onLink);
    m_linkButton->setVisible(isLink(text));

    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/qss/QRCodeWidget")};
    params.pixelRatio = pixelRatio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    adjustTextEditHeight();
}

QPushButton *QRCodePopupWidget::createActionButton(const QString &name, ushort glyph, const QString &text)
{
    auto *button = new QPushButton(m_container);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setFixedHeight(scaled(36));
    button->setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(scaled(20), 0, scaled(20), 0);
    layout->setSpacing(scaled(4));
    layout->setAlignment(Qt::AlignCenter);
    auto *icon = new ZorIconButton(button);
    icon->setObjectName(name + QStringLiteral("ButtonIcon"));
    icon->setFixedSize(scaled(16), scaled(16));
    icon->setIconSize(scaled(16));
    icon->setPadding(0);
    icon->setIconChar(QChar(glyph));
    icon->setIconColor(glyph == 0xE607 ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *label = new QLabel(text, button);
    label->setObjectName(name + QStringLiteral("ButtonText"));
    label->setFixedHeight(scaled(20));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    layout->addWidget(label);
    return button;
}

bool QRCodePopupWidget::isLink(const QString &text)
{
    static const QRegularExpression link(QStringLiteral("^https?://\\S+$"));
    return link.match(text).hasMatch();
}

void QRCodePopupWidget::adjustTextEditHeight()
{
    QTextDocument document;
    document.setDefaultFont(m_textEdit->font());
    document.setTextWidth(scaled(304));
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(m_text);
    const int h = int(std::ceil(document.size().height())) + 2;
    const int maximum = scaled(150);
    m_textEdit->setFixedHeight(qMax(scaled(24), qMin(maximum, h)));
    m_textEdit->setVerticalScrollBarPolicy(maximum >= h ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void QRCodePopupWidget::updateTextInteractionState()
{
    m_textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textEdit->viewport()->setCursor(Qt::IBeamCursor);
}

QSize QRCodePopupWidget::contentSize() const
{
    return m_container ? m_container->size() : QSize(-1, -1);
}

void QRCodePopupWidget::refreshLayout()
{
    adjustTextEditHeight();
    const QMargins frameMargins = m_textFrame->layout()->contentsMargins();
    m_textFrame->setFixedHeight(frameMargins.top() + frameMargins.bottom() + m_textEdit->height());
    layout()->activate();
    m_container->layout()->activate();
    m_container->updateGeometry();
    m_container->adjustSize();
    const QSize hint = m_container->sizeHint();
    int height = 0;
    if (hint.width() > 0 && hint.height() > 0)
        height = hint.height();
    else if (m_container->minimumSizeHint().height() > 0)
        height = m_container->minimumSizeHint().height();
    if (height <= 0)
        return;
    m_container->setFixedHeight(height);
    setFixedHeight(height + 2 * m_shadowMargin);
}

void QRCodePopupWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawRoundedRectShadow(&painter, m_shadowCache, m_container->geometry(), scaled(12), scaled(16),
                          QColor(128, 128, 128, 160), 0);
}

bool QRCodePopupWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textEdit->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_textEdit->setTextCursor(m_textEdit->cursorForPosition(mouse->pos()));
    } else if (watched == m_textEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) && m_textEdit->textCursor().hasSelection()) {
            onCopy();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void QRCodePopupWidget::onCopy()
{
    QString text = m_text;
    const QTextCursor cursor = m_textEdit->textCursor();
    if (cursor.hasSelection()) {
        text = cursor.selectedText();
        text.replace(QChar(0x2029), QLatin1Char('\n'));
        text.replace(QChar(0x2028), QLatin1Char('\n'));
    }
    ClipSetText(text);
    Q_EMIT sigActionFinish();
}

void QRCodePopupWidget::onLink()
{
    OpenExternalUrl(m_text);
    Q_EMIT sigActionFinish();
}

void QRCodePopupWidget::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    Q_EMIT sigMouseEnter();
}

void QRCodePopupWidget::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    Q_EMIT sigMouseLeave();
}
