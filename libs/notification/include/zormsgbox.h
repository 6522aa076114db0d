#pragma once

// The program's modal question and message dialog: a frameless themed panel
// with an optional icon, title, message, extra content, a "Don't ask again"
// box and up to two buttons (confirm and cancel). The box stores nothing;
// callers read the check box after exec() and keep the answer themselves.

#include "zornotification_export.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPoint>

#include <memory>

class QPushButton;
struct ZorMsgBoxForm;

class ZORNOTIFICATION_EXPORT ZorMsgBox : public QDialog
{
    Q_OBJECT
public:
    enum ButtonType { Cancel = 0, Confirm = 1 };
    Q_ENUM(ButtonType)
    enum ButtonTypeColor { Normal = 0, Main = 1, Danger = 2 };
    enum MsgType { Information = 0, Warning = 1 };

    explicit ZorMsgBox(QWidget *parent = nullptr);
    ~ZorMsgBox() override;

    void setTitle(const QString &title);
    // Outside text over the rich-text budget shows as its plain text.
    void setMessage(const QString &message);
    void setRichMessage(const QString &message);
    void setMsgType(MsgType) {}
    void setIcon(const QPixmap &pixmap);
    void addContentWidget(QWidget *widget);
    void setNotAskAgainVisible(bool visible);
    void setNotAskAgainChecked(bool checked);
    void setNotAskAgainText(QString text);
    bool isNotAskAgainChecked() const { return m_notAskAgainChecked; }
    bool isCancelButtonClicked() const { return m_cancelClicked; }
    void setIsTopmost(bool topmost) { m_topmost = topmost; }
    void enableMacPaintedShadow(bool on);

    void setButton(ButtonType type, const QString &text, ButtonTypeColor color = Normal);
    void setDefaultButton(ButtonType type);
    void setButtonAutoClose(ButtonType type, bool autoClose);
    void setButtonEnabled(ButtonType type, bool enabled);
    QPushButton *button(ButtonType type) const;
    QList<QPushButton *> actionButtons() const;
    bool isActionButton(QWidget *widget) const;
    bool toggleActionButtonFocus(Qt::FocusReason reason);

    int exec() override;
    // However the box is shown (exec, open or show), it is styled first.
    void setVisible(bool visible) override;
    void updateQSS();
    double pixelRatio() const { return m_pixelRatio; }

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButton button0,
                                               QMessageBox::StandardButton button1);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes
                                                                                       | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

Q_SIGNALS:
    void sigButtonClicked(ZorMsgBox::ButtonType btnType);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void applyDefaultButton();

    QPoint m_dragStartPoint;
    QPoint m_dragStartPos;
    bool m_topmost = true;
    bool m_cancelClicked = false;
    double m_pixelRatio = 1.0;
    bool m_paintedShadow = false;
    bool m_styled = false;
    bool m_notAskAgainChecked = false;
    bool m_confirmAutoClose = true;
    bool m_cancelAutoClose = true;
    ButtonType m_defaultButton = Confirm;
    std::unique_ptr<ZorMsgBoxForm> m_form;
};
