#pragma once

// The windows over pin groups: the management window (list, rename,
// recolour, reorder by dragging, remove, clear, create) and the switcher
// popup that the group-switch command steps through. Both list the groups
// with the same builder and row painter.

#include <QMainWindow>
#include <QStyledItemDelegate>

class ColorSelectButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QTimer;

// Paints a group row: bold for the current group, and the pin counts at
// the row's right end.
class ItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class PinGroupManageWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Opens the one management window, or raises it.
    static void popup();
    static PinGroupManageWindow *current();
    // Rebuilds a group list for a pixel ratio, reusing rows whose ids line up.
    static void syncList(QListWidget *list, double pixelRatio, bool markCurrent);

    explicit PinGroupManageWindow(QWidget *parent = nullptr);
    ~PinGroupManageWindow() override;

    void onCurrentRowChanged(int row);
    void onApplyConf();
    void onPinGroupRangeChanged();
    void onRemoveConf();
    void onCreate();
    void onClearGroup();
    void updateQss();

    QListWidget *list() const { return m_list; }
    QLineEdit *nameEdit() const { return m_name; }
    QCheckBox *colorBox() const { return m_setColor; }
    ColorSelectButton *colorButton() const { return m_color; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *defaultNote() const { return m_defaultNote; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *removeButton() const { return m_remove; }

protected:
    // Escape closes the window, as every other window of the program.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString selectedGroupId() const;

    QListWidget *m_list = nullptr;
    QPushButton *m_create = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_setColor = nullptr;
    ColorSelectButton *m_color = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_apply = nullptr;
    QLabel *m_defaultNote = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_clear = nullptr;
    double m_pixelRatio = 1.0;
};

class PinGroupWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kCountdownMs = 1000;
    static constexpr int kFadeMs = 150;
    static constexpr int kModifierPollMs = 100;

    PinGroupWindow(int startRow, QWidget *parent = nullptr);

    void switchToNextGroup();
    void exit(bool apply);
    bool isCountdownMode() const { return m_countdownMode; }
    QListWidget *list() const { return m_list; }
    QProgressBar *progress() const { return m_progress; }
    // Test seam: the modifiers the hold mode watches.
    static void setModifierReaderForTests(std::function<Qt::KeyboardModifiers()> reader);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initAnimation();
    void updateQss();

    QListWidget *m_list = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_countdownMode = false;
    bool m_exiting = false;
    QPropertyAnimation *m_opacityAnimation = nullptr;
    QPropertyAnimation *m_progressAnimation = nullptr;
};
