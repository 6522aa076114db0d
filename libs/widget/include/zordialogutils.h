#pragma once

// Modal colour, font and file dialogs with the placement, modality and
// clean-up rules every window shares. Each call blocks in a nested event
// loop; the caller's own windows may receive events, or die, meanwhile.

#include "zorwidget_export.h"

#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFont>
#include <QString>

#include <functional>

class QWidget;

// The chosen colour; on Cancel the initial one with *cancelled set.
ZORWIDGET_EXPORT QColor getColorByDialog(const QColor &initial, QWidget *parent = nullptr,
                                         const QString &title = QString(),
                                         const std::function<void(const QColor &)> &onChanged = {},
                                         QColorDialog::ColorDialogOptions options = QColorDialog::ColorDialogOptions(),
                                         bool *cancelled = nullptr);

// The chosen font; on Cancel the initial one with *ok set to false.
ZORWIDGET_EXPORT QFont getFontrByDialog(const QFont &initial, QWidget *parent = nullptr,
                                        const QString &title = QString(), bool *ok = nullptr);

// A save dialog, modal over the whole program when it has no parent or is
// centred on the screen under the pointer (centerOnScreen), else over its
// parent's window.
// Contract: a dialog opened from a shown window stands above that window,
// also above one that floats above the others: it is owned by the window
// itself, or by an anchor over it that maps (a compositor runs); never by
// one that does not map, which the window manager would not keep it above.
// A parent that is not shown gives its place to an anchor.
// Callers: app/ocr and app/translate (speech audio, centred on the screen),
// app/output, app/tablerec, app/longshotwindow, app/recording,
// app/settingspages.
ZORWIDGET_EXPORT QString GetSaveFileNameByDialog(QWidget *parent, const QString &caption, const QString &directory,
                                                 const QString &filter, QString *selectedFilter,
                                                 QFileDialog::Options options, bool centerOnScreen);
ZORWIDGET_EXPORT QString GetSaveFileNameByDialog(QWidget *parent = nullptr, const QString &caption = QString(),
                                                 const QString &directory = QString(),
                                                 const QString &filter = QString(), QString *selectedFilter = nullptr,
                                                 QFileDialog::Options options = QFileDialog::Options());
ZORWIDGET_EXPORT QString GetOpenFileNameByDialog(QWidget *parent = nullptr, const QString &caption = QString(),
                                                 const QString &directory = QString(),
                                                 const QString &filter = QString(), QString *selectedFilter = nullptr,
                                                 QFileDialog::Options options = QFileDialog::Options());
ZORWIDGET_EXPORT QString GetExistingDirectoryByDialog(QWidget *parent = nullptr, const QString &caption = QString(),
                                                      const QString &directory = QString(),
                                                      const QString &filter = QString(),
                                                      QString *selectedFilter = nullptr,
                                                      QFileDialog::Options options = QFileDialog::Options());

// Ends the application-modal dialog that is open, if any.
ZORWIDGET_EXPORT void closeGlobalDialog();
