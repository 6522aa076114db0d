#pragma once

// The card of one code found in a capture: its kind as title, the decoded
// text, "Copy text" and, for web addresses, "Open link".

#include <zorqrcode.h>
#include <zorshadow.h>

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class QRCodePopupWidget : public QFrame
{
    Q_OBJECT
public:
    QRCodePopupWidget(const QString &text, double pixelRatio, CodeType type, QWidget *parent = nullptr);

    void refreshLayout();
    void adjustTextEditHeight();
    QSize contentSize() const;
    int shadowMargin() const { return m_shadowMargin; }
    void updateTextInteractionState();
    QPlainTextEdit *textEdit() const { return m_textEdit; }
    QPushButton *linkButton() const { return m_linkButton; }
    QPushButton *copyButton() const { return m_copyButton; }
    QWidget *closeButton() const { return m_closeButton; }

    // Whole-text web addresses get "Open link".
    static bool isLink(const QString &text);

public Q_SLOTS:
    void onCopy();
    void onLink();

Q_SIGNALS:
    void sigActionFinish();
    void sigClose();
    void sigMouseEnter();
    void sigMouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int scaled(double value) const { return qRound(value * m_pixelRatio); }
    QPushButton *createActionButton(const QString &name, ushort glyph, const QString &text);

    QString m_text;
    double m_pixelRatio = 1;
    CodeType m_type = CodeType::Unknown;
    int m_shadowMargin = 8;
    QFrame *m_container = nullptr;
    QFrame *m_textFrame = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QPushButton *m_copyButton = nullptr;
    QPushButton *m_linkButton = nullptr;
    QWidget *m_closeButton = nullptr;
    RoundedRectShadowCache m_shadowCache;
};
