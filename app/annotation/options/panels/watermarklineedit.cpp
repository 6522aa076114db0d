#include "watermarklineedit.h"

#include "floatpanel.h"
#include "watermarkconfig.h"
#include "watermarkinputdialog.h"
#include "zorbelicon.h"

#include <QAction>
#include <QFontMetrics>

WatermarkLineEdit::WatermarkLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("WatermarkLineEdit"));
    setReadOnly(true);
    // The bar's sheet fixes only the height; a few words must fit.
    setMinimumWidth(140);
    mClearAction = new QAction(ZorbelIcon::Icon(QChar(0xE70D), QColor(128, 128, 128), 32, QMargins(0, 0, 12, 0)),
                               QString(), this);
    mClearAction->setToolTip(tr("Clear Watermark"));
    addAction(mClearAction, QLineEdit::TrailingPosition);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(tr("Watermark text"));
    connect(mClearAction, &QAction::triggered, this, &WatermarkLineEdit::cleanText);
}

WatermarkLineEdit::~WatermarkLineEdit()
{
    if (mDialog) {
        mDialog->disconnect(this);
        delete mDialog.data();
    }
}

void WatermarkLineEdit::setText(const QString &text)
{
    if (mPanel)
        mPanel->setDisplayEnable(!text.isEmpty());
    if (text.isEmpty()) {
        QLineEdit::setText(QString());
        setPlaceholderText(tr("Input watermark"));
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString shown = lines.constFirst();
    if (lines.size() > 1)
        shown += QStringLiteral("...");
    QLineEdit::setText(QFontMetrics(font()).elidedText(shown, Qt::ElideRight, int(0.8 * width())));
}

void WatermarkLineEdit::cleanText()
{
    mJustCleared = true;
    setText(QString());
    emit sigTextChange(QString());
}

void WatermarkLineEdit::setPanel(FloatPanel *panel)
{
    if (mPanel)
        mPanel->disconnect(this);
    mPanel = panel;
    if (panel)
        panel->setAttachParentWidget(this);
}

void WatermarkLineEdit::onTextChange(const QString &text)
{
    const QPointer<WatermarkLineEdit> self(this);
    emit sigTextChange(text);
    if (self)
        setText(text);
}

void WatermarkLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    mJustCleared = false;
    const QPointer<WatermarkLineEdit> self(this);
    QLineEdit::mouseReleaseEvent(event);
    if (!self || mJustCleared)
        return;
    if (mDialog) {
        mDialog->raise();
        mDialog->activateWindow();
        return;
    }
    const QString starting = WatermarkConfigApp.text;
    auto *dialog = new WatermarkInputDialog(starting, this);
    mDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &WatermarkInputDialog::sigTextChange, this, &WatermarkLineEdit::onTextChange);
    connect(dialog, &QDialog::finished, this, [this, starting](int result) {
        mDialog = nullptr;
        if (result != 0)
            return;
        const QPointer<WatermarkLineEdit> self(this);
        emit sigTextChange(starting);
        if (self)
            setText(starting);
    });
    if (mPresenter) {
        dialog->setWindowModality(Qt::WindowModal);
        mPresenter(dialog);
    } else {
        dialog->open();
    }
}
