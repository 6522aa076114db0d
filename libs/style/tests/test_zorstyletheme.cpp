#include "zorcontrast.h"
#include "zorfontfamilies.h"
#include "zorstylecolorvars.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ZorStyle::Detail;

class TestZorStyleTheme : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void freshThemeIsDarkWithMainColour();
    void baseColours_data();
    void baseColours();
    void semanticColours_data();
    void semanticColours();
    void semanticVarsIgnoreMainColour();
    void secondApplyRestoresOnlySemanticNames();
    void mainFontIsWrappedAndEmitsOnce();
    void quotedFontIsKept();
    void lightMainColourInDarkModeIsSilent();
    void mainColourDropsAlpha();
    void unchangedValuesEmitNothing();
    void bg3PressIsACopy();
    void colourAccessorRules();
    void ownFontsAreHidden();
    void defaultFamilyChoice_data();
    void defaultFamilyChoice();
    void installsProxyStyle();
    void qtsOwnWindowsFollowTheTheme_data();
    void qtsOwnWindowsFollowTheTheme();
    void windowStyledRightAfterAChangeFindsItsPalette();
    void themeDecidesEveryPaletteColour_data();
    void themeDecidesEveryPaletteColour();
    void textReadsWhereItMeetsTheTheme_data();
    void textReadsWhereItMeetsTheTheme();
    void textColourFollowsTheTheme();

private:
    ZorStyleTheme *theme = nullptr;
};

void TestZorStyleTheme::init()
{
    theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::Dark);
    theme->setLightMainColor(QColor("#3388ff"));
    theme->setDarkMainColor(QColor("#3388ff"));
}

void TestZorStyleTheme::freshThemeIsDarkWithMainColour()
{
    // init() only restores the construction values.
    QCOMPARE(theme->themeMode, int(ZorStyleTheme::Dark));
    QCOMPARE(theme->mainColor(), QColor("#3388ff"));
    QCOMPARE(theme->lightVarMap.value("ColorMainFg"), QString("#ffffff"));
    QCOMPARE(theme->darkVarMap.value("ColorMainFill"), QString("#016bff"));
    QCOMPARE(theme->darkVarMap.value("ColorMainHover"), QColor("#016bff").darker(110).name());
    // On light backgrounds the fill also stands out of them as text would.
    QCOMPARE(theme->lightVarMap.value("ColorMainFill"), QString("#0061ea"));
    QCOMPARE(theme->lightVarMap.value("ColorMainPress"), QColor("#0061ea").darker(122).name());
}

void TestZorStyleTheme::baseColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    QTest::newRow("bg0") << "ColorBg0" << "#ffffff" << "#1b1b1b";
    QTest::newRow("bg0 transparent") << "ColorBg0Transparent" << "rgba(255, 255, 255, 0.9)" << "rgba(27, 27, 27, 0.9)";
    QTest::newRow("bg1") << "ColorBg1" << "#f3f3f3" << "#111111";
    QTest::newRow("bg3 hover") << "ColorBg3Hover" << "#f0f0f0" << "#505050";
    QTest::newRow("bg3 press") << "ColorBg3Press" << "#dddddd" << "#262626";
    QTest::newRow("fg0") << "ColorFg0" << "#111111" << "#ffffff";
    QTest::newRow("fg icon") << "ColorFgIcon" << "#424242" << "#e4e4e4";
    QTest::newRow("disable border") << "ColorDisableBorder" << "#e0e0e0" << "#474747";
    QTest::newRow("failed") << "ColorFailed" << "#eb3b3b" << "#eb3b3b";
}

void TestZorStyleTheme::baseColours()
{
    QFETCH(QString, name);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    QCOMPARE(theme->lightVarMap.value(name), light);
    QCOMPARE(theme->darkVarMap.value(name), dark);
}

void TestZorStyleTheme::semanticColours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    QTest::newRow("accent") << "accent/accent" << "#0485f7" << "#0485f7";
    QTest::newRow("surface") << "surface/surface" << "#ffffff" << "#18181b";
    QTest::newRow("surface hover") << "surface/surfaceHover" << "#e7e7e8" << "#29292c";
    QTest::newRow("muted") << "foreground/muted" << "#696972" << "#a1a1aa";
    QTest::newRow("warning soft") << "warning/warning-soft" << "rgba(245, 165, 36, 38)" << "rgba(247, 183, 80, 38)";
    QTest::newRow("form bg hover") << "form-field/bg-hover" << "rgba(249, 249, 249, 234)" << "#333333";
    QTest::newRow("segment") << "segment" << "#ffffff" << "rgba(230, 235, 255, 40)";
    QTest::newRow("overlay") << "overlay" << "#ffffff" << "#222326";
    QTest::newRow("placeholder") << "form-field/placeholder" << "#696972" << "#a1a1aa";
    QTest::newRow("default active") << "default/default-active" << "rgba(225, 225, 227, 230)" << "rgba(52, 52, 56, 230)";
}

