// The installed program family: what cmake --install puts into a prefix, the installed program
// started from there (in an empty working folder, and through its desktop entry), the desktop and
// AppStream entries checked by their validators, and the Debian package.

#include "installtree.h"

#include "shell/installeddata.h"
#include "support/workfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using gwtest::InstalledTree;

namespace {

// The build setting holds the names in one text, separated by spaces. They are sorted because the
// tests compare them with sorted lists, whatever order the build gives them in.
QStringList installedPrograms()
{
    QStringList names = gwtest::buildSetting("GW_INSTALLED_PROGRAMS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// The base name shared by the icons, the desktop entry and the metainfo file.
QString appId()
{
    return gwtest::buildSetting("GW_APP_ID");
}

// The entries of a folder, sorted ("." and ".." left out).
QStringList entries(const QString& folder)
{
    // Hidden entries are asked for explicitly, so that a stray dot file makes the comparisons fail
    // too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Every file under folder, as paths relative to it, sorted.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the callers compare whole lists.
    files.sort();
    return files;
}

// Polls the condition about every 50 ms until it holds or the time is up. The condition may do
// work of its own, such as collecting output, since it runs in each round.
bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    // One last look after the deadline, so that a condition that came true during the final sleep
    // still counts.
    return condition();
}

// The executable a running process was started from, as the process itself sees it: the folder
// the program takes for its own (QCoreApplication::applicationDirPath) is this file's folder.
QString executableOf(qint64 pid)
{
    // The link in /proc exists only while the process does, and a path that does not exist gives
    // an empty text. The callers therefore ask before they end the program.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

// Asks the program to end and gives it 10 seconds, then kills it and waits up to 5 seconds more.
void endProgram(QProcess& program)
{
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

// The layouts a first start puts into the Reports folder, and the one it puts beside the settings.
QStringList reportLayouts()
{
    // rpterr.gwr is not in this list because it lies in the working folder itself, so the
    // functions that use the list check it separately.
    return {QStringLiteral("rptSetlist.gwr"),   QStringLiteral("rptSetlistCompact.gwr"),
            QStringLiteral("rptSetlistLarge.gwr"), QStringLiteral("rptSongslist.gwr"),
            QStringLiteral("rptlyrics.gwr"),    QStringLiteral("rptperfcount.gwr")};
}

// The sign that a first start has got far enough: the report layouts, rpterr.gwr and the database
// are all there as files. Only their presence counts here; the contents of the layouts are
// compared later, by expectShippedLayouts.
bool layoutsInPlace(const QString& workingFolder)
{
    for (const QString& name : reportLayouts())
        if (!QFileInfo(QDir(workingFolder).filePath(QStringLiteral("Reports/") + name)).isFile())
            return false;
    return QFileInfo(QDir(workingFolder).filePath(QStringLiteral("rpterr.gwr"))).isFile()
           && QFileInfo(QDir(workingFolder).filePath(QStringLiteral("Data/gigwright.db"))).isFile();
}

// The layouts in the working folder are the ones the installed tree ships.
void expectShippedLayouts(const QString& workingFolder, const InstalledTree& tree)
{
    for (const QString& name : reportLayouts())
        EXPECT_EQ(gwtest::readAll(QDir(workingFolder).filePath(QStringLiteral("Reports/") + name)),
                  gwtest::readAll(tree.path(QStringLiteral("share/gigwright/layouts/") + name)))
            << name.toStdString();
    EXPECT_EQ(gwtest::readAll(QDir(workingFolder).filePath(QStringLiteral("rpterr.gwr"))),
              gwtest::readAll(tree.path(QStringLiteral("share/gigwright/layouts/rpterr.gwr"))));
}

// The companion programs where the started program's rule looks: a copy in the working folder
// first (there is none), then the folder of the program's own executable.
void expectCompanionsBeside(const QString& executable, const QString& workingFolder)
{
    // The folder comes from the executable the running process reported, not from the path the
    // test started, so the check follows the program's own view.
    const QString folder = QFileInfo(executable).absolutePath();
    for (const QString& name : {QStringLiteral("sendmod"), QStringLiteral("safecopy"), QStringLiteral("tablemend"),
                                QStringLiteral("layoutdraw")}) {
        EXPECT_FALSE(QFileInfo::exists(QDir(workingFolder).filePath(name))) << name.toStdString();
        const QFileInfo companion(QDir(folder).filePath(name));
        EXPECT_TRUE(companion.isFile() && companion.isExecutable()) << companion.filePath().toStdString();
    }
}

// One key of the [Desktop Entry] group, its string escapes undone.
QString desktopKey(const QString& file, const QString& key)
{
    // The value of the first matching line is returned. A file that can't be opened, a missing key
    // and an empty value all give an empty text.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    bool inGroup = false;
    while (!in.atEnd()) {
        // readLine keeps the line end, which chopped(1) takes off.
        const QString line = QString::fromUtf8(in.readLine()).chopped(1);
        // Each group header switches the search on or off, so the same key in another group is
        // passed over.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QStringLiteral("[Desktop Entry]");
        else if (inGroup && line.startsWith(key + QLatin1Char('='))) {
            QString value;
            // The match included the equals sign, so the value starts one past the key: for
            // "Exec=ab" that is position 5. It also keeps a localized key such as "Icon[de]" from
            // passing for "Icon".
            const QString raw = line.mid(key.size() + 1);
            for (int i = 0; i < raw.size(); ++i) {
                // A backslash that ends the value has nothing to escape and is kept as it is.
                if (raw.at(i) == QLatin1Char('\\') && i + 1 < raw.size()) {
                    // The escaped character is consumed here, so the second backslash of a pair
                    // can't start another escape. A character without a meaning of its own stands
                    // for itself, which turns a pair of backslashes into one.
                    const QChar c = raw.at(++i);
                    value += c == QLatin1Char('s')   ? QChar(QLatin1Char(' '))
                             : c == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                             : c == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                             : c == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                                     : c;
                } else {
                    value += raw.at(i);
                }
            }
            return value;
        }
    }
    return {};
}

// An Exec value split into the program and its arguments as a desktop launches it: arguments
// apart at spaces, double-quoted ones with \" \` \$ \\ inside, "%%" a percent sign.
QStringList execArguments(const QString& exec)
{
    // Walks the text once, gathering the current argument and storing it at an unquoted space or
    // at the end. For example, sh -c "a b" 5%% gives the four arguments sh, -c, a b and 5%.
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Tells whether an argument has begun, which the length of current can't: a pair of quotes
    // with nothing inside is an empty argument, while two spaces in a row give none.
    bool any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so an escaped quote
            // doesn't close the argument.
            if (c == QLatin1Char('\\') && i + 1 < exec.size())
                current += exec.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            // Quotes may open in the middle of an argument and don't split it: a"b c"d becomes the
            // single argument ab cd.
            quoted = any = true;
        } else if (c == QLatin1Char(' ')) {
            if (any)
                arguments << current;
            current.clear();
            any = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size() && exec.at(i + 1) == QLatin1Char('%')) {
            current += c;
            // Skips the second percent sign. A single one, as in %f, doesn't match this branch and
            // is copied unchanged by the last one.
            ++i;
            any = true;
        } else {
            current += c;
            any = true;
        }
    }
    // No space follows the last argument, so it is stored here.
    if (any)
        arguments << current;
    return arguments;
}

} // namespace

TEST(InstallTree, PutsTheFiveProgramsInBinAndNoTestProgramAnywhere)
{
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    // Fixes the number of programs, so that a setting that came out empty can't let the
    // comparisons and loops below pass with nothing to check.
    ASSERT_EQ(installedPrograms().size(), 5);
    // Comparing whole lists finds a surplus file in bin as well as a missing program.
    EXPECT_EQ(entries(tree.path(QStringLiteral("bin"))), installedPrograms());
    for (const QString& name : installedPrograms())
        EXPECT_TRUE(QFileInfo(tree.path(QStringLiteral("bin/") + name)).isExecutable()) << name.toStdString();
    // No other folder, such as lib or include, may appear in the prefix.
    EXPECT_EQ(entries(tree.prefix()), QStringList({QStringLiteral("bin"), QStringLiteral("share")}));
    EXPECT_EQ(entries(tree.path(QStringLiteral("share"))),
              QStringList({QStringLiteral("applications"), QStringLiteral("gigwright"), QStringLiteral("icons"),
                           QStringLiteral("metainfo")}));
    // No executable but the five, no library, nothing of the tests, benchmarks or build tools.
    const QRegularExpression foreign(QStringLiteral("(^|/)(test_|bench_|gw_)|\\.(a|so)$"));
    // The prefixes in the pattern count only at the start of a file or folder name, because a
    // slash or the start of the path must come before them. The second check looks at the
    // permission to execute, so a script left executable in share would fail as well.
    for (const QString& file : filesUnder(tree.prefix())) {
        EXPECT_FALSE(foreign.match(file).hasMatch()) << file.toStdString();
        const QFileInfo info(tree.path(file));
        if (info.isExecutable()) {
            EXPECT_TRUE(file.startsWith(QStringLiteral("bin/"))) << file.toStdString();
        }
    }
}

TEST(InstallTree, ShipsTheDataOfTheSourcesInShareGigwright)
{
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    // The expected files are taken from the source tree at run time, so a file added to the
    // layouts or help folder is expected in the installed tree without a change here. Single
    // files, and the one that is renamed from docs, are listed by hand.
    const QString resources = gwtest::sourceDir() + QStringLiteral("/resources/");
    // Installed file (relative to share/gigwright) and the source it comes from.
    QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("TableMetaData"), resources + QStringLiteral("TableMetaData")},
        {QStringLiteral("IndexMetaData"), resources + QStringLiteral("IndexMetaData")},
        {QStringLiteral("gengigwrightdb.krt"), resources + QStringLiteral("gengigwrightdb.krt")},
        {QStringLiteral("release_notes.txt"), resources + QStringLiteral("release_notes.txt")},
        {QStringLiteral("help/layout-format.md"), gwtest::sourceDir() + QStringLiteral("/docs/layouts.md")},
    };
    for (const QString& folder : {QStringLiteral("layouts"), QStringLiteral("help")})
        for (const QString& file : filesUnder(resources + folder))
            expected.append({folder + QLatin1Char('/') + file, resources + folder + QLatin1Char('/') + file});
    QStringList names;
    for (const auto& [installed, source] : expected) {
        names << installed;
        const QByteArray shipped = gwtest::readAll(tree.path(QStringLiteral("share/gigwright/") + installed));
        // Checked apart from the comparison, because two empty contents would count as equal.
        EXPECT_FALSE(shipped.isEmpty()) << installed.toStdString();
        EXPECT_EQ(shipped, gwtest::readAll(source)) << installed.toStdString();
    }
    names.sort();
    // The loop proves that each expected file is there; this proves that nothing else is.
    EXPECT_EQ(filesUnder(tree.path(QStringLiteral("share/gigwright"))), names);
    // These two names guard against an empty listing of the source folders, which would otherwise
    // leave fewer files to expect without any failure.
    EXPECT_TRUE(names.contains(QStringLiteral("layouts/rptSetlist.gwr")));
    EXPECT_TRUE(names.contains(QStringLiteral("help/index.html")));
    // The installed program's rule for its shipped data leads from bin/ to this folder.
    EXPECT_EQ(gw::installeddatafolder(tree.path(QStringLiteral("bin"))),
              QFileInfo(tree.path(QStringLiteral("share/gigwright"))).canonicalFilePath());
}

