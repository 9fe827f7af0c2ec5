// Backups of a 1 GiB world: the launcher's backup (through the real window's feature, verified
// archive included) beside `zip -r -6` on the same server folder, interleaved round by round. Prints
// the time ratio, the size ratio, the longest gap of the window's event loop while the launcher
// backs up, and the machine's load (the development machine is shared).
//
//   build/bench/backup_bench [MiB] [ROUNDS]     (default 1024 MiB, 2 rounds)
//
// The world: region files laid out as the game lays them out (an 8 KiB header, then each chunk's
// zlib-compressed data padded with zeros to whole 4 KiB sectors), whose chunk data imitates a
// chunk's shape (block palettes, 4-bit packed block states of mostly stone with ores and air, light
// arrays, height maps), plus the text a server folder holds (configs, logs, JSON lists).
#include "app/gui/LauncherController.h"
#include "backups/BackupService.h"
#include "backups/gui/BackupsFeature.h"
#include "platform/RunDirectory.h"
#include "ui/MainWindow.h"
#include "ui/Navigation.h"
#include "ui/Pages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <zlib.h>

namespace {

constexpr int Sector = 4096;

void putLong(QByteArray& out, quint64 v)
{
    for (int i = 7; i >= 0; --i)
        out.append(char((v >> (i * 8)) & 0xff));
}

// One chunk's NBT-like bytes: 24 sections of 16x16x16 blocks.
QByteArray chunkData(QRandomGenerator& rng)
{
    static const char* blocks[] = {"minecraft:stone",       "minecraft:deepslate",  "minecraft:dirt",
                                   "minecraft:grass_block", "minecraft:coal_ore",   "minecraft:iron_ore",
                                   "minecraft:gravel",      "minecraft:andesite",   "minecraft:water",
                                   "minecraft:air",         "minecraft:copper_ore", "minecraft:granite"};
    QByteArray out;
    // NBT tag headers hold NUL bytes: appended with their length, not as C strings.
    auto raw = [&out](const auto& literal) { out.append(literal, qsizetype(sizeof literal - 1)); };
    raw("\x0a\x00\x00\x03\x00\x0b"
        "DataVersion"
        "\x00\x00\x0c\xab\x08\x00\x06"
        "Status"
        "\x00\x04"
        "full");
    // bounded(4) yields 0 to 3, so the surface section is one of 7 to 10, and every chunk has
    // between 13 and 16 sections above it.
    const int surface = 7 + int(rng.bounded(4)); // section index of the surface
    for (int section = 0; section < 24; ++section) {
        raw("\x0a\x00\x0c"
            "block_states"
            "\x09\x00\x07"
            "palette"
            "\x0a");
        // Sections above the surface hold a single palette entry; sections at or below it hold 4
        // to 11 entries, since bounded(8) yields 0 to 7.
        const int paletteSize = section > surface ? 1 : 4 + int(rng.bounded(8));
        for (int i = 0; i < paletteSize; ++i) {
            raw("\x08\x00\x04"
                "Name");
            // Below the surface each entry is drawn from all twelve names, so a palette may repeat
            // a name. Above the surface every entry is blocks[9], "minecraft:air".
            out += blocks[section > surface ? 9 : rng.bounded(12)];
            out.append('\0');
        }
        // Only sections at or below the surface get a packed block-state array; the one-entry
        // sections above carry none.
        if (section <= surface) {
            raw("\x0c\x00\x04"
                "data"
                "\x00\x00\x01\x00");
            // 256 longs of sixteen 4-bit indices each give 4096 block states, one for each block
            // of a 16x16x16 section.
            for (int l = 0; l < 256; ++l) {
                quint64 v = 0;
                for (int n = 0; n < 16; ++n) {
                    // Mostly the section's main block, with veins and pockets of others.
                    const quint64 index = rng.bounded(100) < 85 ? 0 : rng.bounded(quint32(paletteSize));
                    v |= index << (n * 4);
                }
                putLong(out, v);
            }
        }
        raw("\x07\x00\x08"
            "SkyLight"
            "\x00\x00\x08\x00");
        // 2048 bytes hold 4096 four-bit light values: all 0xff above the surface, random bytes in
        // the surface section, and zeros below it.
        for (int i = 0; i < 2048; ++i)
            out.append(section > surface    ? char(0xff)
                       : section == surface ? char(rng.bounded(256))
                                            : char(0));
        raw("\x07\x00\x0a"
            "BlockLight"
            "\x00\x00\x08\x00");
        // Block light is non-zero only in the section two below the surface, in about one byte in
        // ten.
        for (int i = 0; i < 2048; ++i)
            out.append(section == surface - 2 && rng.bounded(10) == 0 ? char(rng.bounded(256)) : char(0));
    }
    raw("\x0c\x00\x0f"
        "MOTION_BLOCKING"
        "\x00\x00\x00\x25");
    // 37 * 4 = 148 longs, written as the height map after the sections.
    for (int i = 0; i < 37 * 4; ++i)
        putLong(out, rng.generate64() & 0x1ff1ff1ff1ff1ffULL);
    return out;
}

// The buffer starts at compressBound's worst-case size. compress2 writes the real length back into
// size, and resize trims the array to it. Level 6 is the level the zip comparison asks for with
// -6.
QByteArray zlibCompress(const QByteArray& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
              uLong(raw.size()), 6);
    out.resize(qsizetype(size));
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, so nested names such as plugins/Essentials/config.yml can
    // be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // False when the file cannot be opened or fewer bytes than given were written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Totals for the summary line. files counts text and region files together; chunkAverage is the
// mean compressed size of the pooled chunks.
struct WorldSize {
    int files = 0;
    qint64 regionBytes = 0;
    qint64 otherBytes = 0;
    double chunkAverage = 0;
};

WorldSize makeWorld(const QString& server, qint64 targetBytes)
{
    WorldSize size;
    // A fixed seed, so every run of the bench builds the same bytes and runs on different days
    // compare the same input.
    QRandomGenerator rng(20261213);
    std::vector<QByteArray> pool;
    qint64 pooled = 0;
    // 1024 compressed chunks are built once; each region slot below picks one of them at random
    // instead of building a new chunk.
    for (int i = 0; i < 1024; ++i) {
        pool.push_back(zlibCompress(chunkData(rng)));
        pooled += pool.back().size();
    }
    size.chunkAverage = double(pooled) / double(pool.size());

    // Text: configs, a few days of logs, player lists.
    QByteArray log;
    // Lines are added until the log reaches at least 6 MiB. The clock prefix comes from i: for
    // example, i = 3725 gives 01:02:05.
    for (int i = 0; log.size() < 6 * 1024 * 1024; ++i)
        log += QStringLiteral("[%1:%2:%3] [Server thread/INFO]: Player%4 joined the game\n"
                              "[%1:%2:%3] [Server thread/INFO]: <Player%4> hello from chunk %5\n")
                   .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                   .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(rng.bounded(50))
                   .arg(rng.bounded(100000))
                   .toUtf8();
    QByteArray config;
    // At least 64 KiB of YAML-like text. The Chinese message makes part of it multi-byte UTF-8.
    for (int i = 0; config.size() < 64 * 1024; ++i)
        config += QStringLiteral("settings:\n  option-%1: %2\n  message-%1: '&a欢迎来到服务器 %1'\n")
                      .arg(i)
                      .arg(rng.bounded(1000))
                      .toUtf8();
    QByteArray json = "[";
    for (int i = 0; i < 20000; ++i)
        json += QStringLiteral(
                    "{\"name\":\"Player%1\",\"uuid\":\"%2\",\"expiresOn\":\"2027-01-01 00:00:00 +0000\"},")
                    .arg(i)
                    .arg(QString::number(rng.generate64(), 16))
                    .toUtf8();
    json += "]";
    // The same config bytes are written to five files, and server.properties gets their first 2000
    // bytes. The text totals do not depend on the target size.
    const QList<std::pair<QString, QByteArray>> texts = {
        {QStringLiteral("server.properties"), config.left(2000)},
        {QStringLiteral("bukkit.yml"), config},
        {QStringLiteral("spigot.yml"), config},
        {QStringLiteral("config/paper-global.yml"), config},
        {QStringLiteral("plugins/Essentials/config.yml"), config},
        {QStringLiteral("plugins/Essentials/messages_zh.properties"), config},
        {QStringLiteral("usercache.json"), json},
        {QStringLiteral("logs/latest.log"), log},
        {QStringLiteral("logs/2026-12-12-1.log"), log},
        {QStringLiteral("logs/2026-12-11-1.log"), log},
    };
    // The text is written first, so otherBytes already counts toward the target when the region
    // loop tests it.
    for (const auto& [name, bytes] : texts) {
        writeFile(server + QLatin1Char('/') + name, bytes);
        size.otherBytes += bytes.size();
        ++size.files;
    }

    // Region files are added until the total reaches the target, so the last one can pass it by up
    // to one region file. Names walk x from -6 to 5, then z upward: n = 13 gives r.-5.-5.mca.
    for (int n = 0; size.regionBytes + size.otherBytes < targetBytes; ++n) {
        // A two-sector header: 1024 four-byte location entries in the first 4 KiB and 1024
        // four-byte timestamps in the second.
        QByteArray region(2 * Sector, '\0');
        // The first chunk starts at sector 2, right after the header.
        int sector = 2;
        for (int c = 0; c < 1024; ++c) {
            const QByteArray& data = pool[rng.bounded(quint32(pool.size()))];
            QByteArray chunk;
            // The big-endian length counts the compression-type byte as well as the data, hence
            // the + 1.
            const quint32 length = quint32(data.size() + 1);
            for (int i = 3; i >= 0; --i)
                chunk.append(char((length >> (i * 8)) & 0xff));
            // Type byte 2 marks zlib data, which is what zlibCompress produced.
            chunk.append(char(2));
            chunk += data;
            // The chunk is rounded up to whole sectors: 5000 bytes take 2 sectors, and 3192 zero
            // bytes are appended.
            const int sectors = int((chunk.size() + Sector - 1) / Sector);
            chunk.append(QByteArray(sectors * Sector - chunk.size(), '\0'));
            // Each location entry is a three-byte big-endian sector offset followed by a one-byte
            // sector count.
            region[c * 4] = char((sector >> 16) & 0xff);
            region[c * 4 + 1] = char((sector >> 8) & 0xff);
            region[c * 4 + 2] = char(sector & 0xff);
            region[c * 4 + 3] = char(sectors);
            // A random big-endian stamp goes in the chunk's slot of the second header sector.
            const quint32 stamp = 1765600000u + rng.bounded(100000u);
            for (int i = 0; i < 4; ++i)
                region[Sector + c * 4 + i] = char((stamp >> ((3 - i) * 8)) & 0xff);
            region += chunk;
            // The running sector offset stays in step with the bytes appended, so each location
            // entry points at its own chunk's data.
            sector += sectors;
        }
        writeFile(server + QStringLiteral("/world/region/r.%1.%2.mca").arg(n % 12 - 6).arg(n / 12 - 6),
                  region);
        size.regionBytes += region.size();
        ++size.files;
    }
    return size;
}

QString uptime()
{
    QProcess p;
    // The load averages printed by uptime show how busy the shared machine was before and after
    // the rounds.
    p.start(QStringLiteral("uptime"), {});
    p.waitForFinished();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// The vector is taken by value, so sorting leaves the caller's copy alone. An even count averages
// the two middle values: {3, 1, 4, 2} gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform plugin is chosen when it is
    // constructed; the window then runs with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and std::max lifts that to 1. For example,
    // "512" gives 512 MiB, 536870912 bytes.
    const qint64 target = qint64(argc > 1 ? std::max(1, atoi(argv[1])) : 1024) * 1024 * 1024;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 2;

    QTemporaryDir run;
    // The override is set before the launcher is created; the server and backup paths below are
    // built from the same temporary folder.
    rundir::setOverride(run.path());
    const QString server = run.filePath(QStringLiteral("panel/server"));
    const QString backups = run.filePath(QStringLiteral("panel/backups"));
    QElapsedTimer made;
    made.start();
    const WorldSize world = makeWorld(server, target);
    std::printf("world: %d files, %.0f MiB (region files %.0f MiB, average chunk %.0f bytes compressed; text "
                "%.1f MiB), made in %.1f s\n",
                world.files, mib(world.regionBytes + world.otherBytes), mib(world.regionBytes),
                world.chunkAverage, mib(world.otherBytes), double(made.elapsed()) / 1000.0);
    const QString loadBefore = uptime();

    LauncherController launcher;
    launcher.start();
    launcher.window()->show();
    launcher.navigation()->openSection(QStringLiteral("3"));
    launcher.navigation()->openPage(Page::Backups);
    // The service behind the backups page, used to start each backup and to report through
    // backupFinished.
    BackupService* service = launcher.feature<BackupsFeature>()->service();

    std::vector<double> ours, theirs;
    // largestGap and gapAt carry over across rounds, so they are printed as "so far"; gaps is
    // cleared at the end of each round.
    qint64 oursBytes = 0, theirBytes = 0, largestGap = 0, gapAt = 0;
    std::vector<qint64> gaps;
    for (int round = 1; round <= rounds; ++round) {
        // The launcher's backup, with a 1 ms beat on the window's event loop. The window first catches
        // up with the timers that were due while the bench waited for zip.
        QDir(backups).removeRecursively();
        // The quit timer ends this exec after 1.5 s of catching up, before the clock starts.
        QTimer::singleShot(1500, &app, &QCoreApplication::quit);
        app.exec();
        QElapsedTimer clock;
        // last starts at 0, so the first beat's gap is measured from clock.start().
        qint64 last = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        // Each beat records the time since the previous beat. With a 1 ms interval, a gap far
        // above 1 ms means the event loop was busy for that long; gapAt keeps where the longest
        // one began.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (now - last > largestGap) {
                largestGap = now - last;
                gapAt = last;
            }
            gaps.push_back(now - last);
            last = now;
        });
        backups::BackupOutcome outcome;
        // The connection is kept so it can be cut after the round. Otherwise a later round's
        // signal would also run this lambda, whose captured outcome belongs to an ended iteration.
        QMetaObject::Connection finished =
            QObject::connect(service, &BackupService::backupFinished, [&](const backups::BackupOutcome& o) {
                outcome = o;
                app.quit();
            });
        clock.start();
        beat.start();
        // The exec below returns only when backupFinished quits the loop, so seconds spans the
        // whole backup up to that signal.
        service->startBackup(backups::BackupScope::Full, QStringLiteral("bench"), 100);
        app.exec();
        const double seconds = double(clock.elapsed()) / 1000.0;
        beat.stop();
        QObject::disconnect(finished);
        if (!outcome.ok()) {
            std::printf("launcher backup failed: %s\n", qPrintable(outcome.message));
            return 1;
        }
        ours.push_back(seconds);
        // Overwritten each round, so the size ratio uses the last round's archive.
        oursBytes = outcome.bytes;

        // zip -r -6 on the same folder.
        const QString zipPath = run.filePath(QStringLiteral("zip-bench.zip"));
        QFile::remove(zipPath);
        QProcess zip;
        // zip runs inside the server folder on ".", so its archive holds paths relative to that
        // folder.
        zip.setWorkingDirectory(server);
        QElapsedTimer zipClock;
        zipClock.start();
        zip.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-6"), QStringLiteral("-q"),
                                          zipPath, QStringLiteral(".")});
        // -1 waits with no timeout. The window's event loop does not run meanwhile, which is why
        // the next round first lets it catch up.
        zip.waitForFinished(-1);
        const double zipSeconds = double(zipClock.elapsed()) / 1000.0;
        if (zip.exitCode() != 0) {
            std::printf("zip failed: %s\n", zip.readAllStandardError().constData());
            return 1;
        }
        theirs.push_back(zipSeconds);
        // The size is read before the archive is removed.
        theirBytes = QFileInfo(zipPath).size();
        QFile::remove(zipPath);
        std::sort(gaps.begin(), gaps.end());
        // Counts only this round's gaps, because gaps is cleared after each round.
        const auto over20 = std::count_if(gaps.begin(), gaps.end(), [](qint64 g) { return g > 20; });
        std::printf(
            "round %d: launcher %.2f s (%.1f MiB, verified), zip -r -6 %.2f s (%.1f MiB); longest gap so "
            "far %lld ms (from %.2f s into the backup), %lld gaps over 20 ms this round\n",
            round, seconds, mib(oursBytes), zipSeconds, mib(theirBytes), static_cast<long long>(largestGap),
            double(gapAt) / 1000.0, static_cast<long long>(over20));
        gaps.clear();
        std::fflush(stdout);
    }
    const QString loadAfter = uptime();
    // The time ratio is the zip median divided by the launcher median: 12 s / 4 s prints 3.00x.
    std::printf("time ratio, zip / launcher (medians %.2f s / %.2f s): %.2fx faster (goal >= 2x)\n",
                median(theirs), median(ours), median(theirs) / median(ours));
    std::printf("size ratio, launcher / zip: %.3fx (goal <= 1.1x)\n", double(oursBytes) / double(theirBytes));
    std::printf(
        "longest gap of the window's event loop (1 ms beat) while the launcher backed up: %lld ms (goal <= "
        "50 ms)\n",
        static_cast<long long>(largestGap));
    std::printf("load before: %s\nload after:  %s\n", qPrintable(loadBefore), qPrintable(loadAfter));
    return 0;
}
