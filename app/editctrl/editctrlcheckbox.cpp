#include "editctrlcheckbox.h"

#include "zoriconlabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace EditCtrl {

namespace {
constexpr ushort kCheckGlyph = 0xE65E;
}

CheckBox::CheckBox(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignVCenter);

    mIndicator = new ZorIconLabel(this);
    mIndicator->setObjectName(QStringLiteral("EditCtrlCheckBoxIndicator"));
    layout->addWidget(mIndicator, 0, Qt::AlignVCenter);

    mLabel = new QLabel(text, this);
    mLabel->setObjectName(QStringLiteral("EditCtrlCheckBoxLabel"));
    QMargins margins = mLabel->contentsMargins();
    margins.setLeft(0);
    mLabel->setContentsMargins(margins);
    mLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(mLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    setCursor(Qt::PointingHandCursor);
}

void CheckBox::setChecked(bool checked)
{
    if (checked == mChecked)
        return;
    mIndicator->setIconChar(checked ? QChar(kCheckGlyph) : QChar());
    mChecked = checked;
    mIndicator->setProperty("checked", checked);
    mIndicator->style()->unpolish(mIndicator);
    mIndicator->style()->polish(mIndicator);
    emit sigCheckedChanged(checked);
}

void CheckBox::setText(const QString &text)
{
    mLabel->setText(text);
}

QString CheckBox::text() const
{
    return mLabel->text();
}

void CheckBox::click()
{
    if (!isEnabled())
        return;
    setChecked(!mChecked);
    emit sigClicked(mChecked);
}

void CheckBox::addSuffixWidget(QWidget *widget)
{
    auto *row = qobject_cast<QHBoxLayout *>(layout());
    if (!widget || !row)
        return;
    row->insertWidget(row->count() - 1, widget, 0, Qt::AlignVCenter);
}

void CheckBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    click();
    event->accept();
}

} // namespace EditCtrl
