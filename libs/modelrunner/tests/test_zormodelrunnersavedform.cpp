// The models' optimised forms saved in a cache folder: the next session of
// a model is made from its form with no optimisation pass and computes the
// same outputs, bit for bit, as one of the shipped model; a form that is
// damaged, cut short, another model's, not a form at all, or one the runtime
// refuses is never used: the shipped model serves and its form is saved
// again. The recognition model of npm is the model (the one whose
// optimisation the saved form spares), read by path as the engine reads it.

#include "zormodelrunner.h"
#include "zormodelsavedform_p.h"
#include "zormodelscramble_p.h"
#include "zortestfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <functional>

namespace {

const QString kModel = QStringLiteral(ZORBEL_TEST_LARGE_MODEL);
const QByteArray kScrambleKey = QByteArrayLiteral("0123456789abcdef");

// A text line's input: 48 rows of 160 columns of a fixed pattern.
ZorModelTensor lineInput()
{
    constexpr int kRows = 48, kColumns = 160;
    QVector<float> values(3 * kRows * kColumns);
    for (int i = 0; i < values.size(); ++i)
        values[i] = float((i * 2654435761u) >> 24) / 127.5f - 1.0f;
    ZorModelTensor set;
    set.addData({ 1, 3, kRows, kColumns }, values);
    return set;
}

QVector<float> outputOf(const QString &modelPath, const QString &decryptKey = QString())
{
    ZorModelRunner::Params params;
    params.modelPath = modelPath;
    params.decryptKey = decryptKey;
    params.inputTensors = { lineInput() };
    const ZorModelRunner::Result result = ZorModelRunner::getInstance()->inference(params);
    if (result.outputTensors.isEmpty())
        return {};
    QVector<qint64> shape;
    QVector<float> data;
    result.outputTensors.first().getFloatData(0, shape, data);
    return data;
}

QStringList savedForms(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.zormodel") }, QDir::Files);
}

using ZorTestFiles::readAll;
using ZorTestFiles::writeAll;


// The key a saved form's file names (see ZorModelSavedForm::filePath).
QByteArray keyInForm(const QByteArray &form)
{
    const quint32 length = qFromLittleEndian<quint32>(form.constData() + 8);
    return form.mid(12, int(length));
}

bool sameBits(const QVector<float> &a, const QVector<float> &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(float)) == 0;
}

} // namespace

class TestZorModelRunnerSavedForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nextSessionSkipsTheOptimisation();
    void scrambledModelsFormStaysScrambled();
    void unusableFormFallsBackToTheModel_data();
    void unusableFormFallsBackToTheModel();
    void unusableFolderLeavesSessionsAsBefore();
    void unreadableFormIsNeitherUsedNorReplaced();
    void linkedFolderIsNeitherReadNorWritten();

private:
    QVector<float> m_shipped; // the output of a session of the shipped model, no form saved
    QTemporaryDir m_dir;
    QString m_folder;
};

void TestZorModelRunnerSavedForm::initTestCase()
{
    if (!QFileInfo::exists(kModel))
        QSKIP("the recognition model of npm is not installed");
    ZorModelRunner::setSessionCacheCount(0); // every call makes its session
    ZorModelRunner::setSavedFormFolder(QString());
    m_shipped = outputOf(kModel);
    QVERIFY(!m_shipped.isEmpty());
}

void TestZorModelRunnerSavedForm::init()
{
    m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                              + QString::fromLatin1(QTest::currentDataTag()));
    ZorModelRunner::setSavedFormFolder(m_folder);
}

void TestZorModelRunnerSavedForm::cleanup()
{
    ZorModelRunner::setSavedFormFolder(QString());
}

