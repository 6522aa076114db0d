#pragma once

#include "zorformularec_export.h"

#include <QFont>
#include <QRawFont>

#include <memory>
#include <string>

class QPainter;

// The math typesetter: LaTeX in, a laid-out formula out, drawn through a
// small painting interface so that tests can record it and SVG output can
// turn every glyph into an outline.
namespace tex {

class Box;

// One font at one pixel size: the math font (glyphs by index through its
// raw font) or a UI font for text runs.
class ZORFORMULAREC_EXPORT Font_qt
{
public:
    Font_qt(const QFont &font, const QRawFont &rawFont = QRawFont());
    QFont getQFont() const { return m_font; }
    const QRawFont &rawFont() const { return m_rawFont; }

private:
    QFont m_font;
    QRawFont m_rawFont;
};

class ZORFORMULAREC_EXPORT Graphics2D
{
public:
    virtual ~Graphics2D();
    virtual void setColor(quint32 argb) = 0;
    virtual quint32 getColor() const = 0;
    virtual void setStrokeWidth(float width) = 0;
    virtual void setFont(const Font_qt *font) = 0;
    virtual const Font_qt *getFont() const = 0;
    virtual void translate(float dx, float dy) = 0;
    virtual void scale(float sx, float sy) = 0;
    // A code point or a text run of the current font, its baseline at y.
    virtual void drawChar(wchar_t c, float x, float y) = 0;
    virtual void drawText(const std::wstring &text, float x, float y) = 0;
    // A glyph of the current font's raw font by its index.
    virtual void drawGlyph(quint32 glyph, float x, float y) = 0;
    virtual void drawLine(float x1, float y1, float x2, float y2) = 0;
    virtual void drawRect(float x, float y, float w, float h) = 0;
    virtual void fillRect(float x, float y, float w, float h) = 0;
};

// Paints on a QPainter the caller owns.
class ZORFORMULAREC_EXPORT Graphics2D_qt : public Graphics2D
{
public:
    explicit Graphics2D_qt(QPainter *painter);
    QPainter *getQPainter() const { return m_painter; }

    void setColor(quint32 argb) override;
    quint32 getColor() const override { return m_color; }
    void setStrokeWidth(float width) override;
    void setFont(const Font_qt *font) override { m_font = font; }
    const Font_qt *getFont() const override { return m_font; }
    void translate(float dx, float dy) override;
    void scale(float sx, float sy) override;
    void drawChar(wchar_t c, float x, float y) override;
    void drawText(const std::wstring &text, float x, float y) override;
    void drawGlyph(quint32 glyph, float x, float y) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawRect(float x, float y, float w, float h) override;
    void fillRect(float x, float y, float w, float h) override;

private:
    QPainter *m_painter;
    const Font_qt *m_font = nullptr;
    quint32 m_color = 0xff000000;
    float m_strokeWidth = 1.0f;
};

// Writes glyphs and text as filled outlines, so an SVG needs no fonts.
class ZORFORMULAREC_EXPORT Graphics2D_qt_svg : public Graphics2D_qt
{
public:
    using Graphics2D_qt::Graphics2D_qt;
    void drawChar(wchar_t c, float x, float y) override;
    void drawText(const std::wstring &text, float x, float y) override;
    void drawGlyph(quint32 glyph, float x, float y) override;
};

// One laid-out formula.
class ZORFORMULAREC_EXPORT TeXRender
{
public:
    TeXRender(std::shared_ptr<Box> box, float insets);
    ~TeXRender();
    int getWidth() const;
    int getHeight() const;
    // Distance from the top to the first line's baseline, in pixels.
    float getBaseline() const;
    void setForeground(quint32 argb) { m_foreground = argb; }
    quint32 getForeground() const { return m_foreground; }
    void draw(Graphics2D &g, int x, int y) const;

private:
    std::shared_ptr<Box> m_box;
    float m_insets;
    quint32 m_foreground = 0xff000000;
};

class ZORFORMULAREC_EXPORT LaTeX
{
public:
    // Loads the math font from the resources under `root`; false when it is missing.
    static bool init(const std::string &root);
    static bool isInited();
    // A new layout the caller owns, or null when the text is longer than
    // kFormulaMaxLength, holds an unknown command, nests too deep or cannot
    // be laid out. Never throws.
    static TeXRender *parse(const std::wstring &latex, int width, float textSize, float lineSpace, quint32 foreground);
};

} // namespace tex
