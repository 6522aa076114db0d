#include "zorcountdowndialog.h"

#include "zorbelicon.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorscreenutils.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

using Registry = QHash<QString, QPointer<ZorCountdownDialog>>;
Q_GLOBAL_STATIC(Registry, registry)

const QChar kIconTimer(0xE69E);

} // namespace

ZorCountdownDialog *ZorCountdownDialog::startCountdown(const Params &params)
{
    if (!params.key.isEmpty()) {
        QPointer<ZorCountdownDialog> old = registry->value(params.key);
        if (old)
            old->close();
        if (!registry->value(params.key))
            registry->remove(params.key);
    }
    auto *dialog = new ZorCountdownDialog(params);
    if (!params.key.isEmpty()) {
        const QString key = params.key;
        registry->insert(key, dialog);
        connect(dialog, &QObject::destroyed, dialog, [key, dialog] {
            const QPointer<ZorCountdownDialog> entry = registry->value(key);
            if (!entry || entry.data() == dialog)
                registry->remove(key);
        });
    }
    dialog->show();
    return dialog;
}

ZorCountdownDialog::ZorCountdownDialog(const Params &params, QWidget *parent)
    : QMainWindow(parent), m_params(params), m_remainingSeconds(std::max(params.seconds, 0))
{
    QScreen *screen = nullptr;
    if (params.geometry.isValid()) {
        const QRect &g = params.geometry;
        screen = QGuiApplication::screenAt(QPoint((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2));
    }
    if (!screen)
        screen = ZorScreenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        m_pixelRatio = getPixelRatio(screen);

    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowModality(Qt::NonModal);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setupUi();
    updateCountdownText();
    adjustSize();

    if (params.geometry.isValid())
        setGeometry(params.geometry);
    else if (params.anchorRect.isValid())
        placeAtAnchor();
    else
        placeDefault();

    if (m_remainingSeconds <= 0) {
        QTimer::singleShot(0, this, [this] {
            if (m_finished)
                return;
            m_finished = true;
            m_timeoutPending = true;
            handleTimeoutFadeAndClose();
        });
    } else {
        m_tickTimer = new QTimer(this);
        m_tickTimer->setInterval(1000);
        connect(m_tickTimer, &QTimer::timeout, this, &ZorCountdownDialog::onTick);
        m_progressTimer = new QTimer(this);
        m_progressTimer->setInterval(16);
        connect(m_progressTimer, &QTimer::timeout, this, &ZorCountdownDialog::onProgress);
        m_tickTimer->start();
        m_progressTimer->start();
        m_totalMs = params.seconds * 1000;
        m_elapsedMs = 0;
    }
}

ZorCountdownDialog::~ZorCountdownDialog()
{
    if (m_tickTimer)
        m_tickTimer->stop();
    if (m_progressTimer)
        m_progressTimer->stop();
}

int ZorCountdownDialog::scaled(double n) const
{
    return int(std::lround(n * m_pixelRatio));
}

void ZorCountdownDialog::setupUi()
{
    auto *central = new QWidget(this);
    central->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(scaled(16), 0, scaled(40), 0);
    layout->setSpacing(scaled(6));

    auto *icon = new QLabel(central);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(ZorbelIcon::PixmapForScreen(kIconTimer, Qt::white, scaled(20), devicePixelRatioF()));
    icon->setFixedSize(scaled(22), scaled(22));
    icon->setStyleSheet("background: transparent;");

    m_textLabel = new QLabel(central);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPixelSize(scaled(13));
    font.setWeight(QFont::Bold);
    m_textLabel->setFont(font);
    m_textLabel->setStyleSheet("color: #ffffff; background: transparent;");

    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_textLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    setCentralWidget(central);
    setFixedSize(scaled(250), scaled(50));
    setMouseTracking(true);
    central->setMouseTracking(true);
}

QString ZorCountdownDialog::shownText() const
{
    return m_textLabel->text();
}

void ZorCountdownDialog::updateCountdownText()
{
    const QString text = m_params.text.contains(QLatin1String("%1"))
                             ? QString(m_params.text).replace(QLatin1String("%1"), QString::number(m_remainingSeconds))
                             : QString("%1 (%2)").arg(m_params.text).arg(m_remainingSeconds);
    setWindowTitle(text);
    m_textLabel->setText(text);
    update();
}

void ZorCountdownDialog::placeAtAnchor()
{
    const QRect &anchor = m_params.anchorRect;
    const QPoint centre((anchor.left() + anchor.right()) / 2, (anchor.top() + anchor.bottom()) / 2);
    const QRect a = ZorMonitors::at(centre).available;
    if (a.isEmpty())
        return;
    const int w = width();
    const int h = height();
    const int g = scaled(8);
    int x = centre.x() - w / 2;
    x = std::max(std::min(x, a.right() - w + 1), a.left());
    const int above = anchor.top() - h - g;
    const int y = above >= a.top() ? above : anchor.bottom() + g;
    move(x, y);
}

void ZorCountdownDialog::placeDefault()
{
    const QRect a = ZorMonitors::underPointer().available;
    if (a.isEmpty())
        return;
    const QSize size = minimumSizeHint().expandedTo(this->size());
    const int x = a.left() + (a.width() - size.width()) / 2;
    const int y = a.top() + std::max(a.height() / 8, scaled(24));
    setGeometry(QRect(QPoint(x, y), size));
}

void ZorCountdownDialog::onTick()
{
    --m_remainingSeconds;
    updateCountdownText();
    if (m_remainingSeconds <= 0) {
        m_finished = true;
        m_timeoutPending = true;
        m_tickTimer->stop();
        m_progressTimer->stop();
        handleTimeoutFadeAndClose();
    }
}

void ZorCountdownDialog::onProgress()
{
    m_elapsedMs = std::min(m_elapsedMs + 16, m_totalMs);
    update();
}

void ZorCountdownDialog::handleTimeoutFadeAndClose()
{
    if (m_tickTimer)
        m_tickTimer->stop();
    if (m_progressTimer)
        m_progressTimer->stop();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    centralWidget()->hide();
    setWindowOpacity(0);
    // Unmapped, not only transparent: the delayed capture that follows must
    // not find the pill, and without a compositor opacity alone shows it.
    hide();
    update();
    QTimer::singleShot(100, this, [this] {
        if (m_timeoutPending) {
            m_timeoutPending = false;
            emit sigTimeout();
        }
    });
    QTimer::singleShot(2000, this, &QWidget::close);
}

void ZorCountdownDialog::finishAndClose()
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowOpacity(0);
    update();
    QTimer::singleShot(0, this, &QWidget::close);
}

