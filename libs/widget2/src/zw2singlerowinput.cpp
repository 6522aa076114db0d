#include "zw2singlerowinput.h"

#include "zw2clearbuttoncontroller_p.h"
#include "zw2editorupkeep_p.h"
#include "zw2focusoutline_p.h"
#include "zw2inputsupport_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace ZorWidget2 {

SingleRowInput::SingleRowInput(QWidget *parent)
    : SingleRowInput(QString(), parent)
{
}

SingleRowInput::SingleRowInput(const QString &text, QWidget *parent)
    : BaseWidget(parent),
      m_editor(new QLineEdit(this))
{
    setAccessibleName(tr("Single-line input"));
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_editor);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_editor->setAccessibleName(tr("Text input"));
    Internal::makeFramelessEditor(m_editor, this);
    m_focusOutline = new Internal::FocusOutline(this, m_editor, &SemanticTheme::foreground);
    new Internal::EditorUpkeep(this, m_focusOutline,
                               {[this] { updateEditorGeometry(); }, [this] { updateMetrics(); },
                                [this] { updateEditorPalette(); }});
    m_clearButton = new Internal::ClearButtonController(
        this, m_editor, Qt::IBeamCursor, [this] { return isClearButtonShown(); },
        [this] { return clearButtonRect(); }, [this] { Q_EMIT sigTextEdited(QString()); });
    m_editor->setText(text);

    connect(m_editor, &QLineEdit::textChanged, this, &SingleRowInput::onEditorTextChanged);
    connect(m_editor, &QLineEdit::textEdited, this, &SingleRowInput::sigTextEdited);
    connect(m_editor, &QLineEdit::editingFinished, this, &SingleRowInput::sigEditingFinished);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        if (!m_composing)
            Q_EMIT sigReturnPressed();
    });

    m_displayBorderColor = ColorTheme().divider;
    updateMetrics();
    updateEditorPalette();
    resize(sizeHint());
}

QString SingleRowInput::text() const
{
    return m_editor->text();
}

void SingleRowInput::setText(const QString &text)
{
    m_editor->setText(text);
}

QString SingleRowInput::placeholderText() const
{
    return m_editor->placeholderText();
}

void SingleRowInput::setPlaceholderText(const QString &text)
{
    m_editor->setPlaceholderText(text);
}

bool SingleRowInput::isReadOnly() const
{
    return m_editor->isReadOnly();
}

void SingleRowInput::setReadOnly(bool readOnly)
{
    if (readOnly == m_editor->isReadOnly())
        return;
    m_editor->setReadOnly(readOnly);
    m_clearButton->reset();
    updateEditorGeometry();
    update();
}

void SingleRowInput::setClearIconVisible(bool visible)
{
    if (visible == m_clearIconVisible)
        return;
    m_clearIconVisible = visible;
    m_clearButton->reset();
    updateEditorGeometry();
    update();
}

int SingleRowInput::maxLength() const
{
    return m_editor->maxLength();
}

void SingleRowInput::setMaxLength(int length)
{
    m_editor->setMaxLength(length);
}

const QValidator *SingleRowInput::validator() const
{
    return m_editor->validator();
}

void SingleRowInput::setValidator(const QValidator *validator)
{
    m_editor->setValidator(validator);
}

void SingleRowInput::clear()
{
    m_editor->clear();
}

void SingleRowInput::selectAll()
{
    m_editor->selectAll();
}

void SingleRowInput::setEmbedded(bool embedded)
{
    m_embedded = embedded;
    updateMetrics();
    updateGeometry();
    update();
}

void SingleRowInput::setInputAccessibleName(const QString &name)
{
    setAccessibleName(name);
    m_editor->setAccessibleName(name);
}

void SingleRowInput::setDisplayBorderColor(const QColor &color)
{
    if (color == m_displayBorderColor)
        return;
    m_displayBorderColor = color;
    update();
}

bool SingleRowInput::isClearButtonShown() const
{
    return m_clearIconVisible && !m_editor->text().isEmpty() && !m_editor->isReadOnly();
}

double SingleRowInput::sidePadding() const
{
    return m_embedded ? 4 : 9.333;
}

QRectF SingleRowInput::clearIconRect() const
{
    const double r = PixelRatio();
    return QRectF(width() - sidePadding() * r - 16 * r, (height() - 16 * r) / 2, 16 * r, 16 * r);
}

QRectF SingleRowInput::clearButtonRect() const
{
    const double r = PixelRatio();
    QRectF button(0, 0, 20 * r, 20 * r);
    button.moveCenter(clearIconRect().center());
    return button;
}

QSize SingleRowInput::sizeHint() const
{
    const double r = PixelRatio();
    return QSize(qRound(165.333 * r), qRound((m_embedded ? 28 : 24) * r));
}

void SingleRowInput::updateMetrics()
{
    const double r = PixelRatio();
    setFixedHeight(sizeHint().height());
    QFont editorFont = font();
    editorFont.setPixelSize(qMax(1, qRound(12.897 * r)));
    m_editor->setFont(editorFont);
    updateEditorGeometry();
}

void SingleRowInput::updateEditorGeometry()
{
    const double r = PixelRatio();
    const double p = sidePadding();
    const int left = qRound(p * r);
    const int right = isClearButtonShown() ? qRound((p + 20) * r) : qRound(p * r);
    m_editor->setGeometry(left, 0, qMax(0, width() - left - right), height());
}

void SingleRowInput::updateEditorPalette()
{
    const SemanticTheme &theme = ColorTheme();
    Internal::setEditorTextColors(m_editor, theme.formFieldForeground, theme.muted);
}

void SingleRowInput::onEditorTextChanged(const QString &text)
{
    if (!isClearButtonShown())
        m_clearButton->reset();
    updateEditorGeometry();
    update();
    Q_EMIT sigTextChanged(text);
}

void SingleRowInput::onPixelRatioChanged()
{
    updateMetrics();
}

void SingleRowInput::onThemeChanged()
{
    m_focusOutline->sync();
    updateEditorPalette();
}

bool SingleRowInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return BaseWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        Q_EMIT sigFocusChanged(true);
        break;
    case QEvent::FocusOut:
        m_clearButton->cancelPress();
        m_composing = false;
        Q_EMIT sigFocusChanged(false);
        break;
    case QEvent::Enter:
        if (m_clearButton->isHovered()) {
            m_clearButton->reset();
            update();
        }
        break;
    case QEvent::InputMethod:
        m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
        break;
    default:
        break;
    }
    return false;
}

void SingleRowInput::paintEvent(QPaintEvent *)
{
    const SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const double b = 1.333 * r;
    if (!m_embedded) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(b / 2, b / 2, width() - b, height() - b), 5.333 * r, 5.333 * r);
        painter.fillPath(outline, theme.formFieldBg);
        painter.strokePath(outline, QPen(m_displayBorderColor, b));
    }
    if (isClearButtonShown())
        Internal::fillGlyph(painter, QChar(0xE6CD), 16 * r, clearIconRect().center(),
                            m_clearButton->isHovered() ? theme.foreground : theme.formFieldPlaceholder);
}

} // namespace ZorWidget2
