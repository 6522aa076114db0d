#include "confwidgethardware.h"

#include "confstorage.h"
#include "recordinghardwareaccelerationpolicy.h"
#include "zormsgbox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Runs the self test on a thread of its own; `done` gets the result on the
// GUI thread once, or false when the limit passes first. A test that
// overruns finishes unseen and its thread deletes itself.
void runSelfTest(QObject *context, const std::function<bool()> &test, int limitMs, std::function<void(bool)> done)
{
    auto passed = std::make_shared<std::atomic<bool>>(false);
    auto reported = std::make_shared<bool>(false);
    auto report = [reported, done](bool ok) {
        if (*reported)
            return;
        *reported = true;
        done(ok);
    };
    QThread *thread = QThread::create([passed, test] { *passed = test(); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, context, [passed, report] { report(*passed); });
    QTimer::singleShot(limitMs, context, [report] {
        qWarning("[ConfWidgetHardwareAcceleration] The hardware self test ran past its time limit");
        report(false);
    });
    thread->start();
}

} // namespace

std::function<bool()> ConfWidgetHardwareAcceleration::selfTest = [] { return RecordingHardwareAccelerationPolicy::Test(); };
int ConfWidgetHardwareAcceleration::testLimitMs = 30000;

ConfWidgetHardwareAcceleration::ConfWidgetHardwareAcceleration(KvConf::ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mCheckBox = new QCheckBox(parent);
    mLabelWidget = mCheckBox;
    connect(mCheckBox, &QCheckBox::clicked, this, &ConfWidgetHardwareAcceleration::onCheck);
    retranslateUi();
    loadConf();
}

KvConf::ConfigItemWidget *ConfWidgetHardwareAcceleration::createConfWidget(KvConf::ConfItem *item, QWidget *parent)
{
    return new ConfWidgetHardwareAcceleration(item, parent);
}

void ConfWidgetHardwareAcceleration::retranslateUi() { mCheckBox->setText(labelText()); }

void ConfWidgetHardwareAcceleration::loadConf()
{
    mCheckBox->setChecked(ConfStorage::instance()->get<bool>(mItem->key()));
    refreshLabelState();
}

// The test runs on a worker while the box keeps answering: the GUI thread
// is never held, and a test that hangs ends as "not available".
void ConfWidgetHardwareAcceleration::onCheck(bool checked)
{
    if (!checked) {
        ConfStorage::instance()->set(mItem->key(), false);
        refreshLabelState();
        return;
    }
    ZorMsgBox box(this);
    box.setTitle(tr("Hardware Acceleration Test"));
    box.setMessage(tr("Zorbel needs to test whether hardware acceleration works on this computer before enabling it."));
    box.setNotAskAgainVisible(false);
    box.setButton(ZorMsgBox::Confirm, tr("Test"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, tr("Skip Test"), ZorMsgBox::Normal);
    box.setDefaultButton(ZorMsgBox::Confirm);
    box.setButtonAutoClose(ZorMsgBox::Confirm, false);
    bool started = false;
    bool ran = false;
    bool passed = false;
    QPointer<ZorMsgBox> open(&box);
    connect(box.button(ZorMsgBox::Confirm), &QPushButton::clicked, &box, [&] {
        if (started)
            return;
        started = true;
        box.button(ZorMsgBox::Confirm)->setText(tr("Testing..."));
        box.setButtonEnabled(ZorMsgBox::Confirm, false);
        box.setButtonEnabled(ZorMsgBox::Cancel, false);
        runSelfTest(&box, selfTest, testLimitMs, [&, open](bool ok) {
            ran = true;
            passed = ok;
            if (open)
                open->done(1);
        });
    });
    const int answer = box.exec();
    if (ran)
        ConfStorage::instance()->set(mItem->key(), showTestResult(passed));
    else if (answer == 0 && box.isCancelButtonClicked())
        ConfStorage::instance()->set(mItem->key(), confirmEnableWithoutSuccessfulTest());
    loadConf();
}

bool ConfWidgetHardwareAcceleration::showTestResult(bool ok)
{
    ZorMsgBox box(this);
    box.setTitle(tr("Hardware Acceleration Test"));
    box.setNotAskAgainVisible(false);
    if (ok) {
        box.setMessage(tr("Hardware acceleration is available on this computer."));
        box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
        box.exec();
        return true;
    }
    box.setMessage(tr("Hardware acceleration is not available on this computer."));
    box.setButton(ZorMsgBox::Confirm, tr("Enable Anyway"), ZorMsgBox::Danger);
    box.setButton(ZorMsgBox::Cancel, tr("Keep Disabled"), ZorMsgBox::Normal);
    box.setDefaultButton(ZorMsgBox::Cancel);
    return box.exec() == 1;
}

bool ConfWidgetHardwareAcceleration::confirmEnableWithoutSuccessfulTest()
{
    ZorMsgBox box(this);
    box.setTitle(tr("Enable Hardware Acceleration?"));
    box.setMessage(tr("Hardware acceleration is unavailable or has not been tested. Zorbel will use software encoding "
                      "when hardware encoding is unavailable. Do you want to enable it anyway?"));
    box.setNotAskAgainVisible(false);
    box.setButton(ZorMsgBox::Confirm, tr("Enable Anyway"), ZorMsgBox::Danger);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
    box.setDefaultButton(ZorMsgBox::Cancel);
    return box.exec() == 1;
}
