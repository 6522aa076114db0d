#include "configitemwidget.h"

#include "confstorage.h"
#include "configurationwindow.h"
#include "multiselectvalue_p.h"

#include <zorcombobox.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace KvConf {

std::function<bool()> ConfigItemWidget::isChangedLabelBoldEnabled;

ConfigItemWidget::ConfigItemWidget(ConfItem *item, QWidget *parent) : QFrame(parent), mItem(item)
{
    if (parent) {
        if (auto *window = qobject_cast<ConfigurationWindow *>(parent->window()))
            mScale = window->pixelRatio();
    }
    mItem->widget = this;
    if (mItem->valueChangedHook)
        mValueAtOpening = mItem->toJsonValue();
    setProperty("ConfigItemQFrame", QStringLiteral("1"));
}

ConfigItemWidget::~ConfigItemWidget()
{
    if (mItem->valueChangedHook) {
        const QJsonValue now = mItem->toJsonValue();
        if (now != mValueAtOpening)
            mItem->valueChangedHook(mValueAtOpening, mItem);
    }
    if (mItem->widget == this)
        mItem->widget = nullptr;
}

QString ConfigItemWidget::labelText() const
{
    if (mItem->labelFunc)
        return mItem->labelFunc();
    return QCoreApplication::translate("QObject", mItem->label);
}

QWidget *ConfigItemWidget::getLabelWidget()
{
    if (mLabelWidget)
        return mLabelWidget;
    auto *label = new QLabel(labelText(), parentWidget());
    label->setProperty("ConfigItemWidgetLabel", QStringLiteral("1"));
    mLabelWidget = label;
    refreshLabelState();
    return mLabelWidget;
}

void ConfigItemWidget::retranslateUi()
{
    if (auto *label = qobject_cast<QLabel *>(mLabelWidget))
        label->setText(labelText());
    else if (auto *button = qobject_cast<QAbstractButton *>(mLabelWidget))
        button->setText(labelText());
}

void ConfigItemWidget::refreshLabelState()
{
    if (!mLabelWidget)
        return;
    bool changed = !mItem->isDefaultValue();
    if (isChangedLabelBoldEnabled)
        changed = changed && isChangedLabelBoldEnabled();
    mLabelWidget->setProperty("changed", changed ? QStringLiteral("1") : QStringLiteral("0"));
    mLabelWidget->style()->unpolish(mLabelWidget);
    mLabelWidget->style()->polish(mLabelWidget);
    mLabelWidget->update();
}

void ConfigItemWidget::restoreDefault() { mItem->restoreDefault(); }

ConfWidgetCombobox::ConfWidgetCombobox(ConfItem *item, QWidget *parent) : ConfigItemWidget(item, parent)
{
    mMultiSelect = item->params.contains(QStringLiteral("MultiSelect"));
    auto *layout = new QHBoxLayout(this);
    if (mMultiSelect) {
        auto *box = new MultiSelectComboBox(this);
        connect(box, &MultiSelectComboBox::selectionChanged, this, [this] { onMultiSelectionChanged(); });
        mComboBox = box;
    } else {
        auto *box = new ZorComboBox(this, 1, false);
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this](int index) { setValueInt32(index); });
        mComboBox = box;
    }
    mComboBox->setMinimumWidth(int(mScale * 200));
    mComboBox->setMaximumWidth(int(mScale * 300));
    mComboBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addWidget(mComboBox, 0, Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);

    const QVariant texts = item->params.value(QStringLiteral("ItemTextList"));
    const QVariant values = item->params.value(QStringLiteral("ItemValueList"));
    if (texts.isValid())
        setSelectItem(texts.value<QList<const char *>>(), values.isValid() ? values.value<QList<int>>() : QList<int>());
}

ConfigItemWidget *ConfWidgetCombobox::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetCombobox(item, parent);
}

void ConfWidgetCombobox::setSelectItem(const QStringList &texts)
{
    mComboBox->blockSignals(true);
    for (const QString &text : texts) {
        if (mMultiSelect)
            static_cast<MultiSelectComboBox *>(mComboBox)->addItem(text);
        else
            mComboBox->addItem(text);
    }
    mComboBox->blockSignals(false);
    loadConf();
}

void ConfWidgetCombobox::setSelectItem(const QList<const char *> &texts, const QList<int> &values)
{
    mComboBox->blockSignals(true);
    for (int i = 0; i < texts.size(); ++i) {
        int value = i;
        if (!values.isEmpty()) {
            if (i < values.size()) {
                value = values.at(i);
            } else {
                qWarning() << "[ConfWidgetCombobox::setSelectItem] fewer values than texts, using the position"
                           << "key=" << mItem->key() << "index=" << i;
            }
        }
        const QString text = QCoreApplication::translate("QObject", texts.at(i));
        if (mMultiSelect)
            static_cast<MultiSelectComboBox *>(mComboBox)->addItem(text, value);
        else
            mComboBox->addItem(text, value);
    }
    mComboBox->blockSignals(false);
    mItemTexts = texts;
    loadConf();
}

void ConfWidgetCombobox::loadConf()
{
    ConfStorage *store = ConfStorage::instance();
    const QString key = mItem->key();
    mComboBox->blockSignals(true);
    if (mMultiSelect) {
        auto *box = static_cast<MultiSelectComboBox *>(mComboBox);
        const int stored = store->get<qint32>(key);
        for (int i = 0; i < box->count(); ++i) {
            bool checked = false;
            QVariant data;
            box->getItemData(i, checked, data);
            box->setItemChecked(i, (data.toInt() & ~stored) == 0);
        }
    } else if (mItem->type == TypeQString) {
        const int found = mComboBox->findData(store->get<QString>(key), Qt::DisplayRole,
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
        mComboBox->setCurrentIndex(found > 0 ? found : 0);
        refreshLabelState();
    } else if (mItem->type == TypeInt32) {
        mComboBox->setCurrentIndex(
            mComboBox->findData(store->get<qint32>(key), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
        refreshLabelState();
    }
    mComboBox->blockSignals(false);
}

void ConfWidgetCombobox::setValueInt32(int index)
{
    if (index != mComboBox->currentIndex())
        mComboBox->setCurrentIndex(index);
    ConfStorage *store = ConfStorage::instance();
    const QString key = mItem->key();
    if (mItem->type == TypeQString) {
        const QString text = mComboBox->currentText();
        if (text == store->get<QString>(key))
            return;
        store->set<QString>(key, text);
    } else {
        const int value = mComboBox->itemData(index).toInt();
        if (value == store->get<qint32>(key))
            return;
        store->set<qint32>(key, value);
    }
    refreshLabelState();
}

void ConfWidgetCombobox::onMultiSelectionChanged()
{
    ConfStorage::instance()->set<qint32>(mItem->key(), checkedValues(static_cast<MultiSelectComboBox *>(mComboBox)));
    refreshLabelState();
}

void ConfWidgetCombobox::retranslateUi()
{
    ConfigItemWidget::retranslateUi();
    for (int i = 0; i < mItemTexts.size() && i < mComboBox->count(); ++i)
        mComboBox->setItemText(i, QCoreApplication::translate("QObject", mItemTexts.at(i)));
}

} // namespace KvConf
