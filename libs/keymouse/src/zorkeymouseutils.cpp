#include "zorkeymouseutils.h"
#include "zorkeymouseutils_p.h"

#include <QCursor>
#include <QDateTime>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVector>
#include <QWheelEvent>

#include <functional>

namespace {

struct WidthPair
{
    QVector<int> full;
    QVector<int> half;
};

const WidthPair &punctuationPair()
{
    static const WidthPair pair = {
        {0xFF0C, 0x3002, 0xFF01, 0xFF08, 0xFF09, 0x3001, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3B, 0xFF3D,
         0xFF5E, 0x2018, 0x2019, 0x201C, 0x201D, 0x300A, 0x300B, 0x3008, 0x3009, 0x3010, 0x3011},
        {0x2C, 0x2E, 0x21, 0x28, 0x29, 0x2C, 0x3A, 0x3B, 0x3F, 0x5B, 0x5D,
         0x7E, 0x27, 0x27, 0x22, 0x22, 0xAB, 0xBB, 0x2039, 0x203A, 0x5B, 0x5D}};
    return pair;
}

const WidthPair &symbolPair()
{
    static const WidthPair pair = [] {
        WidthPair p;
        p.half = {0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2A, 0x2B, 0x2D, 0x2E, 0x2F,
                  0x3C, 0x3D, 0x3E, 0x40, 0x5C, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D};
        for (int h : p.half)
            p.full.append(h + 0xFEE0);
        return p;
    }();
    return pair;
}

// Looks `cp` up in column `from` of the symbol pair, then the punctuation
// pair; the first hit gives the entry of column `to` at the same index.
int mapThroughPairs(int cp, bool fromFull)
{
    for (const WidthPair *pair : {&symbolPair(), &punctuationPair()}) {
        const QVector<int> &from = fromFull ? pair->full : pair->half;
        const QVector<int> &to = fromFull ? pair->half : pair->full;
        const int index = from.indexOf(cp);
        if (index >= 0)
            return to.at(index);
    }
    return cp;
}

QString mapUnits(const QString &text, const std::function<int(int &)> &map)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        int cp = ch.unicode();
        out.append(QChar(char16_t(map(cp))));
    }
    return out;
}

