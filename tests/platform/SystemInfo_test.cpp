/*
 * Tests the sysinfo memory figures, the machine word size, and ELF class detection. The memory and
 * ELF functions accept a file path, so each data row writes a fixture into the temporary folder
 * and passes its path. Calls without a path read the real host. The rows trace how kB figures
 * become MB, which meminfo key is preferred, and that absent, empty or unparsable input gives 0.
 */
#include "platform/SystemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class SystemInfoTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // qFatal aborts the whole run, because a fixture that was not written would make every
    // comparison meaningless. A short write counts as a failure just like a failed open. Rows
    // reuse one file name, so each call overwrites the previous fixture.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }

private slots:
    void memoryFromMeminfo_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("freeMb");
        QTest::addColumn<qint64>("totalMb");

        // Free memory comes from MemAvailable rather than MemFree: 24312932 kB / 1024 = 23743.1,
        // giving 23743. The total is 24683612 / 1024 = 24105.09, giving 24105.
        QTest::newRow("typical") << QByteArray("MemTotal:       24683612 kB\nMemFree:        24097756 kB\n"
                                               "MemAvailable:   24312932 kB\nBuffers:            3500 kB\n")
                                 << qint64(23743) << qint64(24105);
        // 1536 kB is 1.5 MB: the free memory rounds to the nearest MB.
        QTest::newRow("half rounds up")
            << QByteArray("MemTotal: 1535 kB\nMemAvailable: 1536 kB\n") << qint64(2) << qint64(1);
        // The total is whole megabytes, rounded down: 1048575 kB is 1023.999 MB.
        QTest::newRow("total rounds down")
            << QByteArray("MemTotal: 1048575 kB\nMemAvailable: 1048575 kB\n") << qint64(1024) << qint64(1023);
        // With no MemAvailable line, MemFree stands in: 1048576 kB / 1024 = 1024 MB. The total is
        // 2097152 / 1024 = 2048 MB.
        QTest::newRow("old kernel without MemAvailable")
            << QByteArray("MemTotal: 2097152 kB\nMemFree: 1048576 kB\n") << qint64(1024) << qint64(2048);
        // Keys must match whole, so MemAvailableX is ignored and MemFree's 2048 kB gives 2 MB.
        // With no MemTotal line the total is 0.
        QTest::newRow("MemAvailableX is another key")
            << QByteArray("MemAvailableX: 999999 kB\nMemFree: 2048 kB\n") << qint64(2) << qint64(0);
        // The explicit length of 15 keeps the embedded zero byte in the fixture instead of ending
        // the literal there.
        QTest::newRow("garbage") << QByteArray("\x00\xff not meminfo", 15) << qint64(0) << qint64(0);
        // Both a word and a negative number count as no value, so both figures come out as 0.
        QTest::newRow("non-number value")
            << QByteArray("MemTotal: lots kB\nMemAvailable: -5 kB\n") << qint64(0) << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0);
    }

    void memoryFromMeminfo()
    {
        QFETCH(QByteArray, meminfo);
        // Both functions read the same fixture, which is written once before either call.
        const QString path = writeFile(QStringLiteral("meminfo"), meminfo);
        QFETCH(qint64, freeMb);
        QCOMPARE(sysinfo::freeMemoryMb(path), freeMb);
        QFETCH(qint64, totalMb);
        QCOMPARE(sysinfo::totalMemoryMb(path), totalMb);
    }

    void memoryOfMissingFileIsZero()
    {
        QCOMPARE(sysinfo::freeMemoryMb(m_dir.filePath(QStringLiteral("absent"))), qint64(0));
        QCOMPARE(sysinfo::totalMemoryMb(m_dir.filePath(QStringLiteral("absent"))), qint64(0));
    }

    // Host figures change while the test runs, so only loose bounds are checked. freeMemoryMb is
    // called twice, and each result is checked on its own.
    void hostMemoryIsPlausible()
    {
        const qint64 total = sysinfo::totalMemoryMb();
        QVERIFY(total > 0);
        QVERIFY(sysinfo::freeMemoryMb() > 0);
        QVERIFY(sysinfo::freeMemoryMb() <= total);
    }

    // Machine names map to a word size: the first three rows expect true and the last two false.
    void machineWordSize_data()
    {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<bool>("sixtyFour");
        QTest::newRow("x86_64") << QStringLiteral("x86_64") << true;
        QTest::newRow("aarch64") << QStringLiteral("aarch64") << true;
        QTest::newRow("s390x") << QStringLiteral("s390x") << true;
        QTest::newRow("i686") << QStringLiteral("i686") << false;
        QTest::newRow("armv7l") << QStringLiteral("armv7l") << false;
    }

    void machineWordSize()
    {
        QFETCH(QString, machine);
        QFETCH(bool, sixtyFour);
        QCOMPARE(sysinfo::isSixtyFourBitMachine(machine), sixtyFour);
    }

    void elfClassOfFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("elfClass");
        // The literal is split after \x7f because a C++ hex escape swallows every following hex
        // digit, and 'E' is one. The length 8 keeps the embedded zero. The byte after "ELF"
        // decides the class: 1 gives 32 and 2 gives 64.
        QTest::newRow("32-bit header") << QByteArray("\x7f"
                                                     "ELF\x01\x01\x01\x00",
                                                     8)
                                       << 32;
        QTest::newRow("64-bit header") << QByteArray("\x7f"
                                                     "ELF\x02\x01\x01\x00",
                                                     8)
                                       << 64;
        // A class byte of 3 matches neither known class, so the result is 0.
        QTest::newRow("unknown class") << QByteArray("\x7f"
                                                     "ELF\x03",
                                                     5)
                                       << 0;
        // Only the four magic bytes with no class byte after them must give 0.
        QTest::newRow("cut short") << QByteArray("\x7f"
                                                 "ELF")
                                   << 0;
        // A file that does not start with the magic gives 0, as does an empty file.
        QTest::newRow("shell script") << QByteArray("#!/bin/sh\necho hi\n") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void elfClassOfFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, elfClass);
        QCOMPARE(sysinfo::elfClass(writeFile(QStringLiteral("program"), bytes)), elfClass);
    }

    void elfClassOfRealProgramsAndNonFiles()
    {
        // The test binary itself is a native program of the machine's word size.
        const int own = sysinfo::elfClass(QCoreApplication::applicationFilePath());
        // sizeof(void*) * 8 is 64 in a 64-bit build and 32 in a 32-bit one, so the test binary's
        // header must agree with how it was compiled.
        QCOMPARE(own, int(sizeof(void*) * 8));
        // A missing path and a directory both give 0 rather than an error.
        QCOMPARE(sysinfo::elfClass(m_dir.filePath(QStringLiteral("absent"))), 0);
        QCOMPARE(sysinfo::elfClass(m_dir.path()), 0);
    }
};

QTEST_GUILESS_MAIN(SystemInfoTest)
#include "SystemInfo_test.moc"