void TestZorStyleTheme::semanticColours()
{
    QFETCH(QString, name);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    QCOMPARE(theme->lightVarMap.value(name), light);
    QCOMPARE(theme->darkVarMap.value(name), dark);
}

void TestZorStyleTheme::semanticVarsIgnoreMainColour()
{
    theme->setDarkMainColor(Qt::red);
    QCOMPARE(theme->handleQss("color: var(accent/accent);", 1.0), QString("color: #0485f7;"));
    theme->setThemeMode(ZorStyleTheme::Light);
    QCOMPARE(theme->handleQss("color: var(accent/accent);", 1.0), QString("color: #0485f7;"));
}

void TestZorStyleTheme::secondApplyRestoresOnlySemanticNames()
{
    QMap<QString, QString> light{{"accent/accent", "x"}, {"Mine", "keep"}};
    QMap<QString, QString> dark;
    ZorStyle::applyToColorVarMap(light, dark);
    QCOMPARE(light.size(), 59);
    QCOMPARE(dark.size(), 58);
    QCOMPARE(light.value("accent/accent"), QString("#0485f7"));
    QCOMPARE(light.value("Mine"), QString("keep"));
}

void TestZorStyleTheme::mainFontIsWrappedAndEmitsOnce()
{
    QSignalSpy spy(theme, &ZorStyleTheme::sigThemeChanged);
    theme->setMainFont("Helvetica Neue");
    theme->setMainFont("Helvetica Neue");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(theme->lightVarMap.value("FontMain"), QString("\"Helvetica Neue\""));
    QCOMPARE(theme->darkVarMap.value("FontMain"), QString("\"Helvetica Neue\""));
    QCOMPARE(theme->mainFont().family(), QFont("Helvetica Neue").family());
}

void TestZorStyleTheme::quotedFontIsKept()
{
    theme->setMainFont("\"DejaVu Sans\"");
    QCOMPARE(theme->lightVarMap.value("FontMain"), QString("\"DejaVu Sans\""));
}

