#pragma once

// The watermark's text field on the bar: read-only, it shows the first line
// of the text; a click opens the input dialog, whose every edit flows on as
// sigTextChange, and whose Cancel brings the starting text back.

#include "watermarkinputdialog.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

class FloatPanel;
class QAction;
class QDialog;

class WatermarkLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit WatermarkLineEdit(QWidget *parent = nullptr);
    ~WatermarkLineEdit() override;

    // Shows a text without reporting it.
    void setText(const QString &text);
    void cleanText();
    void setPanel(FloatPanel *panel);
    // How an opened dialog is shown; by default it opens on its own.
    void setDialogPresenter(std::function<void(QDialog *)> presenter) { mPresenter = std::move(presenter); }
    WatermarkInputDialog *inputDialog() const { return mDialog; }
    QAction *clearAction() const { return mClearAction; }

Q_SIGNALS:
    void sigTextChange(const QString &text);

public Q_SLOTS:
    void onTextChange(const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QAction *mClearAction = nullptr;
    QPointer<FloatPanel> mPanel;
    QPointer<WatermarkInputDialog> mDialog;
    bool mJustCleared = false;
    std::function<void(QDialog *)> mPresenter;
};