int modifiersOf(Qt::KeyboardModifiers modifiers)
{
    return int(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

int buttonBit(Qt::MouseButton button, int kind) // kind: 0 click, 1 double click, 2 drag
{
    static const int bits[5][3] = {{0x1, 0x2, 0x80}, {0x4, 0x8, 0x100}, {0x10, 0x20, 0x200},
                                   {0x400, 0x800, 0x1000}, {0x2000, 0x4000, 0x8000}};
    int row = -1;
    switch (button) {
    case Qt::LeftButton: row = 0; break;
    case Qt::RightButton: row = 1; break;
    case Qt::MiddleButton: row = 2; break;
    case Qt::BackButton: row = 3; break;
    case Qt::ForwardButton: row = 4; break;
    default: return 0;
    }
    return bits[row][kind];
}

int symbolToUsKey(int key)
{
    switch (key) {
    case Qt::Key_Exclam: return Qt::Key_1;
    case Qt::Key_QuoteDbl: return Qt::Key_Apostrophe;
    case Qt::Key_NumberSign: return Qt::Key_3;
    case Qt::Key_Dollar: return Qt::Key_4;
    case Qt::Key_Percent: return Qt::Key_5;
    case Qt::Key_Ampersand: return Qt::Key_7;
    case Qt::Key_ParenLeft: return Qt::Key_9;
    case Qt::Key_ParenRight: return Qt::Key_0;
    case Qt::Key_Asterisk: return Qt::Key_8;
    case Qt::Key_Plus: return Qt::Key_Equal;
    case Qt::Key_Colon: return Qt::Key_Semicolon;
    case Qt::Key_Less: return Qt::Key_Comma;
    case Qt::Key_Greater: return Qt::Key_Period;
    case Qt::Key_Question: return Qt::Key_Slash;
    case Qt::Key_At: return Qt::Key_2;
    case Qt::Key_AsciiCircum: return Qt::Key_6;
    case Qt::Key_Underscore: return Qt::Key_Minus;
    case Qt::Key_BraceLeft: return Qt::Key_BracketLeft;
    case Qt::Key_Bar: return Qt::Key_Backslash;
    case Qt::Key_BraceRight: return Qt::Key_BracketRight;
    case Qt::Key_AsciiTilde: return Qt::Key_QuoteLeft;
    default: return key;
    }
}

bool isModifierOrUnknown(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
           || key == Qt::Key_unknown;
}

std::function<qint64()> &wheelClock()
{
    static std::function<qint64()> clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return clock;
}

// Time of the last accepted event of each overload (ms since the epoch).
QPair<qint64, qint64> &wheelLimitTimes()
{
    static QPair<qint64, qint64> times{0, 0};
    return times;
}

bool limitByInterval(qint64 &lastAccepted, int intervalMs)
{
    const qint64 now = wheelClock()();
    if (now - lastAccepted < intervalMs)
        return true;
    lastAccepted = now;
    return false;
}

} // namespace

int FullConvToHalf(int &cp)
{
    if (cp == 0x3000)
        return 0x20;
    if ((cp >= 0xFF10 && cp <= 0xFF19) || (cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0xFF41 && cp <= 0xFF5A))
        return cp - 0xFEE0;
    return mapThroughPairs(cp, true);
}

QString FullConvToHalf(const QString &text)
{
    return mapUnits(text, [](int &cp) { return FullConvToHalf(cp); });
}

int HalfConvToFull(int &cp)
{
    if (cp == 0x20)
        return 0x3000;
    if ((cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z'))
        return cp + 0xFEE0;
    return mapThroughPairs(cp, false);
}

QString HalfConvToFull(const QString &text)
{
    return mapUnits(text, [](int &cp) { return HalfConvToFull(cp); });
}

QString NormalizeAccentedChar(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar ch : decomposed) {
        const QChar::Category cat = ch.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing)
            continue;
        out.append(ch);
    }
    return out;
}

int NormalizeAccentedChar(int &cp)
{
    if (cp < 0 || cp >= 256)
        return cp;
    const QString plain = NormalizeAccentedChar(QString(QChar(char16_t(cp))));
    if (!plain.isEmpty()) {
        const QChar first = plain.at(0);
        if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))
            return first.unicode();
    }
    return cp;
}

QKeySequence GetKeySequence(QKeyEvent *event)
{
    int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::KeypadModifier) {
        if (isModifierOrUnknown(key))
            return QKeySequence();
    } else {
        int cp = key;
        cp = FullConvToHalf(cp);
        key = NormalizeAccentedChar(cp);
        key = symbolToUsKey(key);
        if (isModifierOrUnknown(key))
            return QKeySequence();
    }
    return QKeySequence(key | modifiersOf(modifiers) | int(modifiers & Qt::KeypadModifier));
}

bool IsKeyEquiv(QKeyEvent *event, const QKeySequence &sequence)
{
    return sequence.count() == 1 && sequence[0] == (event->key() | int(event->modifiers()));
}

