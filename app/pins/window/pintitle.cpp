#include "pintitle.h"

#include "pinwindowtransfer.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainterPath>
#include <QFile>
#include <QInputDialog>
#include <QPointer>
#include <QStyle>

#include <functional>

namespace {

const char *const kBuiltInQss = R"(
QWidget { background: transparent; }
QLineEdit {
    color: rgb(223, 223, 223);
    background: rgba(0, 0, 0, 200);
    border: 0px solid var(ColorMain);
    border-radius: sca(4)px;
    font-family: var(FontMain);
    font-size: 14pt;
    font-weight: bold;
    padding: sca(4)px;
}
QLineEdit[editing="1"]:focus {
    border-color: var(ColorMain);
    background: white;
    color: black;
    border-bottom-width: sca(2)px;
}
)";

PinTitle::TitleAsker &titleAsker()
{
    static PinTitle::TitleAsker asker;
    return asker;
}

} // namespace

PinTitle::PinTitle(PinWindowTransfer *owner)
    : QLineEdit(owner)
    , m_owner(owner)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignCenter);
    setPlaceholderText(tr("Enter title"));
    setReadOnly(true);
    updateQss();
    updateGeo();
    show();
    connect(this, &PinTitle::sigTitleChangedByUser, owner, &PinWindowTransfer::onChangedTitleByUser);
}

void PinTitle::setTitleAskerForTests(TitleAsker asker)
{
    titleAsker() = std::move(asker);
}

QString PinTitle::styleSource()
{
#ifndef NDEBUG
    QFile override(QString::fromLatin1(kOverrideQssPath));
    if (override.open(QIODevice::ReadOnly))
        return QString::fromUtf8(override.readAll());
#endif
    return QString::fromLatin1(kBuiltInQss);
}

void PinTitle::updateQss()
{
    const double ratio = getPixelRatio(static_cast<const QWidget *>(this));
    if (ratio == m_stylePixelRatio)
        return;
    m_stylePixelRatio = ratio;
    setStyleSheet(ZorStyleTheme::instance()->handleQss(styleSource(), ratio));
}

void PinTitle::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // Its box is rounded as its sheet says: without a compositor the
    // corners would show black, so the window is cut to the box.
    const double radius = 4 * getPixelRatio(static_cast<const QWidget *>(this));
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), radius, radius);
    ZorWidget::ApplyBodyMask(this, body, ZorWidget::TranslucencyAvailable());
}

void PinTitle::updateGeo()
{
    const QRect window = m_owner->geometry();
    const int margin = PinWindowTransfer::kFrameMargin;
    const int left = window.left() + (window.right() - window.left() + 1) / 2 - width() / 2;
    if (gSet.pinTitlePosition == 1)
        move(left, window.top() + margin / 2 - height() + 1);
    else
        move(left, window.bottom() - margin / 2);
}

void PinTitle::onTitleChanged()
{
    updateQss();
    const QSize hint = sizeHint();
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + (hint.width() - 17 * metrics.horizontalAdvance(QLatin1Char('x')));
    m_size = QSize(std::max(width, 1), hint.height());
    resize(m_size);
    updateGeo();
}

void PinTitle::applyTitle(const QString &title)
{
    setReadOnly(true);
    deselect();
    QPointer<PinTitle> self(this);
    emit sigTitleChangedByUser(title);
    if (!self)
        return;
    QLineEdit::setText(title);
    onTitleChanged();
}

void PinTitle::setText(const QString &title)
{
    applyTitle(title);
}

void PinTitle::enterChangeTitleState()
{
    QString title = text();
    bool accepted = false;
    if (titleAsker()) {
        accepted = titleAsker()(&title);
    } else {
        QPointer<PinTitle> self(this);
        QInputDialog dialog(m_owner);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setLabelText(tr("Enter title"));
        dialog.setTextValue(title);
        dialog.setWindowTitle(tr("Change title"));
        dialog.show();
        dialog.move(m_owner->geometry().center() - dialog.rect().center());
        accepted = dialog.exec() == QDialog::Accepted;
        if (!self)
            return;
        title = dialog.textValue();
    }
    if (accepted)
        applyTitle(title);
}

void PinTitle::giveFocusToOwner()
{
    m_owner->setFocus();
    m_owner->activateWindow();
}

void PinTitle::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void PinTitle::mouseReleaseEvent(QMouseEvent *event)
{
    if (isReadOnly() && !hasSelectedText()) {
        giveFocusToOwner();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void PinTitle::focusInEvent(QFocusEvent *event)
{
    setProperty("editing", isReadOnly() ? QStringLiteral("0") : QStringLiteral("1"));
    style()->unpolish(this);
    style()->polish(this);
    QLineEdit::focusInEvent(event);
}

void PinTitle::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    applyTitle(text());
}

void PinTitle::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        giveFocusToOwner();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
