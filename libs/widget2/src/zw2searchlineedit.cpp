#include "zw2searchlineedit.h"

#include "zw2clearbuttoncontroller_p.h"
#include "zw2editorupkeep_p.h"
#include "zw2focusoutline_p.h"
#include "zw2inputsupport_p.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace ZorWidget2 {

SearchLineEdit::SearchLineEdit(QWidget *parent)
    : BaseWidget(parent),
      m_editor(new QLineEdit(this))
{
    m_displayBorderColor = ColorTheme().divider;
    setAccessibleName(tr("Search"));
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_editor);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_editor->setAccessibleName(tr("Search text"));
    m_editor->setPlaceholderText(tr("Search settings"));
    Internal::makeFramelessEditor(m_editor, this);
    m_focusOutline = new Internal::FocusOutline(this, m_editor, &SemanticTheme::foreground);
    new Internal::EditorUpkeep(this, m_focusOutline,
                               {[this] { updateEditorGeometry(); }, [this] { updateMetrics(); },
                                [this] { updateEditorPalette(); }});
    m_clearButton = new Internal::ClearButtonController(
        this, m_editor, Qt::ArrowCursor, [this] { return isClearButtonVisible(); },
        [this] { return clearButtonRect(); }, [this] { Q_EMIT sigSearchTextCleared(); });
    connect(m_editor, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateEditorGeometry();
        update();
        Q_EMIT sigSearchTextChanged(text);
    });
    updateMetrics();
    updateEditorPalette();
}

QString SearchLineEdit::text() const
{
    return m_editor->text();
}

void SearchLineEdit::setText(const QString &text)
{
    m_editor->setText(text);
}

QString SearchLineEdit::placeholderText() const
{
    return m_editor->placeholderText();
}

void SearchLineEdit::setPlaceholderText(const QString &text)
{
    m_editor->setPlaceholderText(text);
}

void SearchLineEdit::clear()
{
    m_editor->clear();
}

void SearchLineEdit::selectAll()
{
    m_editor->selectAll();
}

void SearchLineEdit::setDisplayBorderColor(const QColor &color)
{
    if (color == m_displayBorderColor)
        return;
    m_displayBorderColor = color;
    update();
}

bool SearchLineEdit::isClearButtonVisible() const
{
    return !m_editor->text().isEmpty();
}

QRectF SearchLineEdit::clearButtonRect() const
{
    const double r = PixelRatio();
    return QRectF(width() - 9 * r - 20 * r, (height() - 20 * r) / 2, 20 * r, 20 * r);
}

QSize SearchLineEdit::sizeHint() const
{
    const double r = PixelRatio();
    return QSize(qRound(204.43 * r), qRound(32 * r));
}

void SearchLineEdit::updateMetrics()
{
    setFixedSize(sizeHint());
    QFont editorFont = font();
    editorFont.setPixelSize(qMax(1, qRound(14 * PixelRatio())));
    editorFont.setWeight(50);
    m_editor->setFont(editorFont);
    updateEditorGeometry();
}

void SearchLineEdit::updateEditorGeometry()
{
    const double r = PixelRatio();
    const int left = qRound(34 * r);
    const int right = isClearButtonVisible() ? qRound(36 * r) : qRound(9 * r);
    m_editor->setGeometry(left, 0, qMax(0, width() - left - right), height());
}

void SearchLineEdit::updateEditorPalette()
{
    const SemanticTheme &theme = ColorTheme();
    Internal::setEditorTextColors(m_editor, theme.foreground, theme.muted);
    QPalette palette = m_editor->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Highlight, theme.accent);
        palette.setColor(group, QPalette::HighlightedText, theme.accentForeground);
    }
    m_editor->setPalette(palette);
}

void SearchLineEdit::onPixelRatioChanged()
{
    updateMetrics();
}

void SearchLineEdit::onThemeChanged()
{
    m_focusOutline->sync();
    updateEditorPalette();
}

bool SearchLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusOut)
            m_clearButton->cancelPress();
        else if (event->type() == QEvent::Enter)
            m_clearButton->unhover();
    }
    return BaseWidget::eventFilter(watched, event);
}

void SearchLineEdit::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.setPen(QPen(m_displayBorderColor, r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(theme.backgroundSecondary);
    painter.drawRoundedRect(QRectF(r / 2, r / 2, width() - r, height() - r), 6 * r, 6 * r);
    Internal::fillGlyph(painter, QChar(0xE848), 18 * r, QPointF(18 * r, height() / 2.0), theme.muted);
    if (isClearButtonVisible())
        Internal::fillGlyph(painter, QChar(0xE6D7), 14 * r, clearButtonRect().center(),
                            m_clearButton->isHovered() ? theme.accent : theme.foreground);
}

} // namespace ZorWidget2
