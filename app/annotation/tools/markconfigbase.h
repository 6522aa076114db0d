#pragma once

// The root of the tools' settings records: one global record per tool whose
// fields are bound to the keys "MarkBar.<tool>.<field>" of the settings
// store. Records register themselves when they are built (during static
// initialisation) and are declared together before the settings file loads.

#include <QColor>
#include <QString>

class MarkConfigBase
{
public:
    static constexpr int kMaxInstances = 100;

    MarkConfigBase();
    // The program's records live for the whole run; a short-lived one (a
    // copy of defaults) leaves the table when it goes.
    virtual ~MarkConfigBase();
    MarkConfigBase(const MarkConfigBase &other);
    MarkConfigBase &operator=(const MarkConfigBase &) = default;

    virtual QString configName() const = 0;
    // Binds every field to its key; the field's value is the default.
    virtual void initConf() = 0;

    static void initAllInstances();
    static MarkConfigBase *findInstance(const QString &name);
    static QString key(const QString &tool, const QString &field);

    static MarkConfigBase *mInstances[kMaxInstances];
};

// The colour all tools but the Marker share while the same colour is used
// for all tools.
struct MarkCommonConfig
{
    static const QString kColorKey;
    QColor color = QColor(216, 74, 47);
    bool declared = false;

    void initConf();
    void setColor(const QColor &value);
};

MarkCommonConfig &markCommonConfig();

// Declares the shared colour once, then every registered record.
void MarkConfigInit();
MarkConfigBase *GetMarkConfigByEditType(const QString &name);
int getMarkConfigPathMode(const QString &name, int defaultValue);
double getMarkConfigPenWidth(const QString &name, double defaultValue);
QColor getMarkConfigColor(const QString &name, const QColor &defaultValue);

// Writes the key only when the value changes; before the key is declared
// (tests, early start-up) the field takes the value directly.
template <typename T>
void markConfigWriteIfChanged(const QString &key, T *field, const T &value);
