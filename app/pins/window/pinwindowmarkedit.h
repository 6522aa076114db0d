#pragma once

// Annotation mode of a pin: the same tools as on a capture, in an edit
// session living in the pin's scene, with a floating bar (tools, "Save",
// "Done") that follows the pin; the marks are kept in the pin's mark file.

#include "actionsbar.h"
#include "pinwindowtransfer.h"

#include <QPointer>

class TrigerGraphicEditManage;

class PinWindowMarkEdit : public PinWindowTransfer
{
    Q_OBJECT
public:
    static constexpr const char *kHideMark = "HideMark";

    explicit PinWindowMarkEdit(QWidget *parent = nullptr);
    ~PinWindowMarkEdit() override;

    TrigerGraphicEditManage *getEditManage();
    ActionsBar *actionsBar() const { return m_bar; }
    virtual QRectF getAutoMarkRect(const QPointF &) { return QRectF(0, 0, 0, 0); }
    // Writes the marks to the pin's mark file.
    bool saveToFile();
    void saveData() override;

    Q_INVOKABLE bool isMarkEnable() const { return !m_bar.isNull(); }
    Q_INVOKABLE virtual void setMarkEnable(bool enable);
    Q_INVOKABLE bool isHideMark() const;
    Q_INVOKABLE void switchMarkEditTypeTo(const QString &name);
    Q_INVOKABLE void setMousePenetration(bool on) override;

Q_SIGNALS:
    void sigDoneBtnClicked();

public Q_SLOTS:
    void setHideMark(bool hide);
    void clearAllMark();

protected:
    void afterInitWithPinDataItem() override;
    bool sceneTakesMouse() const override { return isMarkEnable(); }
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void adjustActionBar();
    void onSigEditModeEnable(bool on);

    QPointer<ActionsBar> m_bar;
    TrigerGraphicEditManage *m_editManage = nullptr;
};
