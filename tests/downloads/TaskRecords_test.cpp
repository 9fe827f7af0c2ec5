/*
 * Checks the packed task records byte for byte: the records built by taskrecords must match the
 * tests' own layout table field by field, and writing and reading them must touch exactly the
 * expected offsets. Each layout test is data-driven, with rows from the recordlayout tables fed
 * through addLayout. The other slots fill a record through taskrecords or through raw
 * little-endian writes, then compare exact bytes. They also pin down the CRC-32 that PackedRecord
 * keys its fields by.
 */
#include "core/TaskRecordLayouts.h"
#include "downloads/TaskRecords.h"

#include <QTest>
#include <QtEndian>

#include <cstring>

// The two engine records, byte for byte.
class TaskRecordsTest : public QObject {
    Q_OBJECT

private:
    // Adds one data row per table entry, tagged with the field's name, so a failing row names the
    // field that moved.
    template <std::size_t N> static void addLayout(const recordlayout::Field (&rows)[N])
    {
        for (const recordlayout::Field& f : rows)
            QTest::newRow(f.name) << QByteArray(f.name) << f.offset << f.size;
    }

private slots:
    void paramsLayout_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        addLayout(recordlayout::TaskParamsFields);
    }
    void paramsLayout()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, offset);
        QFETCH(int, size);
        const PackedRecord params = taskrecords::makeTaskParams();
        // Comparing against both constants keeps the builder's size and the independent table from
        // drifting apart unnoticed.
        QCOMPARE(params.size(), taskrecords::TaskParamsSize);
        QCOMPARE(params.size(), recordlayout::TaskParamsSize);
        QCOMPARE(params.offsetOf(field), offset);
        QCOMPARE(params.sizeOf(field), size);
    }

    void infoLayout_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        addLayout(recordlayout::TaskInfoFields);
    }
    void infoLayout()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, offset);
        QFETCH(int, size);
        const PackedRecord info = taskrecords::makeTaskInfo();
        QCOMPARE(info.size(), taskrecords::TaskInfoSize);
        QCOMPARE(info.size(), recordlayout::TaskInfoSize);
        QCOMPARE(info.offsetOf(field), offset);
        QCOMPARE(info.sizeOf(field), size);
    }

    void crcIsTheStandardOne()
    {
        // The first value is the published check value of the standard CRC-32 for "123456789";
        // empty input must give 0.
        QCOMPARE(crc32("123456789"), 0xCBF43926u);
        QCOMPARE(crc32(QByteArray()), 0u);
    }

    // "plumless" and "buckeroo" share a CRC-32: the second is not added and the first wins.
    void fieldOfAnExistingCrcIsNotAdded()
    {
        QCOMPARE(crc32("plumless"), crc32("buckeroo"));
        PackedRecord record;
        QVERIFY(record.addField("plumless", 4));
        // The colliding name is refused and reserves nothing (size stays 4), yet lookups by either
        // name still reach the same 4 bytes.
        QVERIFY(!record.addField("buckeroo", 8));
        QCOMPARE(record.size(), 4);
        QVERIFY(record.setInt32("buckeroo", 7));
        QCOMPARE(record.int32("plumless"), 7);
    }

    void buildTaskParamsWritesTheFields()
    {
        PackedRecord params = taskrecords::makeTaskParams();
        params.setInt32("hReserved", 99); // rebuilt from zero for each task
        taskrecords::TaskParamsInput input;
        input.address = QStringLiteral("http://h/模组.jar");
        input.fileName = QStringLiteral("模组.jar");
        input.saveFolder = QStringLiteral("/home/u/Desktop/");
        input.disableAutoRename = 1;
        taskrecords::buildTaskParams(params, input);

        const QByteArray& b = params.bytes();
        QCOMPARE(b.size(), 26564);
        // The URL is expected as UTF-16LE from offset 4: nine ASCII characters take 18 bytes, the
        // two non-ASCII ones take 4, and ".jar" plus the two-byte terminator takes 10.
        const QByteArray url = QByteArray("h\0t\0t\0p\0:\0/\0/\0h\0/\0", 18) +
                               QByteArray("\x21\x6a\xc4\x7e", 4) + QByteArray(".\0j\0a\0r\0\0\0", 10);
        QCOMPARE(b.mid(4, url.size()), url);
        QCOMPARE(params.text("szFilename"), input.fileName);
        QCOMPARE(params.text("szSavePath"), input.saveFolder);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 18356), 0); // IsOnlyOriginal
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 18360), 5); // nReserved1
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 18364), 1); // DisableAutoRename
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 18368), 1); // IsResume by default
        QCOMPARE(params.int32("hReserved"), 0);
        // Every byte outside the written texts and numbers is zero.
        QCOMPARE(b.mid(4172, 16532 - 4172), QByteArray(16532 - 4172, '\0'));
        // The tail from 18372 is 8192 bytes, and 18372 + 8192 = 26564, the full record size.
        QCOMPARE(b.mid(18372), QByteArray(8192, '\0'));
    }

    void longTextIsCutAndStillTerminated()
    {
        PackedRecord params = taskrecords::makeTaskParams();
        // setText reports success even when it cuts: 400 characters become 259, so the field's 520
        // bytes (16532 to 17052) end with a two-byte terminator at 16532 + 518.
        QVERIFY(params.setText("szFilename", QString(400, QLatin1Char('a'))));
        QCOMPARE(params.text("szFilename"), QString(259, QLatin1Char('a')));
        QCOMPARE(params.bytes().mid(16532 + 518, 2), QByteArray(2, '\0'));
        QCOMPARE(params.bytes().at(17052), '\0'); // the next field is untouched
    }

    void taskInfoIsBuiltAndRead()
    {
        PackedRecord info = taskrecords::makeTaskInfo();
        info.setInt32("nSpeed", 5);
        taskrecords::buildTaskInfo(info);
        // buildTaskInfo clears every byte, including the nSpeed of 5 set above, and sets only the
        // first byte.
        QByteArray expected(1429, '\0');
        expected[0] = 2;
        QCOMPARE(info.bytes(), expected);

        // As the engine fills it.
        char* d = info.data();
        // Raw writes at stat (0), szFilename (8), fPercent (1064) and nSpeed (1152) check that
        // readTaskInfo reads those exact offsets.
        qToLittleEndian<qint32>(4, d);
        const QString name = QStringLiteral("a(1).jar");
        for (int i = 0; i < name.size(); ++i)
            qToLittleEndian<quint16>(name.at(i).unicode(), d + 8 + 2 * i);
        const float half = 0.5f;
        quint32 bits;
        // The float's bits are copied out with memcpy so they can be stored as a little-endian
        // 32-bit value without type punning.
        std::memcpy(&bits, &half, 4);
        qToLittleEndian(bits, d + 1064);
        qToLittleEndian<qint32>(2000, d + 1152);
        const taskrecords::TaskReport report = taskrecords::readTaskInfo(info);
        QCOMPARE(report.stat, 4);
        QCOMPARE(report.fileName, name);
        QCOMPARE(report.fraction, 0.5f);
        QCOMPARE(report.speed, 2000);
    }
};

// No application object is created.
QTEST_APPLESS_MAIN(TaskRecordsTest)
#include "TaskRecords_test.moc"
