/*
 * Sets up the surroundings for the output tests and reads back what came out. SetUp adds the
 * default layouts, a recording presenter and a recording desktop to the set list window's fixture,
 * and TearDown puts the presenter and the desktop back. Previews are read from the recorder, PDFs
 * through the pdftotext and pdfinfo programs, and e-mail hand-offs from the file that a small
 * shell script writes.
 */
#include "printset_fixture.h"

#include "core/globals.h"
#include "libs/widgettest.h"
#include "reports/defaultlayouts.h"
#include "store/shellexec.h"
#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace findsettest;

namespace printsettest {

namespace {

QString runTool(const QString& program, const QStringList& arguments)
{
    // Waits up to 10 seconds for the start and 60 for the end. A tool that misses either adds a
    // test failure but does not stop the test; the caller gets an empty string.
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return {};
    }
    if (!p.waitForFinished(60000)) {
        p.kill();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QByteArray probeLayout(const QString& marker)
{
    // Each row has to stay one line with exactly six bars, because probeRows knows the rows by
    // that count; hence wrap="false". The marker goes into the XML as it is, so it must be free of
    // markup characters.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<layout version="1" title="Probe">
  <columns>
    <column name="dcreated" type="date"/>
    <column name="place_flg" type="flag"/>
    <column name="pb_id" type="number"/>
  </columns>
  <reportheader height="8mm"><label x="0" y="0" width="120mm">%1</label></reportheader>
  <detail height="6mm">
    <text x="0" y="0" width="185mm" size="9" wrap="false">str(norder) + '|' + str(pb_id) + '|' + trim(songtitle) + '|' + str(act_fk_a) + '|' + str(act_fk_c) + '|' + trim(act_nme) + '|' + str(place_flg)</text>
  </detail>
</layout>
)")
        .arg(marker)
        .toUtf8();
}

QString pdfText(const QString& pdf, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The final "-" makes pdftotext write to standard output, where runTool reads it, and not to a
    // file.
    return runTool(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

int pdfPageCount(const QString& pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // "Pages:" is six characters long, so "Pages:   3" leaves 3 after the cut and the trim.
    // Without such a line the result is -1.
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

void PrintSetTest::SetUp()
{
    // Comes first because the working folder and the reports path used below have to be in place.
    SetListWindowTest::SetUp();
    QString error;
    ASSERT_TRUE(gw::rpt::installDefaultLayouts(gw::g().reptpath, folder.path(), &error)) << error.toStdString();
    gw::g().gcsetlistform = QStringLiteral("RPTSETLIST");
    auto recorder = std::make_unique<RecordingPresenter>();
    // The recorder is handed over on the next line, so this plain pointer is the way to its lists.
    // It is valid until TearDown swaps the presenter back.
    presenter = recorder.get();
    previousPresenter = gw::rpt::setReportPresenter(std::move(recorder));
    // The first function notes the file and reports success without opening it; the second does
    // the same for programs without noting them. The first refers to this fixture, so TearDown has
    // to take it out again.
    gw::setShellBackend({[this](const QUrl& url) {
                             opened << url.toLocalFile();
                             return true;
                         },
                         [](const QString&, const QStringList&, const QString&) { return true; }});
}

void PrintSetTest::TearDown()
{
    SetListWindowTest::TearDown();
    // The recorder that this call hands back is not kept, so presenter must not be used from here
    // on.
    gw::rpt::setReportPresenter(std::move(previousPresenter));
    gw::setShellBackend({});
}

void PrintSetTest::setActLayout(int act, const QString& layout)
{
    sql(QStringLiteral("UPDATE tblAct SET rpt_nme = ? WHERE act_pk = ?"), {layout, act});
}

void PrintSetTest::setFlag(qint64 song, const char* flag, bool on)
{
    // A column name cannot be a bound value, so it is placed in the statement text; flag must be
    // the name of a tblSongs column.
    sql(QStringLiteral("UPDATE tblSongs SET %1 = ? WHERE pksongid = ?").arg(QString::fromLatin1(flag)),
        {on ? 1 : 0, song});
}

void PrintSetTest::writeLayout(const QString& name, const QByteArray& xml)
{
    gwtest::writeAll(QDir(gw::g().reptpath).filePath(name), xml);
}

gw::frmsetlist* PrintSetTest::openOn(qint64 set)
{
    gw::frmsetlist* w = open();
    selectSet(w, set);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(goPage(w, 2));
    return w;
}

void PrintSetTest::installFakeSendmod()
{
    const QString path = folder.file(QStringLiteral("sendmod"));
    // The script empties sendmod.args and then adds each argument. The path is relative, so the
    // file lands in the directory the script is started in, and sendmodArgs expects that to be the
    // working folder. Zero bytes keep arguments with blanks apart.
    gwtest::writeAll(path,
                     "#!/bin/sh\n: > sendmod.args\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> sendmod.args; done\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QStringList PrintSetTest::sendmodArgs() const
{
    const QByteArray bytes = gwtest::readAll(folder.file(QStringLiteral("sendmod.args")));
    QStringList args;
    // Two arguments stored as a, zero, b, zero split into a, b and an empty part, which is removed
    // below. An empty file gives one empty part and so ends as an empty list.
    for (const QByteArray& part : bytes.split('\0'))
        args << QString::fromUtf8(part);
    if (!args.isEmpty())
        args.removeLast();  // after the last terminator
    return args;
}

QList<QStringList> PrintSetTest::previewPages(int index) const
{
    QList<QStringList> pages;
    // A preview that was never made gives no pages, so the comparison in the test fails instead of
    // reading past the end.
    if (index >= presenter->previews.size())
        return pages;
    const gw::rpt::RenderedReport& report = presenter->previews.at(index);
    for (const gw::rpt::RenderedPage& page : report.pages)
        pages << page.lines();
    return pages;
}

} // namespace printsettest
