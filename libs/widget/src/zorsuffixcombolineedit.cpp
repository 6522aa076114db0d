#include "zorsuffixcombolineedit.h"

#include "zorcombobox.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QListView>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>

namespace {

// Replaces `from` by `to` in the layout or one of its nested layouts.
bool replaceInLayout(QLayout *layout, QWidget *from, QWidget *to)
{
    if (!layout)
        return false;
    if (layout->indexOf(from) >= 0) {
        delete layout->replaceWidget(from, to, Qt::FindDirectChildrenOnly);
        return true;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (replaceInLayout(layout->itemAt(i)->layout(), from, to))
            return true;
    }
    return false;
}

} // namespace

ZorSuffixComboLineEdit::ZorSuffixComboLineEdit(QWidget *parent) : QLineEdit(parent)
{
    initSuffixSelector();
}

int ZorSuffixComboLineEdit::scaled(int n) const
{
    return std::max(1, int(std::lround(n * std::max(getPixelRatio(this), 1.0))));
}

ZorSuffixComboLineEdit *ZorSuffixComboLineEdit::replaceLineEdit(QLineEdit *edit)
{
    if (!edit)
        return nullptr;
    if (auto *already = qobject_cast<ZorSuffixComboLineEdit *>(edit))
        return already;
    QWidget *parent = edit->parentWidget();
    auto *replacement = new ZorSuffixComboLineEdit(parent);
    replacement->setObjectName(edit->objectName());
    replacement->setText(edit->text());
    replacement->setEnabled(parent ? edit->isEnabledTo(parent) : edit->isEnabled());
    replacement->setSizePolicy(edit->sizePolicy());
    replacement->setMinimumSize(edit->minimumSize());
    replacement->setMaximumSize(edit->maximumSize());
    replacement->setPlaceholderText(edit->placeholderText());
    replacement->setToolTip(edit->toolTip());
    if (parent)
        replaceInLayout(parent->layout(), edit, replacement);
    edit->hide();
    return replacement;
}

void ZorSuffixComboLineEdit::initSuffixSelector()
{
    m_selector = new ZorComboBox(this, 1);
    m_selector->setObjectName("suffixComboBox");
    m_selector->setCursor(Qt::ArrowCursor);
    m_selector->setFocusPolicy(Qt::NoFocus);
    m_selector->setFixedWidth(scaled(76));
    if (auto *list = qobject_cast<QListView *>(m_selector->view()))
        list->setTextElideMode(Qt::ElideNone);

    m_separator = new QFrame(this);
    m_separator->setObjectName("suffixSeparator");
    m_separator->setFixedWidth(scaled(1));
    applySeparatorStyle();
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this,
            &ZorSuffixComboLineEdit::applySeparatorStyle);

    m_selector->setStyleSheet(
        QString("QComboBox#suffixComboBox { border: none; background: transparent; padding-left: %1px; "
                "padding-right: %1px; text-align: center;}QComboBox#suffixComboBox::drop-down { border: none; "
                "background: transparent; width: %2px;}")
            .arg(scaled(8))
            .arg(scaled(10)));
    connect(m_selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            emit sigSuffixSelected(m_selector->itemText(index));
    });
    installEventFilter(this);
    setTextMargins(0, 0, m_selector->width() + scaled(6), 0);
    updateSuffixSelectorGeometry();
}

void ZorSuffixComboLineEdit::applySeparatorStyle()
{
    m_separator->setStyleSheet(ZorStyleTheme::instance()->handleQss(
        "QFrame#suffixSeparator { background-color: var(surface/surface-secondary); border: none;}", 1.0));
}

void ZorSuffixComboLineEdit::setSuffixes(const QStringList &suffixes)
{
    const QSignalBlocker blocker(m_selector);
    m_selector->clear();
    m_selector->addItems(suffixes);
    for (int i = 0; i < m_selector->count(); ++i)
        m_selector->setItemData(i, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    m_selector->setCurrentIndex(-1);
}

void ZorSuffixComboLineEdit::setCurrentSuffix(const QString &suffix)
{
    const QSignalBlocker blocker(m_selector);
    m_selector->setCurrentIndex(m_selector->findText(suffix, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ZorSuffixComboLineEdit::updateSuffixSelectorGeometry()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int f = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int h = std::max(height() - 2 * f, 1);
    m_selector->setFixedHeight(h);
    const int selectorX = width() - f - m_selector->width() - 1;
    m_separator->setFixedHeight(std::max(h - scaled(8), 1));
    m_separator->move(selectorX - scaled(2), f + (h - m_separator->height() - 1) / 2);
    m_selector->move(selectorX, f);
}

bool ZorSuffixComboLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::Resize)
        updateSuffixSelectorGeometry();
    return QLineEdit::eventFilter(watched, event);
}