bool IsArrowKey(QKeyEvent *event)
{
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_A: case Qt::Key_D: case Qt::Key_S: case Qt::Key_W:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

QString MaToStr(int code)
{
    static const QVector<QPair<int, const char *>> names = {
        {0x02000000, "Shift"}, {0x04000000, "Ctrl"}, {0x08000000, "Alt"}, {0x10000000, "Win"},
        {0x1, "Left Click"}, {0x2, "Left Double Click"}, {0x80, "Left Drag"},
        {0x4, "Right Click"}, {0x8, "Right Double Click"}, {0x100, "Right Drag"},
        {0x10, "Middle Click"}, {0x20, "Middle Double Click"}, {0x200, "Middle Drag"}, {0x40, "Wheel"}};
    QStringList parts;
    for (const auto &name : names)
        if (code & name.first)
            parts << QString::fromLatin1(name.second);
    return parts.join(QLatin1Char('+'));
}

Qt::MouseButton GetQtMouseButton(int code)
{
    if (code & 0x83)
        return Qt::LeftButton;
    if (code & 0x10C)
        return Qt::RightButton;
    if (code & 0x230)
        return Qt::MiddleButton;
    if (code & 0x1C00)
        return Qt::BackButton;
    if ((code & 0xFFFF) >= 0x2000)
        return Qt::ForwardButton;
    return Qt::NoButton;
}

int GetMouseActionButton(QMouseEvent *event)
{
    int kind = -1;
    switch (event->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseMove: kind = 2; break;
    case QEvent::MouseButtonDblClick: kind = 1; break;
    case QEvent::MouseButtonRelease: kind = 0; break;
    default: break;
    }
    const int modifiers = modifiersOf(event->modifiers());
    return kind < 0 ? modifiers : modifiers | buttonBit(event->button(), kind);
}

int GetMouseActionButton(QGraphicsSceneMouseEvent *event)
{
    int kind = -1;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress: case QEvent::GraphicsSceneMouseMove: kind = 2; break;
    case QEvent::GraphicsSceneMouseDoubleClick: kind = 1; break;
    case QEvent::GraphicsSceneMouseRelease: kind = 0; break;
    default: break;
    }
    const int modifiers = modifiersOf(event->modifiers());
    return kind < 0 ? modifiers : modifiers | buttonBit(event->button(), kind);
}

int GetMouseActionButton(QWheelEvent *event) { return modifiersOf(event->modifiers()) | 0x40; }
int GetMouseActionButton(QGraphicsSceneWheelEvent *event) { return modifiersOf(event->modifiers()) | 0x40; }

bool ArrowKeyToDelta(int key, QPoint &delta)
{
    switch (key) {
    case Qt::Key_Left: delta.setX(-1); return true;
    case Qt::Key_Up: delta.setY(-1); return true;
    case Qt::Key_Right: delta.setX(1); return true;
    case Qt::Key_Down: delta.setY(1); return true;
    default: return false;
    }
}

void AdjustRectByKey(QRectF &rect, int key, bool resize)
{
    switch (key) {
    case Qt::Key_A: case Qt::Key_Left:
        resize ? rect.setRight(rect.right() - 1) : rect.translate(-1, 0);
        break;
    case Qt::Key_D: case Qt::Key_Right:
        resize ? rect.setLeft(rect.left() + 1) : rect.translate(1, 0);
        break;
    case Qt::Key_W: case Qt::Key_Up:
        resize ? rect.setBottom(rect.bottom() - 1) : rect.translate(0, -1);
        break;
    case Qt::Key_S: case Qt::Key_Down:
        resize ? rect.setTop(rect.top() + 1) : rect.translate(0, 1);
        break;
    default:
        break;
    }
}

void AdjustMouseByKey(int key)
{
    QPoint pos = QCursor::pos();
    switch (key) {
    case Qt::Key_A: case Qt::Key_Left: pos.rx() -= 1; break;
    case Qt::Key_D: case Qt::Key_Right: pos.rx() += 1; break;
    case Qt::Key_W: case Qt::Key_Up: pos.ry() -= 1; break;
    case Qt::Key_S: case Qt::Key_Down: pos.ry() += 1; break;
    default: break;
    }
    QCursor::setPos(pos);
}

bool WheelEventLimit(QWheelEvent *event, int intervalMs, bool allowMomentum)
{
    qint64 &lastAccepted = wheelLimitTimes().first;
    if ((!allowMomentum && event->phase() == Qt::ScrollMomentum) || limitByInterval(lastAccepted, intervalMs)) {
        event->accept();
        return true;
    }
    return false;
}

bool WheelEventLimit(QGraphicsSceneWheelEvent *event, int intervalMs, bool)
{
    qint64 &lastAccepted = wheelLimitTimes().second;
    if (limitByInterval(lastAccepted, intervalMs)) {
        event->accept();
        return true;
    }
    return false;
}

void zorSetWheelLimitClock(std::function<qint64()> clock)
{
    wheelClock() = clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void zorResetWheelLimit()
{
    wheelLimitTimes() = {0, 0};
}