// The first session optimises the model and saves its form; the next (a
// session made anew, as the next start makes it) is made from the form,
// with no optimisation pass, and its outputs are the shipped model's.
void TestZorModelRunnerSavedForm::nextSessionSkipsTheOptimisation()
{
    const ZorModelSessionCounts before = zorModelSessionCounts();
    QVERIFY(sameBits(outputOf(kModel), m_shipped));
    ZorModelSessionCounts counts = zorModelSessionCounts();
    QCOMPARE(counts.optimised - before.optimised, 1);
    QCOMPARE(counts.savedFormsWritten - before.savedFormsWritten, 1);
    QCOMPARE(counts.fromSavedForm - before.fromSavedForm, 0);
    QCOMPARE(savedForms(m_folder).size(), 1);
    // Nothing else is left in the folder: the runtime's own file went.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    for (int start = 0; start < 2; ++start) {
        QVERIFY(sameBits(outputOf(kModel), m_shipped));
        counts = zorModelSessionCounts();
        QCOMPARE(counts.optimised - before.optimised, 1);
        QCOMPARE(counts.fromSavedForm - before.fromSavedForm, start + 1);
        QCOMPARE(counts.savedFormsRejected - before.savedFormsRejected, 0);
    }
    QCOMPARE(QFileInfo(m_folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// A scrambled model's form is scrambled with the model's key: the file holds
// no plain model, and the form still computes the shipped model's outputs.
void TestZorModelRunnerSavedForm::scrambledModelsFormStaysScrambled()
{
    QByteArray model = readAll(kModel);
    QVERIFY(!model.isEmpty());
    ZorModelRunnerDetail::descramble(model, kScrambleKey);
    const QString scrambled = m_dir.filePath(QStringLiteral("scrambled.bin"));
    QVERIFY(writeAll(scrambled, model));
    const QString key = QString::fromLatin1(kScrambleKey);
    QVERIFY(sameBits(outputOf(scrambled, key), m_shipped));
    const QStringList forms = savedForms(m_folder);
    QCOMPARE(forms.size(), 1);
    const QByteArray form = readAll(QDir(m_folder).filePath(forms.first()));
    // An ONNX model starts with its IR version (the tag 0x08): the form's
    // payload starts so only once descrambled.
    QByteArray payload = form.mid(12 + keyInForm(form).size() + 16);
    QVERIFY(!payload.isEmpty());
    QVERIFY(payload.at(0) != '\x08');
    ZorModelRunnerDetail::descramble(payload, kScrambleKey);
    QCOMPARE(payload.at(0), '\x08');
    const ZorModelSessionCounts before = zorModelSessionCounts();
    QVERIFY(sameBits(outputOf(scrambled, key), m_shipped));
    QCOMPARE(zorModelSessionCounts().fromSavedForm - before.fromSavedForm, 1);
}

using FormChange = std::function<void(const QString &file, const QString &folder)>;
Q_DECLARE_METATYPE(FormChange)

void TestZorModelRunnerSavedForm::unusableFormFallsBackToTheModel_data()
{
    QTest::addColumn<FormChange>("change");
    QTest::newRow("cut short") << FormChange([](const QString &file, const QString &) {
        const QByteArray form = readAll(file);
        QVERIFY(writeAll(file, form.left(form.size() / 2)));
    });
    QTest::newRow("one byte of the payload changed") << FormChange([](const QString &file, const QString &) {
        QByteArray form = readAll(file);
        form[form.size() / 2] = char(form.at(form.size() / 2) ^ 0x20);
        QVERIFY(writeAll(file, form));
    });
    QTest::newRow("one byte longer") << FormChange([](const QString &file, const QString &) {
        QVERIFY(writeAll(file, readAll(file) + '\0'));
    });
    // Not read at all: a form is about its model's size.
    QTest::newRow("a gigabyte longer") << FormChange([](const QString &file, const QString &) {
        QFile form(file);
        QVERIFY(form.resize(form.size() + (qint64(1) << 30))); // sparse: no disk taken
        QVERIFY(form.size() > 8 * QFileInfo(kModel).size());
    });
    QTest::newRow("empty") << FormChange([](const QString &file, const QString &) { QVERIFY(writeAll(file, {})); });
    QTest::newRow("not a saved form") << FormChange([](const QString &file, const QString &) {
        QVERIFY(writeAll(file, QByteArray(4096, 'x')));
    });
    QTest::newRow("header only") << FormChange([](const QString &file, const QString &) {
        QVERIFY(writeAll(file, readAll(file).left(12)));
    });
    QTest::newRow("another model's or runtime's form") << FormChange([](const QString &file, const QString &) {
        QByteArray form = readAll(file);
        const int at = form.indexOf("runtime=");
        QVERIFY(at > 0);
        form[at + 8] = char(form.at(at + 8) + 1); // "runtime=2..." where it was "runtime=1..."
        QVERIFY(writeAll(file, form));
    });
    // Whole and checked, but no model the runtime takes.
    QTest::newRow("refused by the runtime") << FormChange([](const QString &file, const QString &folder) {
        const QByteArray key = keyInForm(readAll(file));
        const QString garbage = QDir(folder).filePath(QStringLiteral("garbage"));
        QVERIFY(writeAll(garbage, QByteArray(100000, '\x7f')));
        QVERIFY(ZorModelSavedForm::save(folder, key, garbage, {}));
        QCOMPARE(ZorModelSavedForm::filePath(folder, key), file);
    });
}

void TestZorModelRunnerSavedForm::unusableFormFallsBackToTheModel()
{
    QFETCH(FormChange, change);
    QVERIFY(sameBits(outputOf(kModel), m_shipped)); // saves the form
    const QStringList forms = savedForms(m_folder);
    QCOMPARE(forms.size(), 1);
    const QString file = QDir(m_folder).filePath(forms.first());
    const QByteArray good = readAll(file);
    change(file, m_folder);
    QVERIFY(QFileInfo(file).size() != good.size() || readAll(file) != good);

    const ZorModelSessionCounts before = zorModelSessionCounts();
    QVERIFY(sameBits(outputOf(kModel), m_shipped));
    ZorModelSessionCounts counts = zorModelSessionCounts();
    QCOMPARE(counts.fromSavedForm - before.fromSavedForm, 0);
    QCOMPARE(counts.savedFormsRejected - before.savedFormsRejected, 1);
    QCOMPARE(counts.optimised - before.optimised, 1);
    QCOMPARE(counts.savedFormsWritten - before.savedFormsWritten, 1);
    QVERIFY(readAll(file).startsWith(good.left(12 + keyInForm(good).size()))); // saved again, under its key

    QVERIFY(sameBits(outputOf(kModel), m_shipped));
    counts = zorModelSessionCounts();
    QCOMPARE(counts.fromSavedForm - before.fromSavedForm, 1);
    QCOMPARE(counts.optimised - before.optimised, 1);
}

// A folder that cannot be made (a file stands where it would be) saves
// nothing and makes sessions as without one.
void TestZorModelRunnerSavedForm::unusableFolderLeavesSessionsAsBefore()
{
    QVERIFY(writeAll(m_folder, QByteArrayLiteral("a file")));
    const ZorModelSessionCounts before = zorModelSessionCounts();
    for (int start = 0; start < 2; ++start)
        QVERIFY(sameBits(outputOf(kModel), m_shipped));
    const ZorModelSessionCounts counts = zorModelSessionCounts();
    QCOMPARE(counts.optimised - before.optimised, 2);
    QCOMPARE(counts.savedFormsWritten - before.savedFormsWritten, 0);
    QCOMPARE(counts.fromSavedForm - before.fromSavedForm, 0);
    QCOMPARE(readAll(m_folder), QByteArrayLiteral("a file"));
}

// A form the process cannot read (a folder in its place) is not taken for
// a damaged one: it is neither discarded nor saved over, and sessions come
// from the shipped model.
void TestZorModelRunnerSavedForm::unreadableFormIsNeitherUsedNorReplaced()
{
    QVERIFY(sameBits(outputOf(kModel), m_shipped)); // saves the form
    const QStringList forms = savedForms(m_folder);
    QCOMPARE(forms.size(), 1);
    const QString file = QDir(m_folder).filePath(forms.first());
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file));
    QVERIFY(writeAll(QDir(file).filePath(QStringLiteral("kept")), QByteArrayLiteral("kept")));

    const ZorModelSessionCounts before = zorModelSessionCounts();
    for (int start = 0; start < 2; ++start)
        QVERIFY(sameBits(outputOf(kModel), m_shipped));
    const ZorModelSessionCounts counts = zorModelSessionCounts();
    QCOMPARE(counts.fromSavedForm - before.fromSavedForm, 0);
    QCOMPARE(counts.savedFormsRejected - before.savedFormsRejected, 0);
    QCOMPARE(counts.savedFormsWritten - before.savedFormsWritten, 0);
    QCOMPARE(counts.optimised - before.optimised, 2);
    QVERIFY(QFileInfo(file).isDir());
    QCOMPARE(readAll(QDir(file).filePath(QStringLiteral("kept"))), QByteArrayLiteral("kept"));
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{forms.first()});
}

// A forms folder that is a symbolic link leads nowhere: no form is read
// from or written into the folder it names.
void TestZorModelRunnerSavedForm::linkedFolderIsNeitherReadNorWritten()
{
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, m_folder));
    const ZorModelSessionCounts before = zorModelSessionCounts();
    for (int start = 0; start < 2; ++start)
        QVERIFY(sameBits(outputOf(kModel), m_shipped));
    const ZorModelSessionCounts counts = zorModelSessionCounts();
    QCOMPARE(counts.savedFormsWritten - before.savedFormsWritten, 0);
    QCOMPARE(counts.fromSavedForm - before.fromSavedForm, 0);
    QCOMPARE(counts.optimised - before.optimised, 2);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestZorModelRunnerSavedForm)
#include "test_zormodelrunnersavedform.moc"
