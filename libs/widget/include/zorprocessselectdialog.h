#pragma once

// Picks programs by their running processes: the windowed ones above, the
// background ones below, a search field and a refresh; the chosen entries
// (executable paths, names or wildcard patterns typed by hand) on the right.
// Closing always accepts; the caller stores processList() when isChanged().

#include "zordialog.h"
#include "zorwidget_export.h"

#include <QStringList>

#include <memory>

struct ProcessEntry;
struct ZorProcessSelectDialogPrivate;

class ZORWIDGET_EXPORT ZorProcessSelectDialog : public ZorDialog
{
    Q_OBJECT
public:
    explicit ZorProcessSelectDialog(const QString &list, QWidget *parent = nullptr);
    ~ZorProcessSelectDialog() override;

    bool isChanged() const;
    QString processList() const;
    QStringList currentList() const;

    void refreshProcessList(bool emitSignal);
    void refreshSelectedProcesses();
    void filterProcessItems();
    void selectFromFile();
    void manualInput();
    void setProcessSelected(const QString &entry, bool selected);
    void editSelectedProcess(const QString &oldEntry, const QString &text);
    void syncProcessItems();
    // Adds a chosen program file; false for a path the comma-joined list
    // could not hold (one with a comma in it).
    bool addProgramFile(const QString &path);
    // Adds typed text: one entry per comma-separated part.
    void addTypedEntries(const QString &text);
    void reject() override;

Q_SIGNALS:
    void sigRefreshSucceeded();

private:
    std::unique_ptr<ZorProcessSelectDialogPrivate> d;
};
