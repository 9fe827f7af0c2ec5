// What the failure analysis costs on the console reader, measured on exactly what the reader does
// during `console_flood_bench`: the demo server's flood lines, cut into chunks by the real chunker,
// through the console processing alone and through the processing plus the analysis, in
// interleaved rounds (the machine is shared and noisy; medians of alternating runs cancel drift).
// A second load is the analysis's worst case: every line a bare stack-trace line, where the
// signatures that may stand inside a line are searched.
//
//   build/bench/failure_analysis_bench [--lines N] [--rounds N]
//   build/bench/failure_analysis_bench --only analysis|processing [--lines N]   (one pass, for
//       valgrind --tool=callgrind: the instruction counts of the two are compared)
#include "console/ConsoleProcessor.h"
#include "console/FailureAnalyzer.h"
#include "server/ConsoleChunker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// As the demo server's "flood" prints them.
QByteArray floodOutput(int lines)
{
    static const char* const templates[] = {
        "UUID of player Player%1 is 8667ba71-b85a-4004-af54-457a9734eed7 (flood line)",
        "Player%1[/127.0.0.1:52144] logged in with entity id 4711 at (12.5, 64.0, -3.5)",
        "Player%1 lost connection: Disconnected by the server while saving chunk data",
        "Saving chunks for level 'world'/overworld, region r.0.0.mca, batch %1 of the flood",
    };
    QByteArray out;
    out.reserve(qsizetype(lines) * 100);
    for (int i = 0; i < lines; ++i)
        out += "[12:00:00 INFO]: " + QString::fromLatin1(templates[i % 4]).arg(i).toLatin1() + "\n";
    return out;
}

QByteArray traceOutput(int lines)
{
    QByteArray out;
    out.reserve(qsizetype(lines) * 100);
    for (int i = 0; i < lines; ++i)
        out += "\tat net.minecraft.server.MinecraftServer.tickChildren(MinecraftServer.java:" +
               QByteArray::number(i) + ") ~[paper-1.21.1.jar:?]\n";
    return out;
}

// The chunks the reader hands on: 64 KB reads through the chunker.
QStringList chunksOf(const QByteArray& output)
{
    ConsoleChunker chunker;
    QStringList chunks;
    for (qsizetype at = 0; at < output.size(); at += 64 * 1024)
        chunks += chunker.feed(output.mid(at, 64 * 1024));
    chunks += chunker.finish();
    return chunks;
}

qint64 runNs(const QStringList& chunks, bool processing, bool analysis)
{
    ConsoleProcessor processor;
    FailureAnalyzer analyzer;
    qsizetype sink = 0;
    QElapsedTimer clock;
    clock.start();
    for (const QString& chunk : chunks) {
        ConsoleLines lines;
        if (processing)
            lines = processor.process(chunk);
        if (analysis)
            lines += analyzer.feed(chunk);
        sink += lines.size();
    }
    sink += analyzer.finish().size();
    const qint64 ns = clock.nsecsElapsed();
    if (sink < 0)
        std::printf("?");
    return ns;
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compare(const char* name, const QStringList& chunks, int lines, int rounds)
{
    std::vector<qint64> alone, with, analysisOnly;
    for (int round = 0; round < rounds; ++round) {
        // Alternating order, so that neither side always runs on a warmer cache.
        if (round % 2 == 0) {
            alone.push_back(runNs(chunks, true, false));
            with.push_back(runNs(chunks, true, true));
        } else {
            with.push_back(runNs(chunks, true, true));
            alone.push_back(runNs(chunks, true, false));
        }
        analysisOnly.push_back(runNs(chunks, false, true));
    }
    const double a = double(median(alone));
    const double w = double(median(with));
    std::printf("%s: %d lines in %lld chunks, %d interleaved rounds\n", name, lines,
                static_cast<long long>(chunks.size()), rounds);
    std::printf("  console processing alone, median:        %8.1f ms (%6.0f ns a line)\n", a / 1e6,
                a / lines);
    std::printf("  processing + failure analysis, median:   %8.1f ms (%6.0f ns a line)\n", w / 1e6,
                w / lines);
    std::printf("  failure analysis alone, median:          %8.1f ms (%6.0f ns a line)\n",
                double(median(analysisOnly)) / 1e6, double(median(analysisOnly)) / lines);
    std::printf("  ratio with / without analysis:           %.3f\n", w / a);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int lines = 200000;
    int rounds = 9;
    QString only;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--lines"))
            lines = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1);
    }
    const QStringList flood = chunksOf(floodOutput(lines));
    if (!only.isEmpty()) {
        const qint64 ns =
            runNs(flood, only == QLatin1String("processing"), only == QLatin1String("analysis"));
        std::printf("%s over %d flood lines: %.1f ms\n", qPrintable(only), lines, double(ns) / 1e6);
        return 0;
    }
    compare("flood (the console_flood_bench load)", flood, lines, rounds);
    compare("worst case (every line a bare stack-trace line)", chunksOf(traceOutput(lines)), lines, rounds);
    return 0;
}