void TestZorStyleTheme::lightMainColourInDarkModeIsSilent()
{
    QSignalSpy spy(theme, &ZorStyleTheme::sigThemeChanged);
    theme->setLightMainColor(QColor("#00ff00"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(theme->lightVarMap.value("ColorMain"), QString("#00ff00"));
    // Shades of both maps follow the current (dark) main colour.
    QCOMPARE(theme->lightVarMap.value("ColorMainFill"), QString("#0061ea"));
    theme->setDarkMainColor(QColor("#00ff00"));
    QCOMPARE(spy.count(), 1);
}

void TestZorStyleTheme::mainColourDropsAlpha()
{
    theme->setDarkMainColor(QColor(255, 0, 0, 10));
    QCOMPARE(theme->darkVarMap.value("ColorMain"), QString("#ff0000"));
}

void TestZorStyleTheme::unchangedValuesEmitNothing()
{
    QSignalSpy spy(theme, &ZorStyleTheme::sigThemeChanged);
    theme->setIconSizeScale(theme->iconSizeScale);
    theme->setThemeMode(ZorStyleTheme::Dark);
    theme->setDarkMainColor(QColor("#3388ff"));
    QCOMPARE(spy.count(), 0);
    theme->setIconSizeScale(1.25);
    theme->setThemeMode(ZorStyleTheme::Light);
    QCOMPARE(spy.count(), 2);
    theme->setIconSizeScale(1.0);
}

void TestZorStyleTheme::bg3PressIsACopy()
{
    const QString saved = theme->lightVarMap.value("ColorBg3Border");
    theme->lightVarMap["ColorBg3Border"] = "#123456";
    QCOMPARE(theme->lightVarMap.value("ColorBg3Press"), QString("#dddddd"));
    theme->lightVarMap["ColorBg3Border"] = saved;
}

void TestZorStyleTheme::colourAccessorRules()
{
    QVERIFY(!theme->color("backdrop").isValid()); // rgba(...) is no Qt colour name
    QVERIFY(!theme->darkVarMap.contains("NoSuchColour"));
    QVERIFY(!theme->color("NoSuchColour").isValid());
    QVERIFY(theme->darkVarMap.contains("NoSuchColour"));
    QCOMPARE(theme->handleQss("a: var(NoSuchColour);", 1.0), QString("a: ;"));
    theme->darkVarMap.remove("NoSuchColour");
}

void TestZorStyleTheme::ownFontsAreHidden()
{
    const QStringList filtered = withoutOwnFonts({"Sans", "ZorbelIconfont", "Zorbel Other", "My Zorbel"});
    QCOMPARE(filtered, QStringList({"Sans", "My Zorbel"}));
    QVERIFY(!GetAvailableFontFamilies().contains("ZorbelIconfont"));
}

void TestZorStyleTheme::defaultFamilyChoice_data()
{
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first preference") << QStringList{"A", "Noto Sans", "DejaVu Sans"} << "Noto Sans";
    QTest::newRow("second preference") << QStringList{"A", "DejaVu Sans"} << "DejaVu Sans";
    QTest::newRow("listed later still wins by preference") << QStringList{"Noto Sans CJK SC", "DejaVu Sans"} << "DejaVu Sans";
    QTest::newRow("none preferred") << QStringList{"B", "A"} << "B";
    QTest::newRow("case matters") << QStringList{"noto sans"} << "noto sans";
    QTest::newRow("empty") << QStringList{} << QString();
}

void TestZorStyleTheme::defaultFamilyChoice()
{
    QFETCH(QStringList, available);
    QFETCH(QString, expected);
    QCOMPARE(pickDefaultFamily(available, preferredFamilies()), expected);
}

void TestZorStyleTheme::installsProxyStyle()
{
    QVERIFY(QApplication::style()->inherits("ZorProxyStyle"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DisableWindowContextHelpButton));
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
}

void TestZorStyleTheme::qtsOwnWindowsFollowTheTheme_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    for (const char *kind : {"message-box", "file-dialog"}) {
        QTest::addRow("%s-light", kind) << QString::fromLatin1(kind) << int(ZorStyleTheme::Light);
        QTest::addRow("%s-dark", kind) << QString::fromLatin1(kind) << int(ZorStyleTheme::Dark);
    }
}

// Message boxes, file dialogs and menus that Qt builds itself take the
// theme's colours too, not Qt's light default.
void TestZorStyleTheme::qtsOwnWindowsFollowTheTheme()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    theme->realLoadMainQss();
    std::unique_ptr<QDialog> dialog;
    if (kind == QLatin1String("message-box")) {
        dialog = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Update failed"),
                                               QStringLiteral("Please try again."));
    } else {
        auto *files = new QFileDialog(nullptr, QStringLiteral("Save Excel File"), QDir::tempPath());
        files->setOption(QFileDialog::DontUseNativeDialog);
        files->setAcceptMode(QFileDialog::AcceptSave);
        dialog.reset(files);
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QImage image = dialog->grab().toImage();
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QVERIFY(image.save(QDir(folder).filePath(QStringLiteral("qt-%1-%2.png").arg(kind, mode == 1 ? "dark" : "light"))));
    const QColor background = image.pixelColor(3, image.height() - 3);
    const QColor wanted = theme->color(theme->ColorBg0);
    QVERIFY2(qAbs(background.lightness() - wanted.lightness()) < 24,
             qPrintable(background.name() + QStringLiteral(" for ") + wanted.name()));
    // Every label reads in the theme's text colour.
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            QCOMPARE(label->palette().color(QPalette::WindowText).name(), theme->color(theme->ColorFg0).name());
    }
}

// A window built at once after a theme change (the first one after dark
// settings are imported) finds the application's palette and sheet in the
// theme its own sheet has, not in the one before.
void TestZorStyleTheme::windowStyledRightAfterAChangeFindsItsPalette()
{
    theme->setThemeMode(ZorStyleTheme::Light);
    theme->realLoadMainQss();
    theme->setThemeMode(ZorStyleTheme::Dark);
    QLabel window(QStringLiteral("Format"));
    AppleStyleParams params;
    params.addCommonQss = true;
    params.pixelRatio = 1.0;
    theme->appleStyleTo(&window, params);
    QCOMPARE(QApplication::palette().color(QPalette::Window).name(), theme->color(theme->ColorBg0).name());
    QCOMPARE(QApplication::palette().color(QPalette::WindowText).name(), theme->color(theme->ColorFg0).name());
}

