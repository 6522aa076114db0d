#include "shotactioninfo.h"

#include "btnactioninfo.h"
#include "zormetadataclass.h"

#include <memory>
#include <vector>

namespace {

constexpr int kTranslateAction = 8;
constexpr int kShareAction = 15;

struct ShotActionRow {
    const char *name;
    ushort icon;
    const char *text;
    int action;
    BtnActionInfo::AreaFlag area;
    unsigned char order;
    int shortcutId;
};

// Texts are translated in the context "QObject" when the buttons are made.
const ShotActionRow kRows[] = {
    {"LongShot", 0xE61A, "Long screenshot", 3, BtnActionInfo::FirstArea, 10, 23},
    {"GifShot", 0xE7A6, "Recording Screen", 4, BtnActionInfo::FirstArea, 20, 24},
    {"CopyOcr", 0xE9CE, "Ocr and copy", 5, BtnActionInfo::FirstArea, 30, 59},
    {"Translate", 0xE6BA, "Translate", kTranslateAction, BtnActionInfo::FirstArea, 40, 67},
    {"Pin", 0xE617, "Pin to screen", 2, BtnActionInfo::FirstArea, 50, 16},
    {"Save", 0xE61D, "Save image", 6, BtnActionInfo::FirstArea, 60, 3},
    {"Close", 0xE62E, "Close", 9, BtnActionInfo::FirstArea, 70, 0},
    {"Copy", 0xE607, "Copy and close", 1, BtnActionInfo::FirstArea, 80, 2},
    {"OcrTable", 0xE64A, "Table recognition", 10, BtnActionInfo::SecondArea, 30, 70},
    {"QuickSave", 0xE647, "Quick save", 7, BtnActionInfo::SecondArea, 40, 4},
    {"LatexRecognition", 0xE6A8, "LaTeX recognition", 11, BtnActionInfo::SecondArea, 50, 76},
    {"AirDrop", 0xE6B2, "AirDrop", kShareAction, BtnActionInfo::SecondArea, 60, -1},
    {"Print", 0xE666, "Print", 13, BtnActionInfo::HideArea, 10, 73},
    {"ImageEdit", 0xE69F, "Edit", 17, BtnActionInfo::HideArea, 20, -1},
};

struct ShotActionTable {
    std::vector<std::unique_ptr<BtnActionInfoWithConf>> entries;
    QList<BtnActionInfo *> shown;
};

// Built on first use and kept for the whole run: bars and editors hold
// pointers to the entries.
ShotActionTable &table()
{
    static ShotActionTable instance = [] {
        ShotActionTable built;
        for (const ShotActionRow &row : kRows)
            built.entries.push_back(std::make_unique<BtnActionInfoWithConf>(
                QStringLiteral("ScreenShot.ActBarFlag.") + QLatin1String(row.name), QChar(row.icon), row.text,
                row.action, row.area, row.order, row.shortcutId));
        return built;
    }();
    return instance;
}

// Outside mainland China translation starts in the more panel, first.
bool startsInMorePanel(int action, const QString &region)
{
    return action == kTranslateAction && region != QLatin1String("cn");
}

constexpr unsigned char kTranslateMoreOrder = 20;

} // namespace

int shotActionDefaultFlags(const QString &name, const QString &region)
{
    for (const ShotActionRow &row : kRows) {
        if (name != QLatin1String(row.name))
            continue;
        return startsInMorePanel(row.action, region) ? int(BtnActionInfo::SecondArea) | kTranslateMoreOrder
                                                     : int(row.area) | row.order;
    }
    return 0;
}

void initShotBtnActionInfoConf()
{
    ShotActionTable &t = table();
    if (!t.shown.isEmpty())
        return;
    const QString region = ZorMetaDataClass::instance()->region;
    for (const auto &entry : t.entries) {
        if (startsInMorePanel(entry->value.toInt(), region))
            entry->initConf(BtnActionInfo::SecondArea, kTranslateMoreOrder);
        else
            entry->initConf();
        if (entry->value.toInt() != kShareAction)
            t.shown.append(entry.get());
    }
}

QList<BtnActionInfo *> *getShotActionInfoList()
{
    return &table().shown;
}
