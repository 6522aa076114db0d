#include "texsymbols_p.h"

#include <QHash>

namespace tex {

namespace {

struct NamedSymbol
{
    const char *name;
    char32_t codePoint;
    AtomClass cls;
};

constexpr AtomClass O = AtomClass::Ord;
constexpr AtomClass B = AtomClass::Bin;
constexpr AtomClass R = AtomClass::Rel;
constexpr AtomClass P = AtomClass::Punct;
constexpr AtomClass L = AtomClass::Open;
constexpr AtomClass C = AtomClass::Close;

const NamedSymbol kSymbols[] = {
    // Greek
    {"alpha", 0x3B1, O}, {"beta", 0x3B2, O}, {"gamma", 0x3B3, O}, {"delta", 0x3B4, O}, {"epsilon", 0x3F5, O},
    {"varepsilon", 0x3B5, O}, {"zeta", 0x3B6, O}, {"eta", 0x3B7, O}, {"theta", 0x3B8, O}, {"vartheta", 0x3D1, O},
    {"iota", 0x3B9, O}, {"kappa", 0x3BA, O}, {"varkappa", 0x3F0, O}, {"lambda", 0x3BB, O}, {"mu", 0x3BC, O},
    {"nu", 0x3BD, O}, {"xi", 0x3BE, O}, {"omicron", 0x3BF, O}, {"pi", 0x3C0, O}, {"varpi", 0x3D6, O},
    {"rho", 0x3C1, O}, {"varrho", 0x3F1, O}, {"sigma", 0x3C3, O}, {"varsigma", 0x3C2, O}, {"tau", 0x3C4, O},
    {"upsilon", 0x3C5, O}, {"phi", 0x3D5, O}, {"varphi", 0x3C6, O}, {"chi", 0x3C7, O}, {"psi", 0x3C8, O},
    {"omega", 0x3C9, O}, {"Gamma", 0x393, O}, {"Delta", 0x394, O}, {"Theta", 0x398, O}, {"Lambda", 0x39B, O},
    {"Xi", 0x39E, O}, {"Pi", 0x3A0, O}, {"Sigma", 0x3A3, O}, {"Upsilon", 0x3A5, O}, {"Phi", 0x3A6, O},
    {"Psi", 0x3A8, O}, {"Omega", 0x3A9, O}, {"varGamma", 0x1D6E4, O}, {"varDelta", 0x1D6E5, O},
    {"varTheta", 0x1D6E9, O}, {"varLambda", 0x1D6EC, O}, {"varXi", 0x1D6EF, O}, {"varPi", 0x1D6F1, O},
    {"varSigma", 0x1D6F4, O}, {"varUpsilon", 0x1D6F6, O}, {"varPhi", 0x1D6F7, O}, {"varPsi", 0x1D6F9, O},
    {"varOmega", 0x1D6FA, O},
    // Hebrew and letter-like
    {"aleph", 0x2135, O}, {"beth", 0x2136, O}, {"bet", 0x2136, O}, {"gimel", 0x2137, O}, {"daleth", 0x2138, O},
    {"dalet", 0x2138, O}, {"ell", 0x2113, O}, {"hbar", 0x210F, O}, {"hslash", 0x210F, O}, {"imath", 0x1D6A4, O},
    {"jmath", 0x1D6A5, O}, {"wp", 0x2118, O}, {"Re", 0x211C, O}, {"Im", 0x2111, O}, {"partial", 0x2202, O},
    {"nabla", 0x2207, O}, {"infty", 0x221E, O}, {"emptyset", 0x2205, O}, {"varnothing", 0x2300, O},
    {"exponentialE", 0x2147, O}, {"imaginaryI", 0x2148, O}, {"imaginaryJ", 0x2149, O},
    {"differentialD", 0x2146, O}, {"R", 0x211D, O}, {"N", 0x2115, O}, {"Z", 0x2124, O}, {"Q", 0x211A, O},
    {"C", 0x2102, O}, {"prime", 0x2032, O}, {"forall", 0x2200, O}, {"exists", 0x2203, O}, {"nexists", 0x2204, O},
    {"neg", 0xAC, O}, {"lnot", 0xAC, O}, {"top", 0x22A4, O}, {"bot", 0x22A5, O}, {"angle", 0x2220, O},
    {"measuredangle", 0x2221, O}, {"triangle", 0x25B3, O}, {"square", 0x25A1, O}, {"Box", 0x25A1, O},
    {"blacksquare", 0x25A0, O}, {"checkmark", 0x2713, O}, {"clubsuit", 0x2663, O}, {"diamondsuit", 0x2662, O},
    {"heartsuit", 0x2661, O}, {"spadesuit", 0x2660, O}, {"flat", 0x266D, O}, {"natural", 0x266E, O},
    {"sharp", 0x266F, O}, {"degree", 0xB0, O}, {"dagger", 0x2020, B}, {"ddagger", 0x2021, B},
    {"therefore", 0x2234, R}, {"because", 0x2235, R}, {"ldots", 0x2026, AtomClass::Inner},
    {"cdots", 0x22EF, AtomClass::Inner}, {"dots", 0x2026, AtomClass::Inner}, {"vdots", 0x22EE, O},
    {"ddots", 0x22F1, AtomClass::Inner}, {"&", '&', O}, {"%", '%', O}, {"$", '$', O}, {"#", '#', O}, {"_", '_', O},
    {"{", '{', L}, {"}", '}', C}, {"lbrace", '{', L}, {"rbrace", '}', C}, {"lbrack", '[', L}, {"rbrack", ']', C},
    {"lparen", '(', L}, {"rparen", ')', C}, {"langle", 0x27E8, L}, {"rangle", 0x27E9, C}, {"lceil", 0x2308, L},
    {"rceil", 0x2309, C}, {"lfloor", 0x230A, L}, {"rfloor", 0x230B, C}, {"lgroup", 0x27EE, L}, {"rgroup", 0x27EF, C}, {"vert", '|', O}, {"Vert", 0x2016, O},
    {"|", 0x2016, O}, {"lvert", '|', L}, {"rvert", '|', C}, {"lVert", 0x2016, L}, {"rVert", 0x2016, C},
    {"backslash", '\\', O}, {"colon", ':', P}, {"lt", '<', R}, {"gt", '>', R},
    // Binary operators
    {"pm", 0xB1, B}, {"mp", 0x2213, B}, {"times", 0xD7, B}, {"div", 0xF7, B}, {"cdot", 0x22C5, B},
    {"cdotp", 0xB7, P}, {"ast", 0x2217, B}, {"star", 0x22C6, B}, {"circ", 0x2218, B}, {"bullet", 0x2219, B},
    {"cap", 0x2229, B}, {"cup", 0x222A, B}, {"sqcap", 0x2293, B}, {"sqcup", 0x2294, B}, {"vee", 0x2228, B},
    {"lor", 0x2228, B}, {"wedge", 0x2227, B}, {"land", 0x2227, B}, {"setminus", 0x2216, B},
    {"smallsetminus", 0x2216, B}, {"oplus", 0x2295, B}, {"ominus", 0x2296, B}, {"otimes", 0x2297, B},
    {"oslash", 0x2298, B}, {"odot", 0x2299, B}, {"uplus", 0x228E, B}, {"amalg", 0x2A3F, B}, {"diamond", 0x22C4, B},
    {"bigtriangleup", 0x25B3, B}, {"bigtriangledown", 0x25BD, B}, {"triangleleft", 0x25C1, B},
    {"triangleright", 0x25B7, B}, {"lhd", 0x25C1, B}, {"rhd", 0x25B7, B}, {"ltimes", 0x22C9, B}, {"rtimes", 0x22CA, B}, {"wr", 0x2240, B},
    {"Cap", 0x22D2, B}, {"Cup", 0x22D3, B}, {"barwedge", 0x22BC, B}, {"dotplus", 0x2214, B},
    // Relations
    {"leq", 0x2264, R}, {"le", 0x2264, R}, {"geq", 0x2265, R}, {"ge", 0x2265, R}, {"leqslant", 0x2A7D, R},
    {"geqslant", 0x2A7E, R}, {"neq", 0x2260, R}, {"ne", 0x2260, R}, {"equiv", 0x2261, R}, {"approx", 0x2248, R},
    {"cong", 0x2245, R}, {"sim", 0x223C, R}, {"simeq", 0x2243, R}, {"asymp", 0x224D, R}, {"propto", 0x221D, R},
    {"doteq", 0x2250, R}, {"ll", 0x226A, R}, {"gg", 0x226B, R}, {"prec", 0x227A, R}, {"succ", 0x227B, R},
    {"preceq", 0x2AAF, R}, {"succeq", 0x2AB0, R}, {"subset", 0x2282, R}, {"supset", 0x2283, R},
    {"subseteq", 0x2286, R}, {"supseteq", 0x2287, R}, {"subsetneq", 0x228A, R}, {"supsetneq", 0x228B, R},
    {"supsetneqq", 0x2ACC, R}, {"nsubset", 0x2284, R}, {"nsupset", 0x2285, R}, {"nsubseteq", 0x2288, R},
    {"nsupseteq", 0x2289, R}, {"sqsubseteq", 0x2291, R}, {"sqsupseteq", 0x2292, R}, {"in", 0x2208, R},
    {"notin", 0x2209, R}, {"ni", 0x220B, R}, {"owns", 0x220B, R}, {"mid", 0x2223, R}, {"nmid", 0x2224, R},
    {"parallel", 0x2225, R}, {"nparallel", 0x2226, R}, {"perp", 0x27C2, R}, {"vdash", 0x22A2, R},
    {"dashv", 0x22A3, R}, {"models", 0x22A8, R}, {"vDash", 0x22A8, R}, {"bowtie", 0x22C8, R}, {"smile", 0x2323, R}, {"frown", 0x2322, R},
    {"lesssim", 0x2272, R}, {"gtrsim", 0x2273, R}, {"nless", 0x226E, R}, {"ngtr", 0x226F, R},
    {"leqq", 0x2266, R}, {"geqq", 0x2267, R}, {"triangleq", 0x225C, R}, {"coloneqq", 0x2254, R},
    {"doteqdot", 0x2251, R}, {"Doteq", 0x2251, R},
    // Arrows
    {"leftarrow", 0x2190, R}, {"gets", 0x2190, R}, {"rightarrow", 0x2192, R}, {"to", 0x2192, R},
    {"uparrow", 0x2191, R}, {"downarrow", 0x2193, R}, {"updownarrow", 0x2195, R}, {"leftrightarrow", 0x2194, R},
    {"Leftarrow", 0x21D0, R}, {"Rightarrow", 0x21D2, R}, {"Uparrow", 0x21D1, R}, {"Downarrow", 0x21D3, R},
    {"Leftrightarrow", 0x21D4, R}, {"Updownarrow", 0x21D5, R}, {"longleftarrow", 0x27F5, R},
    {"longrightarrow", 0x27F6, R}, {"longleftrightarrow", 0x27F7, R}, {"Longleftarrow", 0x27F8, R},
    {"Longrightarrow", 0x27F9, R}, {"Longleftrightarrow", 0x27FA, R}, {"implies", 0x27F9, R},
    {"impliedby", 0x27F8, R}, {"iff", 0x27FA, R}, {"mapsto", 0x21A6, R}, {"longmapsto", 0x27FC, R},
    {"longmapsfrom", 0x27FB, R}, {"mapsfrom", 0x21A4, R}, {"hookleftarrow", 0x21A9, R},
    {"hookrightarrow", 0x21AA, R}, {"nearrow", 0x2197, R}, {"searrow", 0x2198, R}, {"swarrow", 0x2199, R},
    {"nwarrow", 0x2196, R}, {"leftharpoonup", 0x21BC, R}, {"rightharpoonup", 0x21C0, R},
    {"leftharpoondown", 0x21BD, R}, {"rightharpoondown", 0x21C1, R}, {"rightleftharpoons", 0x21CC, R},
    {"leftrightarrows", 0x21C6, R}, {"rightleftarrows", 0x21C4, R}, {"twoheadrightarrow", 0x21A0, R},
    {"nrightarrow", 0x219B, R}, {"nleftarrow", 0x219A, R}, {"nRightarrow", 0x21CF, R},
};

struct NamedOperator
{
    const char *name;
    char32_t codePoint;
    bool limits;
};

const NamedOperator kLargeOperators[] = {
    {"sum", 0x2211, true}, {"prod", 0x220F, true}, {"coprod", 0x2210, true}, {"bigcup", 0x22C3, true},
    {"bigcap", 0x22C2, true}, {"bigvee", 0x22C1, true}, {"bigwedge", 0x22C0, true}, {"bigoplus", 0x2A01, true},
    {"bigotimes", 0x2A02, true}, {"bigodot", 0x2A00, true}, {"biguplus", 0x2A04, true}, {"bigsqcup", 0x2A06, true},
    {"int", 0x222B, false}, {"intop", 0x222B, false}, {"iint", 0x222C, false}, {"iiint", 0x222D, false},
    {"iiiint", 0x2A0C, false}, {"oint", 0x222E, false}, {"oiint", 0x222F, false}, {"oiiint", 0x2230, false},
};

const char *const kLimitFunctions[] = {"lim", "max", "min", "sup", "inf", "det", "gcd", "Pr", "liminf", "limsup",
                                       "argmax", "argmin"};
const char *const kPlainFunctions[] = {"exp", "sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan",
                                       "sinh", "cosh", "tanh", "coth", "log", "ln", "lg", "arg", "deg", "dim",
                                       "hom", "ker", "mod", "bmod"};

template <typename T>
QHash<QString, const T *> indexByName(const T *begin, const T *end)
{
    QHash<QString, const T *> map;
    for (const T *it = begin; it != end; ++it)
        map.insert(QString::fromLatin1(it->name), it);
    return map;
}

} // namespace

bool findSymbol(const QString &name, SymbolInfo &info)
{
    static const auto map = indexByName(std::begin(kSymbols), std::end(kSymbols));
    const NamedSymbol *s = map.value(name);
    if (!s)
        return false;
    info = SymbolInfo{s->codePoint, s->cls};
    return true;
}

bool findLargeOperator(const QString &name, char32_t &codePoint, bool &limits)
{
    static const auto map = indexByName(std::begin(kLargeOperators), std::end(kLargeOperators));
    const NamedOperator *op = map.value(name);
    if (!op)
        return false;
    codePoint = op->codePoint;
    limits = op->limits;
    return true;
}

bool findFunctionName(const QString &name, QString &text, bool &limits)
{
    static const QHash<QString, bool> names = [] {
        QHash<QString, bool> map;
        for (const char *n : kLimitFunctions)
            map.insert(QString::fromLatin1(n), true);
        for (const char *n : kPlainFunctions)
            map.insert(QString::fromLatin1(n), false);
        return map;
    }();
    const auto it = names.constFind(name);
    if (it == names.constEnd())
        return false;
    limits = it.value();
    if (name == QLatin1String("liminf"))
        text = QStringLiteral("lim inf");
    else if (name == QLatin1String("limsup"))
        text = QStringLiteral("lim sup");
    else if (name == QLatin1String("argmax"))
        text = QStringLiteral("arg max");
    else if (name == QLatin1String("argmin"))
        text = QStringLiteral("arg min");
    else if (name == QLatin1String("bmod"))
        text = QStringLiteral("mod");
    else
        text = name;
    return true;
}

namespace {

const QHash<QString, char32_t> &delimiterMap()
{
    static const QHash<QString, char32_t> map = {
        {QStringLiteral("."), 0},           {QStringLiteral("("), '('},          {QStringLiteral(")"), ')'},
        {QStringLiteral("["), '['},         {QStringLiteral("]"), ']'},          {QStringLiteral("|"), '|'},
        {QStringLiteral("/"), '/'},         {QStringLiteral("<"), 0x27E8},       {QStringLiteral(">"), 0x27E9},
        {QStringLiteral("\\{"), '{'},       {QStringLiteral("\\}"), '}'},        {QStringLiteral("\\|"), 0x2016},
        {QStringLiteral("\\lbrace"), '{'},  {QStringLiteral("\\rbrace"), '}'},   {QStringLiteral("\\lbrack"), '['},
        {QStringLiteral("\\rbrack"), ']'},  {QStringLiteral("\\lparen"), '('},   {QStringLiteral("\\rparen"), ')'},
        {QStringLiteral("\\langle"), 0x27E8}, {QStringLiteral("\\rangle"), 0x27E9}, {QStringLiteral("\\vert"), '|'},
        {QStringLiteral("\\lvert"), '|'},   {QStringLiteral("\\rvert"), '|'},    {QStringLiteral("\\Vert"), 0x2016},
        {QStringLiteral("\\lVert"), 0x2016}, {QStringLiteral("\\rVert"), 0x2016}, {QStringLiteral("\\mid"), '|'},
        {QStringLiteral("\\lfloor"), 0x230A}, {QStringLiteral("\\rfloor"), 0x230B}, {QStringLiteral("\\lceil"), 0x2308},
        {QStringLiteral("\\rceil"), 0x2309}, {QStringLiteral("\\uparrow"), 0x2191}, {QStringLiteral("\\downarrow"), 0x2193},
        {QStringLiteral("\\updownarrow"), 0x2195}, {QStringLiteral("\\Uparrow"), 0x21D1},
        {QStringLiteral("\\Downarrow"), 0x21D3}, {QStringLiteral("\\backslash"), '\\'},
        {QStringLiteral("\\lgroup"), 0x27EE}, {QStringLiteral("\\rgroup"), 0x27EF},
    };
    return map;
}

struct Accent
{
    char32_t cp;
    bool wide;
};

const QHash<QString, Accent> &accentMap()
{
    static const QHash<QString, Accent> map = {
        {QStringLiteral("hat"), {0x302, false}},       {QStringLiteral("widehat"), {0x302, true}},
        {QStringLiteral("tilde"), {0x303, false}},     {QStringLiteral("widetilde"), {0x303, true}},
        {QStringLiteral("bar"), {0x304, false}},       {QStringLiteral("vec"), {0x20D7, false}},
        {QStringLiteral("dot"), {0x307, false}},       {QStringLiteral("ddot"), {0x308, false}},
        {QStringLiteral("dddot"), {0x20DB, false}},    {QStringLiteral("ddddot"), {0x20DC, false}},
        {QStringLiteral("acute"), {0x301, false}},     {QStringLiteral("grave"), {0x300, false}},
        {QStringLiteral("breve"), {0x306, false}},     {QStringLiteral("check"), {0x30C, false}},
        {QStringLiteral("mathring"), {0x30A, false}},  {QStringLiteral("overrightarrow"), {0x2192, true}},
        {QStringLiteral("overleftarrow"), {0x2190, true}}, {QStringLiteral("overleftrightarrow"), {0x2194, true}},
    };
    return map;
}

const QHash<QString, MathAlphabet> &alphabetMap()
{
    static const QHash<QString, MathAlphabet> map = {
        {QStringLiteral("mathbb"), MathAlphabet::DoubleStruck}, {QStringLiteral("mathcal"), MathAlphabet::Script},
        {QStringLiteral("mathscr"), MathAlphabet::Script},      {QStringLiteral("mathfrak"), MathAlphabet::Fraktur},
        {QStringLiteral("mathbf"), MathAlphabet::Bold},         {QStringLiteral("bold"), MathAlphabet::Bold},
        {QStringLiteral("boldsymbol"), MathAlphabet::BoldItalic}, {QStringLiteral("pmb"), MathAlphabet::BoldItalic},
        {QStringLiteral("mathsf"), MathAlphabet::SansSerif},    {QStringLiteral("mathtt"), MathAlphabet::Monospace},
        {QStringLiteral("mathrm"), MathAlphabet::Upright},      {QStringLiteral("mathit"), MathAlphabet::Italic},
        {QStringLiteral("mathnormal"), MathAlphabet::Italic},
    };
    return map;
}

template <typename T>
QStringList namesOf(const T *begin, const T *end)
{
    QStringList names;
    for (const T *it = begin; it != end; ++it)
        names << QString::fromLatin1(it->name);
    return names;
}

} // namespace

bool findDelimiter(const QString &name, char32_t &codePoint)
{
    const auto &map = delimiterMap();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        return false;
    codePoint = it.value();
    return true;
}

bool findAccent(const QString &name, char32_t &codePoint, bool &wide)
{
    const auto &map = accentMap();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        return false;
    codePoint = it->cp;
    wide = it->wide;
    return true;
}

QStringList symbolNames()
{
    return namesOf(std::begin(kSymbols), std::end(kSymbols));
}

QStringList largeOperatorNames()
{
    return namesOf(std::begin(kLargeOperators), std::end(kLargeOperators));
}

QStringList functionNames()
{
    QStringList names;
    for (const char *name : kLimitFunctions)
        names << QString::fromLatin1(name);
    for (const char *name : kPlainFunctions)
        names << QString::fromLatin1(name);
    return names;
}

QStringList delimiterNames()
{
    return delimiterMap().keys();
}

QStringList accentNames()
{
    return accentMap().keys();
}

QStringList alphabetNames()
{
    return alphabetMap().keys();
}

AtomClass classOfChar(char32_t c)
{
    switch (c) {
    case '+': case '-': case '*': case 0x2212:
        return AtomClass::Bin;
    case '=': case '<': case '>': case ':':
        return AtomClass::Rel;
    case ',': case ';':
        return AtomClass::Punct;
    case '(': case '[':
        return AtomClass::Open;
    case ')': case ']': case '!': case '?':
        return AtomClass::Close;
    default:
        return AtomClass::Ord;
    }
}

bool findAlphabet(const QString &command, MathAlphabet &alphabet)
{
    const auto &map = alphabetMap();
    const auto it = map.constFind(command);
    if (it == map.constEnd())
        return false;
    alphabet = it.value();
    return true;
}

char32_t mapToAlphabet(char32_t c, MathAlphabet alphabet)
{
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    const bool greekLower = c >= 0x3B1 && c <= 0x3C9;
    const bool greekUpper = c >= 0x391 && c <= 0x3A9;
    auto letters = [&](char32_t capitalA, char32_t smallA) -> char32_t {
        return upper ? capitalA + (c - 'A') : smallA + (c - 'a');
    };
    switch (alphabet) {
    case MathAlphabet::Upright:
        return c;
    case MathAlphabet::Italic:
        if (c == 'h')
            return 0x210E;
        if (upper || lower)
            return letters(0x1D434, 0x1D44E);
        if (greekLower)
            return 0x1D6FC + (c - 0x3B1);
        switch (c) {
        case 0x3F5: return 0x1D716;
        case 0x3D1: return 0x1D717;
        case 0x3F0: return 0x1D718;
        case 0x3D5: return 0x1D719;
        case 0x3F1: return 0x1D71A;
        case 0x3D6: return 0x1D71B;
        default: return c;
        }
    case MathAlphabet::Bold:
        if (upper || lower)
            return letters(0x1D400, 0x1D41A);
        if (digit)
            return 0x1D7CE + (c - '0');
        if (greekUpper)
            return 0x1D6A8 + (c - 0x391);
        if (greekLower)
            return 0x1D6C2 + (c - 0x3B1);
        return c;
    case MathAlphabet::BoldItalic:
        if (upper || lower)
            return letters(0x1D468, 0x1D482);
        if (digit)
            return 0x1D7CE + (c - '0');
        if (greekLower)
            return 0x1D736 + (c - 0x3B1);
        return c;
    case MathAlphabet::DoubleStruck: {
        static const QHash<char32_t, char32_t> holes = {{'C', 0x2102}, {'H', 0x210D}, {'N', 0x2115}, {'P', 0x2119},
                                                         {'Q', 0x211A}, {'R', 0x211D}, {'Z', 0x2124}};
        if (holes.contains(c))
            return holes.value(c);
        if (digit)
            return 0x1D7D8 + (c - '0');
        return upper || lower ? letters(0x1D538, 0x1D552) : c;
    }
    case MathAlphabet::Script: {
        static const QHash<char32_t, char32_t> holes = {{'B', 0x212C}, {'E', 0x2130}, {'F', 0x2131}, {'H', 0x210B},
                                                         {'I', 0x2110}, {'L', 0x2112}, {'M', 0x2133}, {'R', 0x211B},
                                                         {'e', 0x212F}, {'g', 0x210A}, {'o', 0x2134}};
        if (holes.contains(c))
            return holes.value(c);
        return upper || lower ? letters(0x1D49C, 0x1D4B6) : c;
    }
    case MathAlphabet::Fraktur: {
        static const QHash<char32_t, char32_t> holes = {{'C', 0x212D}, {'H', 0x210C}, {'I', 0x2111}, {'R', 0x211C},
                                                         {'Z', 0x2128}};
        if (holes.contains(c))
            return holes.value(c);
        return upper || lower ? letters(0x1D504, 0x1D51E) : c;
    }
    case MathAlphabet::SansSerif:
        if (digit)
            return 0x1D7E2 + (c - '0');
        return upper || lower ? letters(0x1D5A0, 0x1D5BA) : c;
    case MathAlphabet::Monospace:
        if (digit)
            return 0x1D7F6 + (c - '0');
        return upper || lower ? letters(0x1D670, 0x1D68A) : c;
    }
    return c;
}

} // namespace tex
