#pragma once

// What the update code shows outside its own window: the corner
// notification, message boxes and pages opened in the browser. Each goes
// through one function here, so tests can watch what is shown.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

struct ZorUpgradeNotice {
    QString title;
    QString message;
    QString buttonText;
    std::function<void()> onButton;
    int durationMs = -1;   // 0 or less: the notification's default
    QString noAskAgainId;  // the user may turn this notification off
};

namespace ZorUpgradeUi {

using NoticePresenter = std::function<void(const ZorUpgradeNotice &)>;
enum class BoxKind { Information, Warning };
using BoxPresenter = std::function<QMessageBox::StandardButton(BoxKind, QWidget *parent, const QString &title,
                                                               const QString &text, QMessageBox::StandardButtons)>;

// Without a presenter, the program's corner notification.
void setNoticePresenter(NoticePresenter presenter);
void showNotice(const ZorUpgradeNotice &notice);

// Without a presenter, the program's modal message box.
void setBoxPresenter(BoxPresenter presenter);
QMessageBox::StandardButton showBox(BoxKind kind, QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons);

// Opens a page the update service named in the browser, https only; false
// (and a warning) for anything else.
bool openServicePage(const QString &address);

} // namespace ZorUpgradeUi
