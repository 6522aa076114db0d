#pragma once

// The colour palette: a main colour swatch next to the user's colours, or,
// in editing mode, the user's colours with add and delete buttons. The
// colours travel as a palette string ("#rrggbb," or "#aarrggbb," each).

#include "zorcolorpalette_export.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QWheelEvent;
class ZorColorBlock;
class ZorColorBlockMain;
class ZorColorBlockListWidget;

enum ZorColorPaletteShape { ZorColorPaletteCircle = 0, ZorColorPaletteRoundedSquare = 1 };

class ZORCOLORPALETTE_EXPORT ZorColorPalette : public QWidget
{
    Q_OBJECT
public:
    enum LayoutType { LayoutAuto = 0, LayoutSingleLine = 1, LayoutDoubleLine = 2 };

    struct Params
    {
        int size = 32;
        int mode = 0; // 0 with a main swatch, 1 editing
        QString palette;
        LayoutType layout = LayoutAuto;
        ZorColorPaletteShape shape = ZorColorPaletteRoundedSquare;
        int display = 0;
    };

    // More colours than this are never read back from a palette string, so
    // the editor stops adding there.
    static constexpr int MaxColors = 51;

    explicit ZorColorPalette(Params params, QWidget *parent = nullptr);
    ~ZorColorPalette() override;

    void setMainColor(QColor color, bool notify);
    QColor getMainColor() const;
    void setPaletteString(const QString &palette);
    void setPaletteLayout(int layout);
    void setPaletteChangedCallback(std::function<void(const QString &)> callback);
    int mode() const { return m_mode; }
    int size() const { return m_size; }

    // Edits from the swatches; each is reported (see onPaletteChanged).
    void setWaitingColor(int index, const QColor &color);
    void exchangeColor(int from, int to);
    void deleteColor(int index);
    void onAddColorButtonClicked();

    ZorColorBlockListWidget *colorList() const { return m_list; }
    ZorColorBlockMain *mainBlock() const { return m_mainBlock; }
    QPushButton *addButton() const { return m_addButton; }
    // Identifies this palette in the drags its swatches start.
    quint64 dragId() const { return m_dragId; }

    static void setMainThemeColor(const QColor *color);
    static const QColor *mainThemeColor();
    static QBrush getTranstiledBrush(int cellSize);

Q_SIGNALS:
    void sigMainColorChanged(QColor color);

public Q_SLOTS:
    void applyWheelEvent(QWheelEvent *event);

private:
    void onPaletteChanged();
    void refreshAddButton();

    int m_layout;
    int m_size;
    int m_mode;
    Params m_params;
    QHBoxLayout *m_row = nullptr;
    ZorColorBlockMain *m_mainBlock = nullptr;
    ZorColorBlockListWidget *m_list = nullptr;
    QPushButton *m_addButton = nullptr;
    bool m_changed = false;
    std::function<void(const QString &)> m_callback;
    quint64 m_dragId;

    static const QColor *mMainColor;
};

class ZORCOLORPALETTE_EXPORT ZorColorBlockListWidget : public QWidget
{
    Q_OBJECT
public:
    ZorColorBlockListWidget(ZorColorPaletteShape shape, int size, const QString &palette, int layout,
                            QWidget *parent = nullptr);
    ~ZorColorBlockListWidget() override;

    void setColorListByString(const QString &palette);
    void setColorList(const QList<QColor> &colors);
    void layoutColorBlock(int layout);
    QList<QColor> getColorList() const;
    QString getColorListString() const;
    ZorColorBlock *getColorBlock(int index) const;
    void addColor(const QColor &color);
    void deleteColor(int index);
    int getColorBlockCount() const { return m_blocks.size(); }

    static QString colorListToString(const QList<QColor> &colors);
    static QList<QColor> stringToColorList(const QString &palette);

private:
    QList<ZorColorBlock *> m_blocks;
    int m_size;
    int m_layout;
    ZorColorPaletteShape m_shape;
};

class ZORCOLORPALETTE_EXPORT ZorColorDeleteButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZorColorDeleteButton(ZorColorPalette *palette);

public Q_SLOTS:
    void onClicked();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    ZorColorPalette *m_palette;
};

class ZORCOLORPALETTE_EXPORT ZorColorGapLine : public QWidget
{
    Q_OBJECT
public:
    ZorColorGapLine(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};