TEST(InstallTree, TheIconIsTheLogoAsSvgAndInEveryPngSize)
{
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    const QString icons = tree.path(QStringLiteral("share/icons/hicolor/"));
    // The scalable icon must match the logo byte for byte, while the PNG files are judged by their
    // size and two sample pixels.
    EXPECT_EQ(gwtest::readAll(icons + QStringLiteral("scalable/apps/") + appId() + QStringLiteral(".svg")),
              gwtest::readAll(gwtest::sourceDir() + QStringLiteral("/resources/logo/gigwright.svg")));
    const QList<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    QStringList folders = {QStringLiteral("scalable")};
    for (int size : sizes) {
        // Both markers take the same number, so 16 gives "16x16".
        folders << QStringLiteral("%1x%1").arg(size);
        const QString file = icons + folders.last() + QStringLiteral("/apps/") + appId() + QStringLiteral(".png");
        QImage image;
        // The pixels are read below, which needs a loaded image, so a failure stops the test here.
        ASSERT_TRUE(image.load(file, "PNG")) << file.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size)) << file.toStdString();
        // The logo's rounded square fills the middle and leaves the very corner clear.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
    // The list was built by rising size, but names sort as text: "128x128" comes before "16x16".
    folders.sort();
    EXPECT_EQ(entries(icons), folders);
}

