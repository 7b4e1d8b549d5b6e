/*
 * Sets up what a report window needs to run without a user, and reads its output back as text. The
 * constructor installs the default layouts and swaps in a recording presenter and a recording
 * shell backend, which the destructor takes out again. A test stores data, opens a window and
 * passes it to one of the run methods; these choose the output, script the save dialog where a
 * file is written, and click OK. Sheets are then taken apart with header and column, while
 * previews come back as one text per page.
 */
#include "reportwindowstest.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "reports/cntprint.h"
#include "reports/defaultlayouts.h"
#include "reports/reportrenderer.h"
#include "store/shellexec.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>

namespace gwtest {

namespace {

QVariantMap song(int key, const QString& title, const QString& artist, const QString& album, const QString& year,
                 const QString& length, bool active, int act, bool placeholder = false)
{
    return {{"pksongid", key},      {"songtitle", title},  {"artist", artist},     {"album", album},
            {"releaseyr", year},    {"songlength", length}, {"isactive", active},  {"act_fk", act},
            {"place_flg", placeholder}, {"keyof", "G"},     {"tempo", "Medium"},   {"style", "Folk"}};
}

QVariantMap setlist(int key, const QString& description, const QDate& date, int act)
{
    return {{"pksetid", key}, {"setdesc", description}, {"dcreated", date}, {"act_fk", act}};
}

QString cellText(const ReadCell& cell)
{
    if (cell.kind == QLatin1String("number")) {
        const double v = cell.value.toDouble();
        return v == qint64(v) ? QString::number(qint64(v)) : QString::number(v);
    }
    if (cell.kind == QLatin1String("bool"))
        return cell.value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return cell.value.toVariant().toString();
}

} // namespace

ReportWindowsTest::ReportWindowsTest()
{
    QString error;
    EXPECT_TRUE(gw::rpt::installDefaultLayouts(&error)) << error.toStdString();
    gw::g().gcsetlistform = QStringLiteral("RPTSETLIST");
    gw::g().gcsongform = QStringLiteral("RPTSONGSLIST");
    auto recorder = std::make_unique<RecordingPresenter>();
    // The plain pointer is taken before ownership moves to the renderer. It stays usable for the
    // test because the recorder is only replaced in the destructor.
    presenter = recorder.get();
    m_previousPresenter = gw::rpt::setReportPresenter(std::move(recorder));
    // Files the program would open in a viewer are only noted in opened, and both callbacks report
    // success, so no outside program starts during a test. The first one captures this, which is
    // why the destructor must reset the backend.
    gw::setShellBackend({[this](const QUrl& url) {
                             opened << url.toLocalFile();
                             return true;
                         },
                         [](const QString&, const QStringList&, const QString&) { return true; }});
}

ReportWindowsTest::~ReportWindowsTest()
{
    gw::rpt::setReportPresenter(std::move(m_previousPresenter));
    gw::setShellBackend({});
}

void ReportWindowsTest::storeHistory()
{
    storeActs({"Blue Lanterns", "Alder Street Trio"});
    storeRows("tblSongs", {song(1, "Open Road Morning", "Kestrel Fields", "Northbound", "1998", "04:10", true, 1),
                           song(2, "Harbour Lights", "Mara Quell", "Tidewater", "2004", "03:35", true, 0),
                           song(3, "Cinder Waltz", "Kestrel Fields", "Northbound", "", "05:02", false, 1),
                           song(4, "Anchor Song", "Oslo Bay", "", "1987", "02:58", false, 0),
                           song(5, "~ Band intros", "", "", "", "01:00", true, 0, true),
                           song(6, "Velvet Static", "Mara Quell", "Tidewater", "2011", "03:20", true, 2),
                           song(7, "Quiet Hours", "Oslo Bay", "Lowlands", "", "04:44", false, 1)});
    // Long texts on one song, read back in every report that carries them.
    gw::Workspace ws(QStringLiteral("texts"));
    gw::Cursor* songs = ws.openTable("tblSongs");
    ASSERT_NE(songs, nullptr);
    songs->setBufferMode(5);
    // The three texts go to the row found here, so song 2 has to exist before they are set.
    ASSERT_TRUE(songs->locate([](const gw::RowRef& r) { return r.value("pksongid").toInt() == 2; }));
    songs->setValue("notes", "Capo 2");
    songs->setValue("lyrics_txt", "Lights on the water\nall night long");
    songs->setValue("tab_txt", "G C D");
    ASSERT_TRUE(songs->commit().ok);
    // A negative number of days lies ahead, so set 12 is ten days in the future, and an empty date
    // leaves set 11 undated.
    storeRows("tblSetlists", {setlist(10, "Riverside Hall", daysAgo(30), 1), setlist(11, "Undated rehearsal", {}, 0),
                              setlist(12, "Future gig", daysAgo(-10), 2), setlist(13, "Empty set", daysAgo(5), 1),
                              setlist(14, "Old Mill", daysAgo(400), 2)});
    // The first number of each list is the set's key and the rest are song keys in running order.
    // {10, 1, 2, 1, 5} gives set 10 four entries with norder 1 to 4, song 1 among them twice. Set
    // 13 is missing here and so stays empty, and songs 3 and 7 are in no set at all.
    const QList<QList<int>> orders = {{10, 1, 2, 1, 5}, {11, 2, 4}, {12, 6}, {14, 1, 6}};
    QList<QVariantMap> rows;
    int key = 100;
    for (const QList<int>& order : orders)
        for (int i = 1; i < order.size(); ++i)
            rows.append({{"pksetsonid", ++key}, {"fksetid", order[0]}, {"fksongid", order[i]}, {"norder", i}});
    storeRows("tblSetSongs", rows);
}

ReadSheet ReportWindowsTest::runToXls(gw::frmreportbase& window, const QString& name)
{
    const QString file = QDir(gw::g().temppath).filePath(name + ".xls");
    // With any older file gone, finding one after the click proves that this run wrote it.
    QFile::remove(file);
    window.output()->setEntry(gw::cntprint::Excel);
    // The answer must be waiting before the click, since the save dialog comes up while OK is
    // being handled.
    dialogs->answerFile(file);
    window.okbutton()->click();
    if (!QFileInfo::exists(file)) {
        ADD_FAILURE() << "no workbook written: " << file.toStdString();
        return {};
    }
    const ReadBook book = readWithXlrd(file);
    EXPECT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_TRUE(book.problems.isEmpty()) << book.problems.join("; ").toStdString();
    // A workbook without sheets gives an empty sheet instead of an access out of range.
    return book.sheets.value(0);
}

QString ReportWindowsTest::runToPdf(gw::frmreportbase& window, const QString& name)
{
    const QString file = QDir(gw::g().temppath).filePath(name + ".pdf");
    QFile::remove(file);
    window.output()->setEntry(gw::cntprint::Pdf);
    dialogs->answerFile(file);
    window.okbutton()->click();
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // The path is returned even when no file appeared; the failure is already recorded by then.
    return file;
}

QStringList ReportWindowsTest::runToPreview(gw::frmreportbase& window)
{
    // Counting the previews beforehand tells a run that showed nothing from an earlier one: if the
    // count has not grown, the result is empty rather than the old pages.
    const int before = int(presenter->previews.size());
    window.output()->setEntry(gw::cntprint::Preview);
    window.okbutton()->click();
    QStringList pages;
    if (presenter->previews.size() == before)
        return pages;
    const gw::rpt::RenderedReport& report = presenter->previews.last();
    for (int p = 0; p < report.pageCount(); ++p)
        pages << report.pageText(p);
    return pages;
}

QStringList ReportWindowsTest::header(const ReadSheet& sheet)
{
    QStringList names;
    if (!sheet.rows.isEmpty())
        for (const ReadCell& c : sheet.rows.first())
            names << cellText(c);
    return names;
}

QStringList ReportWindowsTest::column(const ReadSheet& sheet, const QString& name)
{
    // The column name must match exactly, including case. An unknown name fails the test and gives
    // an empty list.
    const int index = int(header(sheet).indexOf(name));
    QStringList values;
    EXPECT_GE(index, 0) << "no column " << name.toStdString();
    if (index < 0)
        return values;
    for (int r = 1; r < sheet.rows.size(); ++r)
        values << (index < sheet.rows[r].size() ? cellText(sheet.rows[r][index]) : QString());
    return values;
}

} // namespace gwtest
