// The feature guide panel: shown only when asked and not stored away, the
// don't-show-again choice, its rows, and the highlighted line.

#include "zorfeatureguidepanel.h"
#include "zorlocalstorage.h"
#include "zortesttime.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestGuidePanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storedKeyShowsNothing();
    void presentAndDismiss();
    void acceptStoresOnlyWhenTicked();
    void buttonRow_data();
    void buttonRow();
    void highlight_data();
    void highlight();
    void arrowFollowsTheAnchorAtTheEdge();

private:
    QTemporaryDir m_dir;
    QWidget m_host;
};

void TestGuidePanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    m_host.resize(300, 200);
    m_host.move(200, 200);
    m_host.show();
}

void TestGuidePanel::storedKeyShowsNothing()
{
    LocalStorage.set("Guide.Stored", true);
    ZorFeatureGuidePanel panel;
    panel.setAnchorWidgets(&m_host, &m_host);
    panel.setTitleText("Mouse Penetration");
    panel.setNoShowText("Don't show again", "Guide.Stored");
    for (int i = 0; i < 2; ++i) {
        panel.present();
        // A pause: the panel does not show.
        zorTestPause(50);
        QVERIFY(!panel.isVisible());
    }
}

void TestGuidePanel::presentAndDismiss()
{
    ZorFeatureGuidePanel panel;
    panel.setAnchorWidgets(&m_host, &m_host);
    panel.setTitleText("Mouse Penetration");
    panel.setNoShowText("Don't show again", "Guide.Shown");
    panel.present();
    ZOR_TRY_VERIFY(panel.isVisible());
    panel.dismiss();
    ZOR_TRY_VERIFY(!panel.isVisible());
}

void TestGuidePanel::acceptStoresOnlyWhenTicked()
{
    ZorFeatureGuidePanel panel;
    panel.setNoShowText("Don't show again", "Guide.Accept");
    panel.setButtonTexts("Enable", "Cancel");
    QSignalSpy accepted(&panel, &ZorFeatureGuidePanel::sigAccepted);
    QSignalSpy cancelled(&panel, &ZorFeatureGuidePanel::sigCancelled);
    auto *accept = panel.findChild<QPushButton *>("ZorFeatureGuidePanelAcceptButton");
    auto *cancel = panel.findChild<QPushButton *>("ZorFeatureGuidePanelCancelButton");
    accept->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!LocalStorage.contains("Guide.Accept"));
    panel.findChild<QCheckBox *>("ZorFeatureGuidePanelNoShowCheckBox")->setChecked(true);
    QVERIFY(panel.isNoShowChecked());
    cancel->click();
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(LocalStorage.get("Guide.Accept", false).toBool(), true);
}

void TestGuidePanel::buttonRow_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("accept");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<bool>("row");
    QTest::newRow("all empty") << "" << "" << "" << false;
    QTest::newRow("check box only") << "Don't show again" << "" << "" << true;
    QTest::newRow("accept only") << "" << "Enable" << "" << true;
    QTest::newRow("cancel only") << "" << "" << "Later" << true;
}

void TestGuidePanel::buttonRow()
{
    QFETCH(QString, check);
    QFETCH(QString, accept);
    QFETCH(QString, cancel);
    QFETCH(bool, row);
    ZorFeatureGuidePanel panel;
    panel.setNoShowText(check, "Guide.Row");
    panel.setButtonTexts(accept, cancel);
    QCOMPARE(!panel.buttonRow()->isHidden(), row);
    QCOMPARE(panel.findChild<QPushButton *>("ZorFeatureGuidePanelAcceptButton")->isHidden(), accept.isEmpty());
    QCOMPARE(panel.findChild<QPushButton *>("ZorFeatureGuidePanelCancelButton")->isHidden(), cancel.isEmpty());
}

void TestGuidePanel::highlight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    const QString strong = "<span style=\"color:#111111; font-weight:700;\">%1</span>";
    const QString muted = "<span style=\"color:#999999;\">%1</span>";
    QTest::newRow("leading bold") << "<b>Press and drag the mouse</b> to move the pinned image."
                                  << strong.arg("Press and drag the mouse") + muted.arg(" to move the pinned image.");
    QTest::newRow("other tags literal") << "Use <i>Ctrl</i> & drag"
                                        << muted.arg("Use &lt;i&gt;Ctrl&lt;/i&gt; &amp; drag");
    QTest::newRow("two bold runs") << "<b>one</b> and <b>two</b> end"
                                   << strong.arg("one&lt;/b&gt; and &lt;b&gt;two") + muted.arg(" end");
    QTest::newRow("empty") << "" << "";
}

void TestGuidePanel::highlight()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(ZorFeatureGuidePanel::highlightHtml(text, QColor("#111111"), QColor("#999999")), html);
    ZorFeatureGuidePanel panel;
    panel.setHighlightText(text);
    QCOMPARE(panel.highlightLabel()->isHidden(), text.isEmpty());
}

// Pushed back from the screen's right edge, the panel keeps its arrow on
// the anchor's centre.
void TestGuidePanel::arrowFollowsTheAnchorAtTheEdge()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget anchor;
    anchor.setFixedSize(40, 30);
    anchor.move(area.right() - 60, area.top() + 100);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    ZorFeatureGuidePanel panel;
    panel.setAnchorWidgets(&anchor, &anchor);
    panel.setTitleText("Multi-window screenshot");
    panel.present();
    ZOR_TRY_VERIFY(panel.isVisible());
    const int centre = anchor.mapToGlobal(QPoint(20, 15)).x();
    ZOR_TRY_COMPARE(panel.arrowPosition(), centre - panel.geometry().left());
    QVERIFY(panel.geometry().right() <= area.right());
    QVERIFY(panel.arrowPosition() > panel.width() / 2);
    QVERIFY(panel.stylePixelRatio() > 0);
    panel.dismiss();
}


int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestGuidePanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notification_guidepanel.moc"
