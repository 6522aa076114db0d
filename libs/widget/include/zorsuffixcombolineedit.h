#pragma once

// A line edit with a small suffix list embedded at its right end: the name
// is typed, the file format picked, and the text never holds the suffix.

#include "zorwidget_export.h"

#include <QLineEdit>

class QFrame;
class ZorComboBox;

class ZORWIDGET_EXPORT ZorSuffixComboLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZorSuffixComboLineEdit(QWidget *parent = nullptr);

    // Swaps a form's plain edit for this class in place; null for null.
    static ZorSuffixComboLineEdit *replaceLineEdit(QLineEdit *edit);
    void setSuffixes(const QStringList &suffixes);
    void setCurrentSuffix(const QString &suffix);
    ZorComboBox *suffixSelector() const { return m_selector; }
    QFrame *separator() const { return m_separator; }

Q_SIGNALS:
    void sigSuffixSelected(const QString &suffix);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initSuffixSelector();
    void applySeparatorStyle();
    void updateSuffixSelectorGeometry();
    int scaled(int n) const;

    ZorComboBox *m_selector = nullptr;
    QFrame *m_separator = nullptr;
};