// Whatever palette the platform theme gave the application before (GTK's
// on an XFCE desk), once the main sheet is loaded every role of every
// colour group is the theme's, in both modes.
void TestZorStyleTheme::themeDecidesEveryPaletteColour_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groups = QMetaEnum::fromType<QPalette::ColorGroup>();
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
        for (int group : {int(QPalette::Active), int(QPalette::Inactive), int(QPalette::Disabled)}) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                if (role == QPalette::NoRole)
                    continue;
                QTest::addRow("%s/%s/%s", mode == ZorStyleTheme::Light ? "light" : "dark",
                              groups.valueToKey(group), roles.valueToKey(role))
                    << mode << group << role;
            }
        }
    }
}

void TestZorStyleTheme::themeDecidesEveryPaletteColour()
{
    QFETCH(int, mode);
    QFETCH(int, group);
    QFETCH(int, role);
    const QPalette before = QApplication::palette();
    const QColor platform(0x12, 0x34, 0x56);
    QApplication::setPalette(QPalette(platform, platform, platform, platform, platform, platform, platform,
                                      platform, platform));
    theme->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    theme->realLoadMainQss();
    const auto g = QPalette::ColorGroup(group);
    const auto r = QPalette::ColorRole(role);
    const QPalette ours = theme->themePalette();
    const QColor shown = QApplication::palette().color(g, r);
    QApplication::setPalette(before);
    QVERIFY2(ours.resolve() & (1u << role), "the theme's palette leaves this role to what was there");
    QCOMPARE(shown, ours.color(g, r));
    QVERIFY(shown != platform);
}

// Whatever main colour the user picks, in either mode: white text reads on
// the main fills and the status fills, and the text shades read on every
// background; the picked colour itself stays as it was set.
void TestZorStyleTheme::textReadsWhereItMeetsTheTheme_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("main");
    const QStringList mains = {"#3388ff", "#0485f7", "#e0f0ff", "#ffff66", "#fafafa", "#0a1a40",
                               "#000000", "#4caf50", "#ff4081", "#808080"};
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
        for (const QString &main : mains)
            QTest::addRow("%s %s", mode == ZorStyleTheme::Light ? "light" : "dark", qPrintable(main)) << mode << QColor(main);
    }
}

void TestZorStyleTheme::textReadsWhereItMeetsTheTheme()
{
    QFETCH(int, mode);
    QFETCH(QColor, main);
    theme->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    theme->setLightMainColor(main);
    theme->setDarkMainColor(main);
    QCOMPARE(theme->mainColor(), main);
    auto expectReads = [this](const QString &text, const QString &back) {
        QVERIFY2(theme->color(text).isValid() && theme->color(back).isValid(), qPrintable(text + QLatin1Char(' ') + back));
        const double ratio = ZorContrast::ratio(theme->color(text), theme->color(back));
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 %2 on %3 %4 is %5:1")
                                              .arg(text, theme->color(text).name(), back, theme->color(back).name())
                                              .arg(ratio, 0, 'f', 2)));
    };
    for (const char *fill : {"ColorMainFill", "ColorMainHover", "ColorMainPress", "ColorFailedFill",
                                "ColorFailedFillHover", "ColorWarningFill", "ColorWarningFillHover", "ColorSuccessFill",
                                "accent/accent-fill", "success/success-fill", "success/success-fill-hover",
                                "danger/danger-fill", "danger/danger-fill-hover"})
        expectReads(QStringLiteral("ColorMainFg"), QString::fromLatin1(fill));
    for (const char *text : {"ColorMainText", "ColorFailedText", "ColorWarningText", "ColorSuccessText",
                                "ColorFgMuted", "foreground/muted", "form-field/placeholder", "success/success-text",
                                "danger/danger-text"}) {
        for (const char *back : {"ColorBg0", "ColorBg1", "ColorBg2", "ColorBg3", "background/background",
                                    "surface/surface"})
            expectReads(QString::fromLatin1(text), QString::fromLatin1(back));
    }
}

void TestZorStyleTheme::textColourFollowsTheTheme()
{
    theme->setThemeMode(ZorStyleTheme::Light);
    QLabel label(QStringLiteral("Tip"));
    theme->setTextColorFromTheme(&label, theme->ColorFgMuted, QStringLiteral("font-size: 11px;"));
    QCOMPARE(label.styleSheet(), QStringLiteral("color: %1; font-size: 11px;").arg(theme->lightVarMap.value("ColorFgMuted")));
    theme->setThemeMode(ZorStyleTheme::Dark);
    QCOMPARE(label.styleSheet(), QStringLiteral("color: %1; font-size: 11px;").arg(theme->darkVarMap.value("ColorFgMuted")));
    QVERIFY(theme->lightVarMap.value("ColorFgMuted") != theme->darkVarMap.value("ColorFgMuted"));
}

QTEST_MAIN(TestZorStyleTheme)
#include "test_zorstyletheme.moc"
