// An installed program finds the manual and the release notes in its shipped data beside the
// executable (../share/gigwright) when the working folder has none; the working folder's copies win.

#include "shell/helpfile.h"
#include "shell/info/frmreleasenotes.h"
#include "shell/installeddata.h"
#include "support/workfolder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gw;

namespace {

// An install tree: bin/ and share/gigwright with a manual and release notes; the program's
// installed data folder points at it while the object lives.
class FakeInstall {
public:
    FakeInstall()
    {
        QDir(m_prefix.path()).mkpath("bin");
        QDir(m_prefix.path()).mkpath("share/gigwright/help");
        gwtest::writeAll(data("help/index.html"), "<html>installed manual</html>");
        gwtest::writeAll(data("release_notes.txt"), "installed notes");
        setInstalledDataFolder(installeddatafolder(m_prefix.filePath("bin")));
    }
    ~FakeInstall() { setInstalledDataFolder(QString()); }
    QString data(const QString& relative) const { return m_prefix.filePath("share/gigwright/" + relative); }
    QString prefix() const { return m_prefix.path(); }

private:
    QTemporaryDir m_prefix;
};

} // namespace

TEST(InstalledData, IsTheShareFolderBesideTheExecutablesFolderWhenThere)
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath("bin");
    QDir().mkpath(bin);
    EXPECT_EQ(installeddatafolder(bin), QString()) << "a build folder has none";
    gwtest::writeAll(prefix.filePath("share/gigwright"), "a file, not a folder");
    EXPECT_EQ(installeddatafolder(bin), QString());
    QFile::remove(prefix.filePath("share/gigwright"));
    QDir().mkpath(prefix.filePath("share/gigwright"));
    EXPECT_EQ(installeddatafolder(bin), QFileInfo(prefix.filePath("share/gigwright")).canonicalFilePath());
    EXPECT_EQ(installeddatafolder(QString()), QString());
    // The tests run from the build folder: no installed data.
    EXPECT_EQ(installeddatafolder(), QString());
}

TEST(InstalledData, TheManualOfTheInstallTreeOpensWhenTheWorkingFolderHasNone)
{
    gwtest::WorkFolder work;
    EXPECT_EQ(findhelpfile(work.path()), QString()) << "no install tree, no manual";
    const FakeInstall install;
    EXPECT_EQ(QFileInfo(findhelpfile(work.path())).canonicalFilePath(),
              QFileInfo(install.data("help/index.html")).canonicalFilePath());
    EXPECT_EQ(QFileInfo(findhelpfile()).canonicalFilePath(), QFileInfo(install.data("help/index.html")).canonicalFilePath());
    // A help folder without its contents page is no manual either.
    QDir(work.path()).mkdir("help");
    EXPECT_EQ(QFileInfo(findhelpfile()).canonicalFilePath(), QFileInfo(install.data("help/index.html")).canonicalFilePath());
    gwtest::writeAll(work.file("help/index.html"), "<html>our own</html>");
    EXPECT_EQ(findhelpfile(), work.file("help/index.html")) << "the working folder's manual wins";
}

TEST(InstalledData, TheReleaseNotesOfTheInstallTreeShowWhenTheWorkingFolderHasNone)
{
    gwtest::WorkFolder work;
    const FakeInstall install;
    {
        frmreleasenotes window;
        EXPECT_EQ(window.edtnotes->toPlainText(), "installed notes");
        EXPECT_EQ(window.edtnotes->lineWrapMode(), QPlainTextEdit::NoWrap);
    }
    gwtest::writeAll(work.file("release_notes.txt"), "our own notes");
    frmreleasenotes window;
    EXPECT_EQ(window.edtnotes->toPlainText(), "our own notes") << "the working folder's copy wins";
}