// The order matters: wait for the files, read the executable while the process lives, end the
// program, and only then assert and compare.
TEST(InstalledProgram, StartsInAnEmptyFolderFillsItsReportsFolderAndHasItsCompanionsBeside)
{
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    gwtest::WorkFolder work;
    // The folder must start empty, so that whatever is found in it later was put there by the
    // program.
    ASSERT_TRUE(entries(work.path()).isEmpty());
    QProcess program;
    program.setWorkingDirectory(work.path());
    program.setProcessEnvironment(gwtest::desktopEnvironment());
    // Passes the program's output on to the test's own, where it can explain a failed start.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(tree.path(QStringLiteral("bin/gigwright")), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ready = waitFor([&] { return layoutsInPlace(work.path()); }, 20000);
    const QString executable = executableOf(program.processId());
    // Ends the program before the ASSERT on ready, which leaves the test on failure. It also means
    // that the layouts are compared when the program no longer writes to them.
    endProgram(program);
    ASSERT_TRUE(ready) << entries(work.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(executable, QFileInfo(tree.path(QStringLiteral("bin/gigwright"))).canonicalFilePath());
    expectShippedLayouts(work.path(), tree);
    expectCompanionsBeside(executable, work.path());
    EXPECT_TRUE(QFileInfo(work.file(QStringLiteral("help/index.html"))).isFile());
}

TEST(InstalledProgram, TheInstalledSendmodStartsAndAnswersItsCommandLine)
{
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    gwtest::WorkFolder work;
    // An unknown name is refused on standard error before the message window; the window is left
    // waiting and the program ended.
    QProcess sendmod;
    sendmod.setWorkingDirectory(work.path());
    sendmod.setProcessEnvironment(gwtest::desktopEnvironment());
    // The refusal goes to standard error; merging the channels lets readAll collect it together
    // with the rest.
    sendmod.setProcessChannelMode(QProcess::MergedChannels);
    sendmod.start(tree.path(QStringLiteral("bin/sendmod")), {QStringLiteral("--colour"), QStringLiteral("red")});
    ASSERT_TRUE(sendmod.waitForStarted(10000));
    QByteArray output;
    // The output may arrive in pieces, so each round adds what has come and searches the whole.
    // Waiting stops at "--run", which is not among the arguments given and so must come from the
    // program's own text, or when the program ends. The result is not needed, because the checks
    // on the output below show a timeout as well.
    waitFor([&] {
        sendmod.waitForReadyRead(50);
        output += sendmod.readAll();
        return output.contains("--run") || sendmod.state() == QProcess::NotRunning;
    }, 15000);
    // Read before the program is ended, while its /proc entry still exists.
    const QString executable = executableOf(sendmod.processId());
    endProgram(sendmod);
    EXPECT_TRUE(output.contains("Unknown argument: --colour")) << output.toStdString();
    EXPECT_TRUE(output.contains("--run")) << output.toStdString();
    EXPECT_EQ(executable, QFileInfo(tree.path(QStringLiteral("bin/sendmod"))).canonicalFilePath());
}

TEST(DesktopEntry, StartsTheInstalledProgramInTheUsersWorkingFolder)
{
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    const QString desktop = tree.path(QStringLiteral("share/applications/") + appId() + QStringLiteral(".desktop"));
    // The value is unescaped twice, first as a desktop entry string and then as a command line. A
    // quoted \\$HOME in the file becomes \$HOME after desktopKey and $HOME after execArguments.
    const QStringList exec = execArguments(desktopKey(desktop, QStringLiteral("Exec")));
    ASSERT_FALSE(exec.isEmpty()) << desktop.toStdString();
    // A home whose working folder is not there yet: the entry makes it and starts the program in it.
    QTemporaryDir home;
    // Neither this folder nor its parent exists yet, and the name contains a space. The start
    // succeeds only if the whole path is created and is kept together as one argument on the way.
    const QString working = home.filePath(QStringLiteral("bands/Gigwright folder"));
    QProcessEnvironment environment = gwtest::desktopEnvironment();
    // The tree's bin goes in front, so that the launched command finds the installed programs by
    // name before others on the machine. The rest of PATH stays for the system's tools.
    environment.insert(QStringLiteral("PATH"), tree.path(QStringLiteral("bin")) + QLatin1Char(':')
                                                  + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("GIGWRIGHT_HOME"), working);
    QProcess program;
    // The command starts in the home folder, not in the working folder, so the layouts can reach
    // the latter only if the launch leads there.
    program.setWorkingDirectory(home.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(exec.first(), exec.mid(1));
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ready = waitFor([&] { return layoutsInPlace(working); }, 20000);
    const QString executable = executableOf(program.processId());
    endProgram(program);
    ASSERT_TRUE(ready) << exec.join(QLatin1Char('|')).toStdString();
    // The process id is that of the command the test launched. If the entry starts a shell first,
    // this holds only when the shell is replaced by the program, not when it runs the program as a
    // child.
    EXPECT_EQ(executable, QFileInfo(tree.path(QStringLiteral("bin/gigwright"))).canonicalFilePath());
    expectShippedLayouts(working, tree);
    EXPECT_EQ(desktopKey(desktop, QStringLiteral("TryExec")), QStringLiteral("gigwright"));
}

TEST(ShippedEntries, TheDesktopAndAppStreamEntriesPassTheirValidators)
{
    const QString desktopValidate = gwtest::buildTool("GW_DESKTOP_FILE_VALIDATE");
    const QString appstreamcli = gwtest::buildTool("GW_APPSTREAMCLI");
    // Both validators are needed, so the test is skipped when either one is not found.
    if (desktopValidate.isEmpty() || appstreamcli.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is missing (Debian packages desktop-file-utils, "
                        "appstream; scripts/deps installs them)";
    const InstalledTree tree;
    ASSERT_TRUE(tree.ok()) << tree.result().output.toStdString();
    const QString desktop = tree.path(QStringLiteral("share/applications/") + appId() + QStringLiteral(".desktop"));
    const QString metainfo = tree.path(QStringLiteral("share/metainfo/") + appId() + QStringLiteral(".metainfo.xml"));

    const gwtest::RunResult desktopCheck = gwtest::runToEnd(desktopValidate, {desktop});
    EXPECT_TRUE(desktopCheck.finished);
    EXPECT_EQ(desktopCheck.exitCode, 0) << desktopCheck.output.toStdString();
    // A warning can leave the exit code at 0, so the output must be empty as well.
    EXPECT_EQ(desktopCheck.output.trimmed(), QString()) << "no warning either";

    // With --no-net the result doesn't depend on a connection or on whether the linked pages
    // answer.
    const gwtest::RunResult appstreamCheck =
        gwtest::runToEnd(appstreamcli, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    EXPECT_TRUE(appstreamCheck.finished);
    EXPECT_EQ(appstreamCheck.exitCode, 0) << appstreamCheck.output.toStdString();
    EXPECT_FALSE(appstreamCheck.output.contains(QStringLiteral("W: "))) << appstreamCheck.output.toStdString();

    // The entries point at each other and at installed files; the release is the project's version.
    EXPECT_EQ(desktopKey(desktop, QStringLiteral("Icon")), appId());
    QFile xml(metainfo);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&xml);
    QString launchable;
    QStringList releases;
    QStringList binaries;
    while (!reader.atEnd()) {
        // Only start tags matter here. readElementText then reads on to the matching end tag, so
        // the loop continues behind the element.
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QStringLiteral("launchable"))
            launchable = reader.readElementText();
        else if (reader.name() == QStringLiteral("binary"))
            binaries << reader.readElementText();
        else if (reader.name() == QStringLiteral("release"))
            releases << reader.attributes().value(QStringLiteral("version")).toString();
    }
    // atEnd is also true after a parse error, so the loop ends on malformed XML too. This check
    // tells the two apart.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(launchable, QFileInfo(desktop).fileName());
    // Comparing with a list of one means that exactly one release may be named.
    EXPECT_EQ(releases, QStringList({gwtest::buildSetting("GW_PROJECT_VERSION")}));
    // The order of the programs in the metainfo file is free.
    binaries.sort();
    EXPECT_EQ(binaries, installedPrograms());
}

TEST(DebianPackage, BuildsAndNamesThePackagesItNeeds)
{
    const QString cpack = gwtest::buildTool("GW_CPACK");
    const QString dpkgDeb = gwtest::buildTool("GW_DPKG_DEB");
    // dpkg-shlibdeps is not run by this test itself, but the dependencies checked below are worked
    // out with it while the package is built.
    if (cpack.isEmpty() || dpkgDeb.isEmpty() || gwtest::buildTool("GW_DPKG_SHLIBDEPS").isEmpty())
        GTEST_SKIP() << "cpack, dpkg-deb or dpkg-shlibdeps is missing (Debian packages cmake, dpkg, dpkg-dev; "
                        "scripts/deps installs them)";
    // The package is built into a temporary folder, so no earlier package can be mistaken for the
    // new one.
    QTemporaryDir out;
    const QString config = gwtest::buildSetting("GW_BUILD_DIR") + QStringLiteral("/CPackConfig.cmake");
    const gwtest::RunResult built = gwtest::runToEnd(
        cpack, {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), config, QStringLiteral("-B"),
                out.path()},
        90000);
    ASSERT_TRUE(built.finished && built.exitCode == 0) << built.output.toStdString();
    // The package is found by its ending, so the test doesn't depend on how the file name is put
    // together.
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << built.output.toStdString();
    const QString deb = QDir(out.path()).filePath(debs.first());

    const gwtest::RunResult info = gwtest::runToEnd(dpkgDeb, {QStringLiteral("--info"), deb});
    ASSERT_EQ(info.exitCode, 0) << info.output.toStdString();
    // Finds a control field in the listing, where dpkg-deb puts one space before each name. The
    // multiline option lets the anchors match at every line, so " Section: sound" gives "sound". A
    // field that is not there gives an empty text.
    const auto field = [&](const QString& name) {
        const QRegularExpression line(QStringLiteral("^ %1: (.*)$").arg(name), QRegularExpression::MultilineOption);
        return line.match(info.output).captured(1).trimmed();
    };
    EXPECT_EQ(field(QStringLiteral("Package")), QStringLiteral("gigwright"));
    EXPECT_EQ(field(QStringLiteral("Version")), gwtest::buildSetting("GW_PROJECT_VERSION"));
    EXPECT_EQ(field(QStringLiteral("Section")), QStringLiteral("sound"));
    // Asks only for the form of a name followed by a mail address in angle brackets.
    EXPECT_TRUE(field(QStringLiteral("Maintainer")).contains(QRegularExpression(QStringLiteral(".+ <.+@.+>"))))
        << field(QStringLiteral("Maintainer")).toStdString();
    EXPECT_EQ(field(QStringLiteral("Description")), QStringLiteral("song library and set lists for performing musicians"));
    // The long description follows the summary, which it does not repeat.
    EXPECT_TRUE(info.output.contains(QStringLiteral("musicians\n  Gigwright keeps a band's song library")))
        << info.output.toStdString();
    // The libraries the programs link, found by dpkg-shlibdeps, and the plugins Qt loads.
    const QStringList depends = field(QStringLiteral("Depends")).split(QStringLiteral(", "));
    QStringList packages;
    // Keeps the bare package name: "libzip4:amd64 (>= 1)" is cut at the space to "libzip4:amd64"
    // and then at the colon to "libzip4". Of alternatives joined by a bar only the first is kept.
    for (const QString& d : depends)
        packages << d.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
    // The list is searched for whole names, so libqt6sql6-psql doesn't satisfy libqt6sql6.
    for (const char* needed : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                                  "libqt6sql6", "libqt6svg6", "libqt6printsupport6", "libqt6dbus6", "libsqlite3-0", "libcurl4", "libzip4",
                                  "libqt6keychain1", "libqt6sql6-sqlite", "libqt6sql6-psql", "postgresql-client",
                                  "qt6-qpa-plugins"})
        EXPECT_TRUE(packages.contains(QString::fromLatin1(needed)))
            << needed << " not in " << field(QStringLiteral("Depends")).toStdString();
    // Versions come from the libraries' symbols files, as dpkg-shlibdeps writes them.
    EXPECT_TRUE(field(QStringLiteral("Depends")).contains(QRegularExpression(QStringLiteral("libqt6core6 \\(>= [0-9]"))))
        << field(QStringLiteral("Depends")).toStdString();

    const gwtest::RunResult contents = gwtest::runToEnd(dpkgDeb, {QStringLiteral("--contents"), deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.output.toStdString();
    // The listing ends each line with the path of a file, so the added line break keeps a longer
    // name from passing for the program.
    for (const QString& name : installedPrograms())
        EXPECT_TRUE(contents.output.contains(QStringLiteral("./usr/bin/") + name + QLatin1Char('\n'))) << name.toStdString();
    EXPECT_TRUE(contents.output.contains(QStringLiteral("./usr/share/gigwright/layouts/rptSetlist.gwr")));
    EXPECT_TRUE(contents.output.contains(QStringLiteral("./usr/share/applications/") + appId() + QStringLiteral(".desktop")));
    EXPECT_TRUE(contents.output.contains(QStringLiteral("./usr/share/metainfo/") + appId() + QStringLiteral(".metainfo.xml")));
    // The slash ties the prefixes to the start of a file or folder name, as in the check of the
    // installed tree.
    EXPECT_FALSE(contents.output.contains(QRegularExpression(QStringLiteral("/(test_|bench_|gw_)"))))
        << contents.output.toStdString();
}
