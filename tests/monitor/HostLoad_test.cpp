/*
 * Checks the hostload arithmetic on hand-written texts. parseCpuTimes reads an aggregate cpu line
 * into CpuTimes, and cpuLoadPercent turns the difference between two such samples into a
 * percentage, or no value. memoryShareTenths rounds the used share of memory to tenths.
 * parseProcessCpuTicks and parseResidentKb read one process's stat and status texts, and
 * processCpuPermille relates that process's tick difference to the machine's. connectionAddress
 * builds the address label from a port text, and HostMonitor is checked only for its first two
 * readings.
 */
#include "monitor/HostLoad.h"
#include "monitor/HostMonitor.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The status panel's arithmetic, fed with texts in the formats of /proc.
class HostLoadTest : public QObject {
    Q_OBJECT

private slots:
    void cpuLoad_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("load"); // -1: no value (nothing to divide by)

        // user nice system idle iowait irq softirq steal guest guest_nice
        const QByteArray base = "cpu  1000 0 500 8000 500 0 0 0 0 0\n";
        // Only idle grows, by 400, so 0 of 400 ticks are busy, yet the expected result is 1.
        QTest::newRow("idle machine shows 1, never 0")
            << base << QByteArray("cpu  1000 0 500 8400 500 0 0 0 0 0\n") << 1;
        // User grows by 300 and system by 100 while idle stays put: 400 busy of 400 gives 100.
        QTest::newRow("saturated machine shows 100")
            << base << QByteArray("cpu  1300 0 600 8000 500 0 0 0 0 0\n") << 100;
        // User +100 and idle +100 give 50; the missing final newline does not stop parsing.
        QTest::newRow("half, line without its end")
            << base << QByteArray("cpu  1100 0 500 8100 500 0 0 0 0 0") << 50;
        // iowait +300 counts with idle and steal +100 as busy: 100 of 400 gives 25.
        QTest::newRow("iowait counts as idle, steal as busy")
            << base << QByteArray("cpu  1000 0 500 8000 800 0 0 100 0 0\n") << 25;
        // Equal samples leave a total difference of zero, so there is no value and the row expects
        // -1.
        QTest::newRow("no change since the last sample") << base << base << -1;
        QTest::newRow("counters went backwards") << base << QByteArray("cpu  10 0 5 80 5 0 0 0 0 0\n") << -1;
        // With only user, nice, system and idle present, user +20 and idle +20 give 50.
        QTest::newRow("old kernel, four fields")
            << QByteArray("cpu 10 0 10 80") << QByteArray("cpu 30 0 10 100") << 50;
    }

    void cpuLoad()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, load);
        const auto previous = hostload::parseCpuTimes(before);
        const auto current = hostload::parseCpuTimes(after);
        QVERIFY(previous && current);
        QCOMPARE(hostload::cpuLoadPercent(*previous, *current).value_or(-1), load);
    }

    void malformedStatLines()
    {
        // Rejected inputs: no text, a line that is not cpu, a per-core cpu0 line, a non-number
        // field, and only three fields.
        for (const QByteArray& text : {QByteArray(), QByteArray("intr 1 2 3"), QByteArray("cpu0 1 2 3 4"),
                                       QByteArray("cpu 1 2 x 4"), QByteArray("cpu 1 2")})
            QVERIFY2(!hostload::parseCpuTimes(text), text.constData());
    }

    // The first sample has nothing to compare with and shows 100; later ones the real load.
    void monitorStartsAtOneHundred()
    {
        HostMonitor monitor;
        QCOMPARE(monitor.cpuLoadPercent(), 100);
        // The second reading compares with the first and must fall between 1 and 100.
        const int next = monitor.cpuLoadPercent();
        QVERIFY(next >= 1 && next <= 100);
    }

    void memoryShare_data()
    {
        QTest::addColumn<qint64>("totalMb");
        QTest::addColumn<qint64>("freeMb");
        QTest::addColumn<int>("tenths");
        // Used memory is 8191 - 4096 = 4095, a share just under 0.5 that still rounds to 5 tenths.
        QTest::newRow("4095 of 8191 rounds to 0.5") << qint64(8191) << qint64(4096) << 5;
        // Used 449 of 1000 is 4.49 tenths, rounding to 4; used 450 is exactly 4.5 and rounds up to
        // 5.
        QTest::newRow("0.449 rounds down") << qint64(1000) << qint64(551) << 4;
        QTest::newRow("0.45 rounds up") << qint64(1000) << qint64(550) << 5;
        QTest::newRow("all free") << qint64(1000) << qint64(1000) << 0;
        QTest::newRow("none free") << qint64(1000) << qint64(0) << 10;
        // A zero total gives 0 instead of a division, and free above total gives 0 instead of a
        // negative share.
        QTest::newRow("unreadable total") << qint64(0) << qint64(0) << 0;
        QTest::newRow("free above total") << qint64(1000) << qint64(1200) << 0;
    }

    void memoryShare()
    {
        QFETCH(qint64, totalMb);
        QFETCH(qint64, freeMb);
        QFETCH(int, tenths);
        QCOMPARE(hostload::memoryShareTenths(totalMb, freeMb), tenths);
    }

    void processFigures()
    {
        // A name with blanks and ")" in it; utime 300 and stime 200 are fields 14 and 15.
        const QByteArray stat =
            "4242 (java (x) y) S 1 4242 4242 0 -1 4194560 100 0 0 0 300 200 0 0 20 0 30 0 "
            "12345 2000000 5000 18446744073709551615\n";
        QCOMPARE(hostload::parseProcessCpuTicks(stat).value_or(0), quint64(500));
        // Too few fields after the name, or an empty text, give no value.
        QVERIFY(!hostload::parseProcessCpuTicks("4242 (java) S 1 2"));
        QVERIFY(!hostload::parseProcessCpuTicks(QByteArray()));

        const QByteArray status = "Name:\tjava\nVmPeak:\t 9999 kB\nVmRSS:\t  262144 kB\nThreads:\t30\n";
        // The VmRSS line is taken, not the VmPeak line before it, and the number is returned in kB
        // as written.
        QCOMPARE(hostload::parseResidentKb(status).value_or(-1), qint64(262144));
        QVERIFY(!hostload::parseResidentKb("Name:\tkthreadd\n")); // kernel threads have no VmRSS

        // 50 of the machine's 1000 ticks: 5.0 % of the whole machine.
        const hostload::CpuTimes before{800, 1000};
        const hostload::CpuTimes after{1600, 2000};
        // The process went from 500 to 550 ticks; against the machine samples above, the result is
        // 50 permille.
        QCOMPARE(hostload::processCpuPermille(500, 550, before, after).value_or(-1), 50);
        // Identical machine samples give no value.
        QVERIFY(!hostload::processCpuPermille(500, 550, before, before));
    }

    void connectionAddress_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("label");
        // Port 25565 is left out of the label; any other text, even empty or with a trailing
        // blank, follows a colon unchanged.
        QTest::newRow("default port") << u"25565"_s << u"内网连接地址 127.0.0.1"_s;
        QTest::newRow("another port") << u"25570"_s << u"内网连接地址 127.0.0.1:25570"_s;
        QTest::newRow("empty") << QString() << u"内网连接地址 127.0.0.1:"_s;
        QTest::newRow("blank is not the default") << u"25565 "_s << u"内网连接地址 127.0.0.1:25565 "_s;
    }

    void connectionAddress()
    {
        QFETCH(QString, port);
        QFETCH(QString, label);
        QCOMPARE(hostload::connectionAddress(port), label);
    }
};

// A GUI-less main is enough because no widgets are made.
QTEST_GUILESS_MAIN(HostLoadTest)
#include "HostLoad_test.moc"
