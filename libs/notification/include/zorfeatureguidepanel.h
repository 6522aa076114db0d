#pragma once

// A one-off hint bubble pointing at a control: title, description, a
// highlighted line, an optional "Don't show again" box and up to two
// buttons. Shown only by present(), until dismiss(); the don't-show-again
// choice is kept in the local store under the caller's key.

#include "zornotification_export.h"

#include "floatpanel.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class ZorIconButton;

class ZORNOTIFICATION_EXPORT ZorFeatureGuidePanel : public FloatPanel
{
    Q_OBJECT
public:
    explicit ZorFeatureGuidePanel(QWidget *parent = nullptr);
    ~ZorFeatureGuidePanel() override;

    void setAnchorWidgets(QWidget *anchor, QWidget *attach);
    void setTitleText(const QString &text);
    void setDescriptionText(const QString &text);
    void setHighlightText(const QString &text);
    void setNoShowText(const QString &text, const QString &key);
    void setButtonTexts(const QString &acceptText, const QString &cancelText);
    void present();
    void dismiss();
    void alignToAnchorWidgets();
    bool isNoShowChecked() const;
    void applyHighlightText();
    void applyCloseButtonStyle();

    QLabel *highlightLabel() const { return m_highlight; }
    QWidget *buttonRow() const { return m_buttonRow; }

    // The highlight line as rich text: a leading bold part in `strong`, the
    // rest in `muted`, everything else shown literally.
    static QString highlightHtml(const QString &text, const QColor &strong, const QColor &muted);

Q_SIGNALS:
    void sigAccepted();
    void sigCancelled();

public Q_SLOTS:
    void updateQSS() override;

private:
    void setupUi();
    void refreshButtonRow();
    void onButton(bool accepted);

    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_highlight = nullptr;
    ZorIconButton *m_close = nullptr;
    QCheckBox *m_noShow = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_buttonRow = nullptr;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_attach;
    QString m_highlightText;
    QString m_noShowKey;
};
