#include "zordialogutils.h"

#include "zormonitors.h"
#include "zorscreenutils.h"
#include "zortranslucency.h"
#include "zorwindowfocus.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFontDialog>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPointer>
#include <QScreen>

namespace {

// The scene showing the widget, or one of its ancestors, through a proxy.
QGraphicsScene *proxyScene(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (QGraphicsProxyWidget *proxy = w->graphicsProxyWidget())
            return proxy->scene();
    }
    return nullptr;
}

// A shown but invisible window that gives a file dialog its parent and
// position. Without a compositor it is never mapped: an opacity-0 window
// would show as an opaque rectangle there.
QWidget *createAnchor(QWidget *owner, const QRect &geometry)
{
    auto *anchor = new QWidget(owner, Qt::Tool | Qt::FramelessWindowHint);
    anchor->setAttribute(Qt::WA_ShowWithoutActivating);
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setAttribute(Qt::WA_NoSystemBackground);
    anchor->setFocusPolicy(Qt::NoFocus);
    anchor->setWindowOpacity(0);
    anchor->setGeometry(geometry);
    if (ZorWidget::TranslucencyAvailable())
        anchor->show();
    return anchor;
}

// Runs a file dialog and reads it only when it outlived the run.
QString runFileDialog(QFileDialog *dialog, QString *selectedFilter, const char *function)
{
    QPointer<QFileDialog> guard(dialog);
    const int result = dialog->exec();
    if (!guard) {
        qWarning().noquote() << QString("[DialogUtils::%1] File dialog was destroyed with its parent").arg(function);
        return QString();
    }
    QString path;
    if (result == QDialog::Accepted) {
        if (selectedFilter)
            *selectedFilter = dialog->selectedNameFilter();
        const QStringList files = dialog->selectedFiles();
        path = files.value(0);
    }
    dialog->deleteLater();
    return path;
}

} // namespace

QColor getColorByDialog(const QColor &initial, QWidget *parent, const QString &title,
                        const std::function<void(const QColor &)> &onChanged,
                        QColorDialog::ColorDialogOptions options, bool *cancelled)
{
    QPointer<QGraphicsScene> scene = proxyScene(parent);
    QGraphicsItem *focusItem = nullptr;
    if (scene) {
        focusItem = scene->focusItem();
        parent = nullptr;
    }
    QPointer<QColorDialog> dialog = new QColorDialog(initial, parent);
    if (onChanged) {
        QObject::connect(dialog, &QColorDialog::currentColorChanged, dialog, [scene, focusItem, onChanged](const QColor &c) {
            if (scene && focusItem && scene->focusItem() != focusItem)
                scene->setFocusItem(focusItem, Qt::OtherFocusReason);
            onChanged(c);
        });
    }
    dialog->setOptions(options);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    const int result = dialog->exec();
    if (!dialog) {
        qWarning() << "[DialogUtils::getColorByDialog] Color dialog was destroyed with its parent";
        if (cancelled)
            *cancelled = true;
        return initial;
    }
    const bool accepted = result == QDialog::Accepted;
    if (cancelled)
        *cancelled = !accepted;
    const QColor chosen = accepted ? dialog->selectedColor() : initial;
    dialog->deleteLater();
    return chosen;
}

QFont getFontrByDialog(const QFont &initial, QWidget *parent, const QString &title, bool *ok)
{
    QPointer<QFontDialog> dialog = new QFontDialog(initial, parent);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFixedSize(dialog->sizeHint());
    const int result = dialog->exec();
    if (!dialog) {
        qWarning() << "[DialogUtils::getFontrByDialog] Font dialog was destroyed with its parent";
        if (ok)
            *ok = false;
        return initial;
    }
    const bool accepted = result == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    const QFont chosen = accepted ? dialog->selectedFont() : initial;
    dialog->deleteLater();
    return chosen;
}

QString GetSaveFileNameByDialog(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter, QString *selectedFilter, QFileDialog::Options options,
                                bool centerOnScreen)
{
    QPointer<QWidget> anchor;
    QWidget *dialogParent = parent;
    QRect area;
    if (!parent || centerOnScreen) {
        area = ZorMonitors::underPointer().geometry;
        // A window manager keeps a dialog above the window it is transient
        // for, one that floats above the others too, but not above a window
        // it never saw: a shown parent owns the dialog itself while no
        // anchor can map.
        const bool parentOwns = parent && parent->window()->isVisible() && !ZorWidget::TranslucencyAvailable();
        if (!area.isEmpty() && !parentOwns) {
            const QSize half(std::max(1, area.width() / 2), std::max(1, area.height() / 2));
            QRect rect(QPoint(), half);
            rect.moveCenter(area.center());
            anchor = createAnchor(parent, rect);
            dialogParent = anchor;
        }
    } else if (QWidget *window = parent->window(); window && !window->isVisible() && window->frameGeometry().isValid()) {
        anchor = createAnchor(parent, window->frameGeometry());
        dialogParent = anchor;
    }

    auto *dialog = new QFileDialog(dialogParent, caption, directory, filter);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOptions(options);
    if (selectedFilter)
        dialog->selectNameFilter(*selectedFilter);
    if (anchor || centerOnScreen)
        dialog->setWindowModality(Qt::ApplicationModal);
    else
        dialog->setWindowModality(dialogParent ? Qt::WindowModal : Qt::NonModal);
    if (!area.isEmpty()) {
        const QRect frame = dialog->frameGeometry();
        const QPoint center = area.center();
        dialog->move(center.x() - frame.width() / 2, center.y() - frame.height() / 2);
    }
    const QString path = runFileDialog(dialog, selectedFilter, "GetSaveFileNameByDialog");
    if (anchor)
        anchor->deleteLater();
    return path;
}

QString GetSaveFileNameByDialog(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return GetSaveFileNameByDialog(parent, caption, directory, filter, selectedFilter, options, false);
}

namespace {

QString runOpenDialog(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                      QString *selectedFilter, QFileDialog::Options options, QFileDialog::FileMode mode,
                      const char *function)
{
    auto *dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setFileMode(mode);
    dialog->setOptions(options);
    dialog->setWindowModality(Qt::WindowModal);
    return runFileDialog(dialog, selectedFilter, function);
}

} // namespace

QString GetOpenFileNameByDialog(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenDialog(parent, caption, directory, filter, selectedFilter, options, QFileDialog::ExistingFile,
                         "GetOpenFileNameByDialog");
}

QString GetExistingDirectoryByDialog(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter, QString *selectedFilter, QFileDialog::Options options)
{
    return runOpenDialog(parent, caption, directory, filter, selectedFilter, options, QFileDialog::Directory,
                         "GetExistingDirectoryByDialog");
}

void closeGlobalDialog()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal->windowModality() != Qt::ApplicationModal)
        return;
    modal->close();
    stopModal();
}
