#pragma once

// The application chooser's running-process list and its row widgets.

#include "zordialog.h"
#include "zorelidedlabel.h"
#include "zorwidget_export.h"

#include <QLabel>
#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class ZorIconButton;

struct ZORWIDGET_TESTS_EXPORT ProcessEntry
{
    qint64 pid = 0;
    QString fileName;
    QString filePath;
    QString bundlePath;
    QString bundleName;
    bool hasWindow = false;

    QString key() const { return filePath.isEmpty() ? fileName : filePath; }
    // No application bundles here: a program is named by its file name.
    QString displayName() const;
};

// Running processes with their executables, one entry per executable path
// (ignoring case; the first pid wins), windowed ones first, then by name.
ZORWIDGET_TESTS_EXPORT QList<ProcessEntry> ZorListProcesses(const QString &procFolder, const QSet<qint64> &windowed);
ZORWIDGET_TESTS_EXPORT QList<ProcessEntry> ZorMergeProcessEntries(const QList<ProcessEntry> &raw);
// The comma-separated entries, trimmed, without repeats ignoring case.
ZORWIDGET_TESTS_EXPORT QStringList ZorParseProcessList(const QString &text);

class SectionDivider : public QWidget
{
public:
    SectionDivider(const QString &caption, double ratio, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    double m_ratio;
};

class ZORWIDGET_TESTS_EXPORT ProcessItemWidget : public QWidget
{
public:
    ProcessItemWidget(const ProcessEntry &entry, bool checked, double ratio,
                      std::function<void(const QString &, bool)> checkedHandler);
    const ProcessEntry &entry() const { return m_entry; }
    QCheckBox *checkBox() const { return m_checkBox; }
    void setCheckedQuietly(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void restyle();

    ProcessEntry m_entry;
    QWidget *m_iconBg = nullptr;
    ZorElidedLabel *m_nameLabel = nullptr;
    ZorElidedLabel *m_fileLabel = nullptr;
    QCheckBox *m_checkBox = nullptr;
    std::function<void(const QString &, bool)> m_checkedHandler;
};

class ZORWIDGET_TESTS_EXPORT SelectedProcessWidget : public QWidget
{
public:
    SelectedProcessWidget(const QString &entry, double ratio,
                          std::function<void(const QString &, const QString &)> editHandler,
                          std::function<void(const QString &)> removeHandler);
    QString labelText() const;
    ZorIconButton *editButton() const { return m_editButton; }
    ZorIconButton *deleteButton() const { return m_deleteButton; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_entry;
    ZorElidedLabel *m_label = nullptr;
    ZorIconButton *m_editButton = nullptr;
    ZorIconButton *m_deleteButton = nullptr;
    std::function<void(const QString &, const QString &)> m_editHandler;
    std::function<void(const QString &)> m_removeHandler;
};

class ZORWIDGET_TESTS_EXPORT ManualInputDialog : public ZorDialog
{
public:
    ManualInputDialog();
    QLineEdit *input() const { return m_input; }

private:
    QLineEdit *m_input = nullptr;
};
