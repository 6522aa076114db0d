#include "resultwindow.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>

namespace {

constexpr ushort kCopyGlyph = 0xE607;
// The card's corner radius in logical units.
constexpr double kCardRadius = 10;

} // namespace

ResultWindowHeader::ResultWindowHeader(QWidget *parent)
    : SceneGraphic(parent)
{
}

void ResultWindowHeader::setCopyVisible(bool visible)
{
    if (visible == copyVisible)
        return;
    copyVisible = visible;
    forgetSize();
    invalidateGraphic();
    Q_EMIT sigSizeHintChanged();
}

void ResultWindowHeader::setTitle(const QString &title)
{
    if (title == titleText)
        return;
    titleText = title;
    forgetSize();
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

double ResultWindowHeader::copyWidth() const
{
    const QFontMetricsF metrics(sceneFont(13, QFont::Medium));
    return std::max(metrics.horizontalAdvance(tr("Copy")) + 41, 74.0);
}

QPointF ResultWindowHeader::copyCenter() const
{
    return QPointF(copyWidth() / 2 + 10, logicalSize().height() / 2);
}

double ResultWindowHeader::titleLeft() const
{
    return copyVisible ? copyWidth() + 26 : 16;
}

QSizeF ResultWindowHeader::logicalSize() const
{
    return rememberedSize([this] {
        const QFontMetricsF metrics(sceneFont(12, QFont::Medium));
        const double extra = copyVisible ? copyWidth() + 42 : 32;
        return QSizeF(std::max(metrics.horizontalAdvance(titleText) + extra, 328.0),
                      std::max(metrics.height() + 20, 44.0));
    });
}

void ResultWindowHeader::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    // The header spans whatever width the window gave it.
    const double w = width() / PixelRatio();
    const double h = logicalSize().height();
    // The header stands on the card's top edge: it keeps the card's rounded
    // corners and its outline (the card's own shape, cut off at the bottom).
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(0, 0, w, h));
    painter.setPen(QPen(theme.divider, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h + kCardRadius), kCardRadius, kCardRadius);
    painter.restore();
    painter.fillRect(QRectF(0, h - 1, w, 1), theme.divider);
    if (copyVisible) {
        const double c = copyWidth();
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.accentSoft);
        painter.drawRoundedRect(QRectF(10, 6, c, h - 12), 8, 8);
        drawIcon(painter, QRectF(17, h / 2 - 12, 24, 24), QChar(kCopyGlyph), theme.foreground);
        painter.setFont(sceneFont(13, QFont::Medium));
        painter.setPen(theme.accent);
        painter.drawText(QRectF(45, 0, c - 35, h), Qt::AlignLeft | Qt::AlignVCenter, tr("Copy"));
    }
    const double x = titleLeft();
    painter.setFont(sceneFont(12, QFont::Medium));
    painter.setPen(theme.muted);
    painter.drawText(QRectF(x, 0, w - x - 16, h), Qt::AlignLeft | Qt::AlignVCenter, titleText);
}

CopyFormatMenu::CopyFormatMenu(QWidget *parent)
    : SceneGraphic(parent)
{
}

QStringList CopyFormatMenu::labels() const
{
    return {tr("Copy LaTeX code"), tr("Copy text"),         tr("Copy formula image"),
            tr("Copy as MathML"),  tr("Copy as AsciiMath"), tr("Copy as Typst")};
}

double CopyFormatMenu::rowHeight() const
{
    return std::max(QFontMetricsF(labelFont()).height() + 8, 25.0);
}

QSizeF CopyFormatMenu::logicalSize() const
{
    const QFontMetricsF metrics(labelFont());
    double width = 212;
    for (const QString &label : labels())
        width = std::max(width, metrics.horizontalAdvance(label) + 48);
    return QSizeF(width, 6 * rowHeight() + 14);
}

