#pragma once

// The settings of the numbering tool, bound to their keys in the settings
// store, and the program-wide badge counter kept in the local store. The
// fields' start values are the defaults; the setters write a key only when
// its value changes.

#include "markconfigbase.h"

#include <QFont>

struct MarkSerialConfig : MarkConfigBase
{
    QColor ownColor = QColor(255, 15, 0);
    double size = 16;
    int style = 0;
    QColor textColor = QColor(255, 255, 255);
    int serialType = 0;
    int arrowType = 12;
    int embeddedTextIndicate = 1;
    QFont embeddedTextFont;
    double embeddedTextSizeFactor = 0.6;
    bool embeddedTextOutline = true;

    static QString name() { return QStringLiteral("Serial"); }
    static QString key(const char *field);
    QString configName() const override { return name(); }
    void initConf() override;
    // The shared colour while all tools use one.
    QColor color() const;
    void setColor(const QColor &value);
    void setSize(double value);
    void setStyle(int value);
    void setTextColor(const QColor &value);
    void setSerialType(int value);
    void setArrowType(int value);
    void setEmbeddedTextIndicate(int value);
    void setEmbeddedTextFont(const QFont &value);
    void setEmbeddedTextSizeFactor(double value);
    void setEmbeddedTextOutline(bool value);
};

extern MarkSerialConfig MarkSerialConfigApp;
MarkSerialConfig &markSerialConfig();

// The next badge number shared by every canvas while global numbering is on.
namespace SerialGlobalCounter {
extern const QString kKey;
int Load(int fallback);
void Save(int value);
void Reset();
} // namespace SerialGlobalCounter
