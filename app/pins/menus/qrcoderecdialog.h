#pragma once

// The QR code result window of picture pins: the codes found on the left
// (a summary row first), the chosen text on the right, Copy, and Open Link
// for http, https and ftp links (and "www." names), opened only when the
// button is clicked.

#include "zorqrcode.h"

#include <QDialog>
#include <QImage>
#include <QListWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

class ZorQRCodeListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit ZorQRCodeListWidget(QWidget *parent = nullptr);
    void setQRCodeList(const QStringList &codes);
    void setPixelRatio(double ratio) { m_pixelRatio = ratio; }
    void setSelectedIndex(int index);
    void removeQRCodeAtIndex(int index);

Q_SIGNALS:
    void qrCodeItemClicked(int index);

public Q_SLOTS:
    void refreshList();

private:
    QStringList m_codes;
    double m_pixelRatio = 1.0;
};

class QRCodeRecDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QRCodeRecDialog(QWidget *parent = nullptr);

    void recognize(const QImage &image);
    static bool isValidUrl(const QString &text);
    // How a link is handed to the desktop; tests replace it.
    using LinkOpener = std::function<bool(const QUrl &)>;
    static void setLinkOpenerForTests(LinkOpener opener);

    ZorQRCodeListWidget *list() const { return m_list; }
    QString contentText() const;
    bool isOpenLinkShown() const;
    bool isCopyEnabled() const;
    int buttonSpacing() const;

public Q_SLOTS:
    void onQRCodeItemSelected(int index);
    void onCopyClicked();
    void onOpenLinkClicked();
    void onScreenChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void initUI();
    void updateButtonStates();
    void updatePixelRatio();
    void applyRatioSizes();

    QImage m_image;
    QRCodeResult m_result;
    int m_selectedIndex = -1;
    double m_pixelRatio = 1.0;
    double m_buttonSpacing = 10.0;
    QWidget *m_leftWidget = nullptr;
    ZorQRCodeListWidget *m_list = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_openLink = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QSplitter *m_splitter = nullptr;
};
