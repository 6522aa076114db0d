#pragma once

// The common pin class every kind derives from: the content hash the
// manager finds repeats by, where a request came from (mouse or key), and
// the script slots every kind answers as "pinwindow".

#include "pincontentdigest.h"
#include "pinwindowmenu.h"

class PinWindow : public PinWindowMenu
{
    Q_OBJECT
public:
    explicit PinWindow(QWidget *parent = nullptr);
    ~PinWindow() override;

    const PinContentDigest &contentDigest() const { return m_contentDigest; }
    void setContentDigest(const PinContentDigest &digest) { m_contentDigest = digest; }

public Q_SLOTS:
    bool copyScreenColorAndApplyToMark();
    void destory();
    void copy();
    void showMarkBar();
    void saveToFile();
    void hideMark();
    void copyImage();
    void copyRawSizeImage();
    void saveRawSizeImage();
    void setWindowShadow(bool enable);
    bool isWindowShadow();
    void undoMark();
    void redoMark();
    virtual void copyOcrText();
    void setMarkItemReoperateEnable(bool enable);
    bool isMarkItemReoperateEnable();
    void setStaysOnTop(bool enable);
    bool isStaysOnTop();
    void switchMarkEditTypeTo(const QString &editType);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Runs a handler with the request marked as coming from the mouse (or
    // the keyboard); the pin may be gone afterwards.
    template <typename Handler> void asMouse(Handler handler);
    template <typename Handler> void asKeyboard(Handler handler);
    // Triggers the entry's action only when its check state differs.
    static void setChecked(QAction *action, bool checked);

    PinContentDigest m_contentDigest;
};
