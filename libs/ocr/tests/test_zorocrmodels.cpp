#include "zorocrmodelfiles_p.h"
#include "zorocrmodelkey_p.h"
#include "zorocrmodels.h"
#include "zorlogcapture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QtTest>

using namespace ZorOcr;

class TestZorOcrModels : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void languages_data();
    void languages();
    void followSoftware();
    void languageNames();
    void encrypt_data();
    void encrypt();
    void readFile_data();
    void readFile();
    void missingFile();
    void modelFileCall_data();
    void modelFileCall();
    void packedModelsAreNamedByTheirDigest();
    void recognitionReadsTheEightBitTwin_data();
    void recognitionReadsTheEightBitTwin();

private:
    QTemporaryDir m_dir;
};

void TestZorOcrModels::cleanup()
{
    qApp->setProperty("AppLanguage", QVariant());
}

void TestZorOcrModels::languages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("recFile");
    QTest::addColumn<int>("height");
    QTest::newRow("ru-ru, Cyrillic family") << "ru-ru" << "a5bc58d24191f46d5c17bad45b7ea6eb.bin" << 32;
    QTest::newRow("fa, Arabic family") << "fa" << "df74fcb666e0ddc516867c4bd41855eb.bin" << 32;
    QTest::newRow("ko-kr") << "ko-kr" << "96c3bf4edef4a24b4786d5d0a7217814.bin" << 32;
    QTest::newRow("de-de") << "de-de" << kDefaultRecModelFile << 48;
    QTest::newRow("unknown") << "xx" << kDefaultRecModelFile << 48;
    QTest::newRow("zh-cn") << "zh-cn" << kDefaultRecModelFile << 48;
}

void TestZorOcrModels::languages()
{
    QFETCH(QString, language);
    QFETCH(QString, recFile);
    QFETCH(int, height);
    const ModelParams files = getModelParams(language);
    QCOMPARE(files.detModelFileName, getDefaultDetModelFileName());
    QCOMPARE(files.recModelFileName, recFile);
    QCOMPARE(calcTextRecHeight(language), height);
}

void TestZorOcrModels::followSoftware()
{
    qApp->setProperty("AppLanguage", QStringLiteral("ko-kr"));
    QCOMPARE(getModelParams("follow_software").recModelFileName, QString("96c3bf4edef4a24b4786d5d0a7217814.bin"));
    QCOMPARE(calcTextRecHeight("follow_software"), 32);
}

void TestZorOcrModels::languageNames()
{
    QCOMPARE(getLanguageString("zh-cht"), QString("Traditional Chinese"));
    QCOMPARE(getLanguageString("ko"), QString("ko"));
}

void TestZorOcrModels::encrypt_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("changed");
    QTest::newRow("10 bytes") << 10 << 16 << 16384 << 10;
    QTest::newRow("20000 bytes") << 20000 << 16 << 16384 << 16384;
    QTest::newRow("15-byte key") << 100 << 15 << 16384 << 0;
    QTest::newRow("no length") << 100 << 16 << 0 << 0;
}

void TestZorOcrModels::encrypt()
{
    QFETCH(int, size);
    QFETCH(int, keySize);
    QFETCH(int, maxLength);
    QFETCH(int, changed);
    const QByteArray key = modelFileKey().left(keySize);
    QByteArray data(size, '\0');
    encryptBytes(data, key, maxLength);
    for (int i = 0; i < size; ++i)
        QCOMPARE(data.at(i), i < changed ? key.at(i % 16) : '\0');
    encryptBytes(data, key, maxLength);
    QCOMPARE(data, QByteArray(size, '\0'));
}

void TestZorOcrModels::readFile_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("10 bytes") << 10;
    QTest::newRow("20000 bytes") << 20000;
}

void TestZorOcrModels::readFile()
{
    QFETCH(int, size);
    QByteArray stored(size, '\0');
    for (int i = 0; i < size; ++i)
        stored[i] = char(i * 7);
    const QString path = m_dir.filePath(QStringLiteral("model-%1.bin").arg(size));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(stored);
    file.close();
    const QByteArray plain = getDecFileData(path);
    QCOMPARE(getDecFileData(path), plain);
    QCOMPARE(plain.mid(16384), stored.mid(16384));
    QByteArray again = plain;
    encryptBytes(again, modelFileKey(), 16384);
    QCOMPARE(again, stored);
}

