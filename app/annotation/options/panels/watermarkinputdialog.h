#pragma once

// Where the watermark text is typed: several lines, with date and time
// placeholders from a menu. Every edit is reported at once, so the
// watermark follows the typing.

#include <QDialog>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class WatermarkInputDialog : public QDialog
{
    Q_OBJECT
public:
    // One entry of the add-time menu.
    struct TimeFormat
    {
        const char *format;      // inserted into the text
        const char *shortName;   // on the menu and the button
        const char *description; // the tool tip
    };
    static const QList<TimeFormat> &timeFormats();
    static constexpr const char *kLastTimeFormatKey = "Watermark.LastTimeFormat";
    static constexpr const char *kDefaultTimeFormat = "$yyyy-MM-dd HH:mm:ss$";

    // The parent is not used: the dialog is a window of its own.
    explicit WatermarkInputDialog(const QString &text, QWidget *parent = nullptr);
    ~WatermarkInputDialog() override;

    QString text() const;
    QString selectedTimeFormat() const { return mSelectedTimeFormat; }
    QPlainTextEdit *textEdit() const { return mEdit; }
    QToolButton *addTimeButton() const { return mAddTime; }

    void addTime();
    void addTime(const QString &text);
    void setSelectedTimeFormat(const QString &format);

Q_SIGNALS:
    void sigTextChange(const QString &text);

private:
    void initTimeFormatMenu();
    void updateQss();

    QPlainTextEdit *mEdit = nullptr;
    QLabel *mTimeLabel = nullptr;
    QToolButton *mAddTime = nullptr;
    QPushButton *mApply = nullptr;
    QPushButton *mCancel = nullptr;
    QString mSelectedTimeFormat;
};