void CopyFormatMenu::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QSizeF size = logicalSize();
    const double rh = rowHeight();
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 8, 8);
    painter.setPen(QPen(theme.accent, 1));
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(QRectF(8, 8, size.width() - 16, rh - 1), 4, 4);
    painter.setFont(labelFont());
    const QStringList rows = labels();
    for (int i = 0; i < rows.size(); ++i) {
        painter.setPen(i == 0 ? theme.accent : theme.foreground);
        painter.drawText(QRectF(20, i * rh + 8, size.width() - 48, rh - 1), Qt::AlignLeft | Qt::AlignVCenter,
                         rows.at(i));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accent);
    painter.drawEllipse(QRectF(size.width() - 24, (rh - 1) / 2 + 4, 8, 8));
}

ResultWindow::ResultWindow(SceneGraphic *content, QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , contentGraphic(content)
    , headerGraphic(new ResultWindowHeader(this))
    , fade(new QGraphicsOpacityEffect(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    contentGraphic->setParent(this);
    setGraphicsEffect(fade);
    connect(headerGraphic, &SceneGraphic::sigSizeHintChanged, this, &ResultWindow::updateMetrics);
    connect(contentGraphic, &SceneGraphic::sigSizeHintChanged, this, &ResultWindow::updateMetrics);
    updateMetrics();
}

void ResultWindow::setTitle(const QString &title)
{
    headerGraphic->setTitle(title);
}

void ResultWindow::setCopyVisible(bool visible)
{
    headerGraphic->setCopyVisible(visible);
}

void ResultWindow::setContentMargins(const QMarginsF &newMargins)
{
    margins = newMargins;
    updateMetrics();
}

void ResultWindow::setOpacity(double opacity)
{
    // The effect fades header and content with the card; nothing re-lays out.
    fade->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

double ResultWindow::opacity() const
{
    return fade->opacity();
}

QSizeF ResultWindow::contentSize() const
{
    const QSizeF header = headerGraphic->logicalSize();
    const QSizeF content = contentGraphic->logicalSize();
    return QSizeF(std::max(content.width() + margins.left() + margins.right(), header.width()),
                  header.height() + margins.top() + content.height() + margins.bottom());
}

QPointF ResultWindow::contentOrigin() const
{
    return QPointF(margins.left(), headerGraphic->logicalSize().height() + margins.top());
}

QPointF ResultWindow::copyCenter() const
{
    return headerGraphic->copyCenter();
}

QSize ResultWindow::sizeHint() const
{
    const double r = PixelRatio();
    const QSizeF card = contentSize();
    return QSize(sceneRound((card.width() + 2 * kShadowMargin) * r), sceneRound((card.height() + 2 * kShadowMargin) * r));
}

void ResultWindow::updateMetrics()
{
    const double r = PixelRatio();
    const int s = sceneRound(kShadowMargin * r);
    const QSizeF card = contentSize();
    const QSizeF header = headerGraphic->logicalSize();
    const QSizeF content = contentGraphic->logicalSize();
    headerGraphic->setGeometry(s, s, sceneRound(card.width() * r), sceneRound(header.height() * r));
    contentGraphic->setGeometry(sceneRound((margins.left() + kShadowMargin) * r),
                                sceneRound((header.height() + margins.top() + kShadowMargin) * r),
                                sceneRound(content.width() * r), sceneRound(content.height() * r));
    updateGeometry();
    update();
    Q_EMIT sigSizeHintChanged();
}

void ResultWindow::paintEvent(QPaintEvent *)
{
    const double r = PixelRatio();
    const QSizeF card = contentSize();
    const QRectF rect(kShadowMargin * r, kShadowMargin * r, card.width() * r, card.height() * r);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawRoundedRectShadow(&painter, shadowCache, rect, sceneRound(kCardRadius * r), sceneRound(12 * r), QColor(0, 0, 0, 46),
                          10 * r);
    painter.setPen(QPen(ColorTheme().divider, r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(ColorTheme().surface);
    painter.drawRoundedRect(rect.adjusted(r / 2, r / 2, -r / 2, -r / 2), kCardRadius * r, kCardRadius * r);
}

void ResultWindow::resizeEvent(QResizeEvent *event)
{
    ZorWidget2::BaseWidget::resizeEvent(event);
    updateMetrics();
}

void ResultWindow::onPixelRatioChanged()
{
    updateMetrics();
}