void ZorCountdownDialog::closeEvent(QCloseEvent *event)
{
    if (m_tickTimer)
        m_tickTimer->stop();
    if (m_progressTimer)
        m_progressTimer->stop();
    if (m_timeoutPending) {
        m_timeoutPending = false;
        emit sigTimeout();
    } else if (!m_finished) {
        emit sigCanceled();
    }
    QMainWindow::closeEvent(event);
}

void ZorCountdownDialog::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), 25 * m_pixelRatio, 25 * m_pixelRatio);
    ZorWidget::ApplyBodyMask(this, pill, ZorWidget::TranslucencyAvailable());
}

QRect ZorCountdownDialog::closeButtonRect() const
{
    const int s = scaled(20);
    const int m = scaled(12);
    return QRect(width() - s - m, (height() - s) / 2, s, s);
}

void ZorCountdownDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double r = m_pixelRatio;
    const int w = width();
    const int h = height();
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 25 * r, 25 * r);
    const int i = int(2 * r);
    const QRect inner(i, i, w - 2 * i, h - 2 * i);
    // The white text reads on the track and on the progress over it alike.
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    const QColor progress = theme->color(theme->ColorMainFill);
    painter.setBrush(progress.darker(150));
    painter.drawRoundedRect(inner, 23 * r, 23 * r);
    if (m_totalMs > 0) {
        const int pw = int(std::lround((1.0 - double(m_elapsedMs) / m_totalMs) * inner.width()));
        if (pw > 0) {
            painter.setClipRect(QRect(inner.left(), inner.top(), pw, inner.height()));
            painter.setBrush(progress);
            painter.drawRoundedRect(inner, 23 * r, 23 * r);
            painter.setClipping(false);
        }
    }
    // Like the text, white on the fill; a little softer until hovered.
    const QColor crossColor = m_closeHovered ? QColor(Qt::white) : QColor(255, 255, 255, 190);
    painter.setPen(QPen(crossColor, 2 * r, Qt::SolidLine, Qt::SquareCap));
    const QRect c = closeButtonRect();
    const int s = c.width();
    const int d = scaled(5);
    painter.drawLine(c.x() + d, c.y() + d, c.x() + s - 1 - d, c.y() + s - 1 - d);
    painter.drawLine(c.x() + s - 1 - d, c.y() + d, c.x() + d, c.y() + s - 1 - d);
}

void ZorCountdownDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (closeButtonRect().contains(event->localPos().toPoint())) {
            close();
            return;
        }
        m_dragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        if (m_tickTimer)
            m_tickTimer->stop();
        if (m_progressTimer)
            m_progressTimer->stop();
    }
    QMainWindow::mousePressEvent(event);
}

void ZorCountdownDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        QPoint target = event->globalPos() - m_dragOffset;
        if (const QRect a = ZorMonitors::at(event->globalPos()).available; !a.isEmpty()) {
            target.setX(std::max(a.left(), std::min(target.x(), a.right() - width() + 1)));
            target.setY(std::max(a.top(), std::min(target.y(), a.bottom() - height() + 1)));
        }
        move(target);
    } else {
        const bool hovered = closeButtonRect().contains(event->localPos().toPoint());
        if (hovered != m_closeHovered) {
            m_closeHovered = hovered;
            update();
        }
    }
    QMainWindow::mouseMoveEvent(event);
}

void ZorCountdownDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        if (m_tickTimer && m_remainingSeconds > 0 && !m_finished)
            m_tickTimer->start();
        if (m_progressTimer && m_elapsedMs < m_totalMs && !m_finished)
            m_progressTimer->start();
    }
    QMainWindow::mouseReleaseEvent(event);
}
