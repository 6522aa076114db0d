#pragma once

// The tray icon's artwork, drawn for each size the tray asks for (and
// offered at the sizes panels ask, so a panel that takes a listed picture
// finds its own size among them): the
// program's silhouette tinted for the desktop's appearance or in the user's
// colour, the full-colour icon, or an image file of the user's choice, with
// a mark in the bottom-right quarter while global shortcuts are off.

#include <QColor>
#include <QIconEngine>
#include <QPixmap>

#include <functional>

// What the icon depends on, read at each render.
struct TrayIconLook
{
    QString setting = QStringLiteral("auto"); // "auto", "color", "src" or an image path
    QColor color;                             // the silhouette colour for "color"
    int systemTheme = 2;                      // SystemThemeType: 0 light, 1 dark, 2 neither
    bool shortcutsOff = false;                // draws the disabled-shortcut mark
};

class TrayIconEngine : public QIconEngine
{
public:
    using LookSource = std::function<TrayIconLook()>;

    // Without a source the look comes from the program's settings.
    explicit TrayIconEngine(LookSource source = LookSource());
    ~TrayIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    // 16, 22, 24, 32, 48 and 64 px: a StatusNotifierItem panel is handed
    // these pictures and scales the nearest one to its slot.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;

    // How often the artwork was drawn; a size asked for again is reused.
    int renderCount() const { return m_renderCount; }

    // The look from the program's settings and the desktop's appearance.
    static TrayIconLook currentLook();

private:
    void refreshIcon(const QSize &size);

    LookSource m_source;
    QPixmap m_pixmap;
    QSize m_renderedSize;
    int m_renderCount = 0;
};