void TestZorOcrModels::missingFile()
{
    ZorLogCapture log;
    QVERIFY(getDecFileData(m_dir.filePath("secret-name.bin")).isEmpty());
    QCOMPARE(log.count("open file failed:"), 1);
    QCOMPARE(log.count("secret-name"), 0);
}

void TestZorOcrModels::modelFileCall_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("found");
    QTest::newRow("a model file") << 100 << true;
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("absent") << -1 << false;
}

// The runner reads the file itself, with the key that de-scrambles it; a
// file that cannot be a model fails the request by its name.
void TestZorOcrModels::modelFileCall()
{
    QFETCH(int, size);
    QFETCH(bool, found);
    const QString path = m_dir.filePath(QStringLiteral("model-call-%1.bin").arg(size));
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(QByteArray(size, 'm')), qint64(size));
    }
    try {
        const ZorModelRunner::Params call = ZorOcr::modelFileCall(path);
        QVERIFY(found);
        QCOMPARE(call.modelPath, path);
        QVERIFY(call.modelData.isEmpty());
        QCOMPARE(call.decryptKey.toLatin1(), modelFileKey());
    } catch (const std::runtime_error &e) {
        QVERIFY2(!found, e.what());
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Model file missing: %1").arg(QFileInfo(path).fileName()));
    }
}

void TestZorOcrModels::packedModelsAreNamedByTheirDigest()
{
    for (const QString &name : { getDefaultDetModelFileName(), getModelParams("en-us").recModelFileName,
                                 QString::fromLatin1(kInt8RecModelFile) }) {
        QFile file(QDir(ZOR_TEST_MODEL_DIR).filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray stored = file.readAll();
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Md5).toHex()) + ".bin", name);
        // De-scrambled, the file is an ONNX model again: its first field is the IR version.
        QCOMPARE(getDecFileData(file.fileName()).at(0), char(0x08));
    }
}

namespace {

// What the kernel says of the processor, apart from the compiler's view of it.
bool cpuInfoHasVnni()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray info = file.readAll();
    return info.contains(" avx512_vnni") || info.contains(" avx_vnni");
}

} // namespace

void TestZorOcrModels::recognitionReadsTheEightBitTwin_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("beside"); // a name ending in '/' is a folder
    QTest::addColumn<bool>("twinRead");
    const QString rec = QString::fromLatin1(kDefaultRecModelFile);
    const QString int8 = QString::fromLatin1(kInt8RecModelFile);
    QTest::newRow("alone") << rec << QStringList{ rec } << false;
    QTest::newRow("with its twin") << rec << QStringList{ rec, int8 } << true;
    QTest::newRow("another language") << QStringLiteral("96c3bf4edef4a24b4786d5d0a7217814.bin")
                                      << QStringList{ QStringLiteral("96c3bf4edef4a24b4786d5d0a7217814.bin"), int8 } << false;
    QTest::newRow("twin itself") << int8 << QStringList{ rec, int8 } << false;
    QTest::newRow("a folder in the twin's place") << rec << QStringList{ rec, int8 + '/' } << false;
}

void TestZorOcrModels::recognitionReadsTheEightBitTwin()
{
    QFETCH(QString, model);
    QFETCH(QStringList, beside);
    QFETCH(bool, twinRead);
    QCOMPARE(cpuHasVnni(), cpuInfoHasVnni());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : beside) {
        if (name.endsWith('/')) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            continue;
        }
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("model") == 5);
    }
    const QString path = dir.filePath(model);
    QCOMPARE(runnableRecModelPath(path), twinRead ? dir.filePath(QString::fromLatin1(kInt8RecModelFile)) : path);
}

QTEST_GUILESS_MAIN(TestZorOcrModels)
#include "test_zorocrmodels.moc"
