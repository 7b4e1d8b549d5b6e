// A 200-song set list to PDF over the gig library (100,000 songs, 10,000 set lists, 200,000
// running-order rows): the data set from the stored tables, the layout, the PDF written.
//
//   BM_BuildTmpPrint          the data set alone: the stored rows read into tmpPrint, pb_id numbered
//   BM_PrintsetToPdf          printset in this process (query, page-break groups, layout, PDF)
//   BM_ProcessGigwright       the same as a whole process: bench_setlistpdf_process started,
//                             waited for, its PDF checked
//   BM_ProcessLibreOffice     LibreOffice's headless PDF export of the same rows as a spreadsheet
//                             (.xls written once from tmpPrint), a whole process with a profile of
//                             its own that a warm-up run made beforehand
//   BM_SideBySide             both processes one after the other in each iteration; the counter
//                             times_faster is LibreOffice's total time over ours

#include "marathonset.h"

#include "core/globals.h"
#include "reports/cursordataset.h"
#include "reports/datasetxls.h"
#include "setlists/printset.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/shellexec.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

struct Setup {
    QString folder;
    qint64 set = 0;
    QString xls;       // the rows as a spreadsheet, for LibreOffice
    QString profile;   // LibreOffice's own profile
    QString loOut;     // LibreOffice's output folder
    QString error;
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        s.folder = gwbench::setOutputFolder();
        QDir().mkpath(s.folder);
        s.set = gwbench::openMarathon(s.folder, &s.error);
        if (s.set == 0)
            return s;
        gw::Workspace ws(QStringLiteral("xls"));
        gw::Cursor* rows = gw::buildtmpprint(ws, s.set);
        if (!rows || rows->visibleCount() != 200) {
            s.error = QStringLiteral("the marathon does not give 200 rows");
            s.set = 0;
            return s;
        }
        s.xls = s.folder + QStringLiteral("/marathon.xls");
        QString error;
        if (!gw::rpt::writeDataSetXls(s.xls, gw::rpt::CursorDataSet(*rows), &error)) {
            s.error = error;
            s.set = 0;
        }
        s.profile = QUrl::fromLocalFile(s.folder + QStringLiteral("/lo-profile")).toString();
        s.loOut = s.folder + QStringLiteral("/lo-out");
        QDir().mkpath(s.loOut);
        return s;
    }();
    return s;
}

void clearTemp()
{
    QDir temp(gw::g().temppath);
    for (const QString& f : temp.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        temp.remove(f);
}

// One run of our process; its PDF's size, or -1.
qint64 runGigwright()
{
    QProcess p;
    p.start(QStringLiteral(GW_SETLISTPDF_PROCESS), {setup().folder, QString::number(setup().set)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    const QString pdf = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return QFileInfo(pdf).size();
}

// One run of LibreOffice's export; the PDF's size, or -1.
qint64 runLibreOffice()
{
    const QString pdf = setup().loOut + QStringLiteral("/marathon.pdf");
    QFile::remove(pdf);
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("libreoffice")),
            {QStringLiteral("-env:UserInstallation=") + setup().profile, QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), setup().loOut,
             setup().xls});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return QFileInfo(pdf).size();
}

bool ready(benchmark::State& state)
{
    if (setup().set == 0) {
        state.SkipWithError(qPrintable(setup().error));
        return false;
    }
    return true;
}

void BM_BuildTmpPrint(benchmark::State& state)
{
    if (!ready(state))
        return;
    gw::Workspace ws(QStringLiteral("rows"));
    int rows = 0;
    for (auto _ : state) {
        gw::Cursor* c = gw::buildtmpprint(ws, setup().set);
        rows = c ? c->visibleCount() : 0;
    }
    if (rows != 200)
        state.SkipWithError("the marathon does not give 200 rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BuildTmpPrint)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PrintsetToPdf(benchmark::State& state)
{
    if (!ready(state))
        return;
    QString written;
    gw::setShellBackend({[&written](const QUrl& url) {
                             written = url.toLocalFile();
                             return true;
                         },
                         [](const QString&, const QStringList&, const QString&) { return true; }});
    gw::Workspace ws(QStringLiteral("printset"));
    gw::PrintSetChoices choices;
    choices.plRandomFilename = true;
    qint64 bytes = 0;
    for (auto _ : state) {
        written.clear();
        gw::printset(ws, setup().set, true, choices);
        state.PauseTiming();
        bytes = QFileInfo(written).size();
        if (bytes <= 0)
            state.SkipWithError("no PDF was written");
        clearTemp();
        state.ResumeTiming();
    }
    state.counters["pdf_bytes"] = double(bytes);
    gw::setShellBackend({});
}
BENCHMARK(BM_PrintsetToPdf)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ProcessGigwright(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        if (runGigwright() <= 0)
            state.SkipWithError("the process wrote no PDF");
        state.PauseTiming();
        clearTemp();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProcessGigwright)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ProcessLibreOffice(benchmark::State& state)
{
    if (!ready(state))
        return;
    // The first run makes the profile; it does not count.
    static const bool warm = runLibreOffice() > 0;
    if (!warm) {
        state.SkipWithError("LibreOffice wrote no PDF");
        return;
    }
    for (auto _ : state) {
        if (runLibreOffice() <= 0)
            state.SkipWithError("LibreOffice wrote no PDF");
    }
}
BENCHMARK(BM_ProcessLibreOffice)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SideBySide(benchmark::State& state)
{
    if (!ready(state))
        return;
    static const bool warm = runLibreOffice() > 0 && runGigwright() > 0;
    if (!warm) {
        state.SkipWithError("a warm-up run failed");
        return;
    }
    qint64 ours = 0, theirs = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool okOurs = runGigwright() > 0;
        const qint64 a = t.nsecsElapsed();
        t.restart();
        const bool okTheirs = runLibreOffice() > 0;
        const qint64 b = t.nsecsElapsed();
        if (!okOurs || !okTheirs) {
            state.SkipWithError("a run wrote no PDF");
            break;
        }
        ours += a;
        theirs += b;
        ++runs;
        state.PauseTiming();
        clearTemp();
        state.ResumeTiming();
    }
    if (runs > 0) {
        state.counters["gigwright_ms"] = double(ours) / runs / 1e6;
        state.counters["libreoffice_ms"] = double(theirs) / runs / 1e6;
        state.counters["times_faster"] = double(theirs) / double(ours);
    }
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gw::closeDatabase();
    return 0;
}
