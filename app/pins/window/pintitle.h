#pragma once

// A pin's title: a one-line label in a small window of its own, hanging
// just below (or above) the pin and following it. It is changed through an
// input dialog, never typed into in place.

#include <QLineEdit>

class PinWindowTransfer;

class PinTitle : public QLineEdit
{
    Q_OBJECT
public:
    // Beside the program, for trying styles out in development builds.
    static constexpr const char *kOverrideQssPath = "./res/qss/PinTitle.qss";

    explicit PinTitle(PinWindowTransfer *owner);

    void setText(const QString &title);
    void enterChangeTitleState();
    void updateGeo();
    void updateQss();
    void onTitleChanged();
    // The style sheet before the dialect is applied: the override file in
    // development builds when it exists, else the built-in one.
    static QString styleSource();
    // Test seam: answers the input dialog (false: cancelled).
    using TitleAsker = std::function<bool(QString *title)>;
    static void setTitleAskerForTests(TitleAsker asker);

Q_SIGNALS:
    void sigTitleChangedByUser(const QString &title);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyTitle(const QString &title);
    void giveFocusToOwner();

    PinWindowTransfer *m_owner;
    double m_stylePixelRatio = -1.0;
    QSize m_size;
};
