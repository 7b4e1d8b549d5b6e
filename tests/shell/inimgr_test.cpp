#include "shell/inilock.h"
#include "shell/inimgr.h"
#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using gw::IniMgr;
using gwtest::readAll;
using gwtest::writeAll;

namespace {

// The files of a folder, sorted, so a test can tell that no second settings file appeared.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Exposes the protected name check for the cases about normalised names.
class IniProbe : public IniMgr {
public:
    using IniMgr::IniMgr;
    QString normalise(const QString& name) const { return ChkFileName(name); }
};

struct IniCase {
    const char* name;
    std::optional<QByteArray> before;  // GIGWRIGHT.ini's bytes before; nullopt: no file
    std::function<QString(IniMgr&)> act;  // runs on an IniMgr created on "GIGWRIGHT.ini"
    QString observed;                     // what act returned
    std::optional<QByteArray> after;      // the file afterwards; nullopt: as before
};

QString n(int v) { return QString::number(v); }

} // namespace

TEST(IniMgr, EdgeCasesOfTheFileFormat)
{
    const QByteArray longValue(2500, 'x');
    const IniCase cases[] = {
        {"a missing file is created holding its section line", std::nullopt,
         [](IniMgr& m) { return QFileInfo(m.GetIniFile()).fileName(); }, "GIGWRIGHT.INI",
         QByteArray("[GIGWRIGHT]\r\n")},
        {"a file without its section line gains it first and keeps its lines",
         QByteArray("DATAPATH=/d\r\n\r\n[OTHER]\r\nX=1\r\n"),
         [](IniMgr& m) { return m.GetValue("GIGWRIGHT", "datapath"); }, "/d",
         QByteArray("[GIGWRIGHT]\r\nDATAPATH=/d\r\n\r\n[OTHER]\r\nX=1\r\n")},
        {"a section line in lower case is enough", QByteArray("[gigwright]\r\nA=1\r\n"),
         [](IniMgr& m) { return m.GetValue("GIGWRIGHT", "A"); }, "1", std::nullopt},
        {"section and key are upper-cased when written", QByteArray("[GIGWRIGHT]\r\n"),
         [](IniMgr& m) { return n(m.SetValue("gigwright", "actpk", "5")); }, "1",
         QByteArray("[GIGWRIGHT]\r\nACTPK=5\r\n")},
        {"a value is stored without blanks at its ends", QByteArray("[GIGWRIGHT]\r\n"),
         [](IniMgr& m) { m.SetValue("GIGWRIGHT", "X", "  a b  "); return m.GetValue("GIGWRIGHT", "X"); }, "a b",
         QByteArray("[GIGWRIGHT]\r\nX=a b\r\n")},
        {"an empty value keeps the key", QByteArray("[GIGWRIGHT]\r\nA=1\r\n"),
         [](IniMgr& m) { m.SetValue("GIGWRIGHT", "A", ""); return m.GetValue("GIGWRIGHT", "A"); }, "",
         QByteArray("[GIGWRIGHT]\r\nA=\r\n")},
        {"an absent key reads empty", QByteArray("[GIGWRIGHT]\r\nA=1\r\n"),
         [](IniMgr& m) { return m.GetValue("GIGWRIGHT", "B") + "|" + m.GetValue("NOSECTION", "A"); }, "|",
         std::nullopt},
        {"a long value reads back cut to 1999 characters", QByteArray("[GIGWRIGHT]\r\nL=") + longValue + "\r\n",
         [](IniMgr& m) { return n(m.GetValue("GIGWRIGHT", "L").size()); }, "1999", std::nullopt},
        {"an existing key is replaced in place, in its own section only",
         QByteArray("[GIGWRIGHT]\r\n; note\r\nA=1\r\nB=2\r\n\r\n[OTHER]\r\nA=3\r\n"),
         [](IniMgr& m) { return n(m.SetValue("GIGWRIGHT", "a", "9")); }, "1",
         QByteArray("[GIGWRIGHT]\r\n; note\r\nA=9\r\nB=2\r\n\r\n[OTHER]\r\nA=3\r\n")},
        {"a new key goes after the last filled line of its section",
         QByteArray("[GIGWRIGHT]\r\nA=1\r\n\r\n[OTHER]\r\nB=2\r\n"),
         [](IniMgr& m) { return n(m.SetValue("GIGWRIGHT", "C", "3")); }, "1",
         QByteArray("[GIGWRIGHT]\r\nA=1\r\nC=3\r\n\r\n[OTHER]\r\nB=2\r\n")},
        {"a new section goes at the end, after a last line without line end",
         QByteArray("[GIGWRIGHT]\r\nA=1"),
         [](IniMgr& m) { return n(m.SetValue("frmfindset", "sort", "2")); }, "1",
         QByteArray("[GIGWRIGHT]\r\nA=1\r\n[FRMFINDSET]\r\nSORT=2\r\n")},
        {"names match without regard to case or blanks around them",
         QByteArray("[GIGWRIGHT]\r\n[ FrmFindSet ]\r\n  Sort = 4 \r\n"),
         [](IniMgr& m) { return m.GetValue("frmfindset", "SORT"); }, "4", std::nullopt},
        {"one pair of matching quotes is removed, other quotes stay",
         QByteArray("[GIGWRIGHT]\r\nA= \"x y\" \r\nB='z'\r\nC='w\"\r\nD=p=q\r\n"),
         [](IniMgr& m) {
             return QStringList{m.GetValue("GIGWRIGHT", "A"), m.GetValue("GIGWRIGHT", "B"),
                                m.GetValue("GIGWRIGHT", "C"), m.GetValue("GIGWRIGHT", "D")}.join("|");
         },
         "x y|z|'w\"|p=q", std::nullopt},
        {"lines ended by LF alone are read too", QByteArray("[GIGWRIGHT]\nA=1\nB=2\n"),
         [](IniMgr& m) { return m.GetValue("GIGWRIGHT", "B"); }, "2", std::nullopt},
        {"bytes of a single-byte file pass through unchanged", QByteArray("[GIGWRIGHT]\r\nA=caf\xe9\r\n"),
         [](IniMgr& m) {
             m.SetValue("GIGWRIGHT", "B", m.GetValue("GIGWRIGHT", "A") + QChar(0xFF));
             return m.GetValue("GIGWRIGHT", "B");
         },
         QString::fromLatin1("caf\xe9\xff"), QByteArray("[GIGWRIGHT]\r\nA=caf\xe9\r\nB=caf\xe9\xff\r\n")},
        {"a UTF-8 file keeps folder names in any script", QByteArray("[GIGWRIGHT]\r\nA=/home/\xd0\x9c\xd1\x83\r\n"),
         [](IniMgr& m) {
             m.SetValue("GIGWRIGHT", "B", m.GetValue("GIGWRIGHT", "A") + QChar(0x266B));
             return m.GetValue("GIGWRIGHT", "B");
         },
         QString::fromUtf8("/home/\xd0\x9c\xd1\x83\xe2\x99\xab"),
         QByteArray("[GIGWRIGHT]\r\nA=/home/\xd0\x9c\xd1\x83\r\nB=/home/\xd0\x9c\xd1\x83\xe2\x99\xab\r\n")},
        {"a single-byte file refuses a value it cannot hold", QByteArray("[GIGWRIGHT]\r\nA=caf\xe9\r\n"),
         [](IniMgr& m) { return n(m.SetValue("GIGWRIGHT", "B", QString(QChar(0x266B)))); }, "0", std::nullopt},
        {"arguments that are empty or not text", QByteArray("[GIGWRIGHT]\r\nA=1\r\n"),
         [](IniMgr& m) {
             return QStringList{m.GetValue(5, "A"), m.GetValue("GIGWRIGHT", QVariant()), m.GetValue(" ", "A"),
                                n(m.SetValue("GIGWRIGHT", "", "v")), n(m.SetValue(QVariant(), "A", "v")),
                                n(m.SetIniFile(5)), n(m.SetIniFile("  ")), n(m.SetValue("GIGWRIGHT", "N", 7))}
                 .join("|");
         },
         "|||-1|-1|-1|-1|1", QByteArray("[GIGWRIGHT]\r\nA=1\r\nN=\r\n")},
        {"names and values the format cannot hold are refused", QByteArray("[GIGWRIGHT]\r\nA=1\r\n"),
         [](IniMgr& m) {
             return QStringList{n(m.SetValue("GIGWRIGHT", "A", "x\r\n[EVIL]")), n(m.SetValue("GIGWRIGHT", "K=V", "1")),
                                n(m.SetValue("SEC]", "A", "1")), m.GetValue("GIGWRIGHT", "A=1")}
                 .join("|");
         },
         "0|-1|-1|", std::nullopt},
        {"a file named explicitly must exist", QByteArray("[GIGWRIGHT]\r\n"),
         [](IniMgr& m) {
             return m.GetValue("GIGWRIGHT", "A", "missing.ini") + "|" + n(m.SetValue("GIGWRIGHT", "A", "1", "missing"))
                    + "|" + n(QFile::exists("MISSING.INI"));
         },
         "|-1|0", std::nullopt},
        {"a second file becomes current and the first can be made current again",
         QByteArray("[GIGWRIGHT]\r\nA=1\r\n"),
         [](IniMgr& m) {
             const QString first = m.GetIniFile();
             const int made = m.SetIniFile("other");
             m.SetValue("OTHER", "A", "2");
             const QString second = QFileInfo(m.GetIniFile()).fileName();
             const int back = m.SetIniFile(first);
             return QStringList{n(made), second, readAll("OTHER.INI"), n(back), m.GetValue("GIGWRIGHT", "A"),
                                m.GetValue("OTHER", "A", "other.ini")}
                 .join("|");
         },
         "1|OTHER.INI|[OTHER]\r\nA=2\r\n|1|1|2", std::nullopt},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::WorkFolder folder;
        if (c.before)
            writeAll(folder.file("GIGWRIGHT.INI"), *c.before);
        IniMgr ini("GIGWRIGHT.ini");
        EXPECT_EQ(c.act(ini), c.observed);
        EXPECT_EQ(readAll(folder.file("GIGWRIGHT.INI")), c.after ? *c.after : *c.before);
    }
}

TEST(IniMgr, EveryCallGoesToTheFile)
{
    gwtest::WorkFolder folder;
    IniMgr first("GIGWRIGHT.INI");
    IniMgr second("GIGWRIGHT.INI");
    first.SetValue("GIGWRIGHT", "SORT", "1");
    EXPECT_EQ(second.GetValue("GIGWRIGHT", "SORT"), "1");
    second.SetValue("GIGWRIGHT", "SORT", "2");
    EXPECT_EQ(first.GetValue("GIGWRIGHT", "SORT"), "2");
    // A change made by hand is seen at once.
    writeAll(folder.file("GIGWRIGHT.INI"), "[GIGWRIGHT]\r\nSORT=3\r\n");
    EXPECT_EQ(first.GetValue("GIGWRIGHT", "SORT"), "3");
}

TEST(IniMgr, NamesKeepTheirFolderAndFindTheFileWhateverItsCase)
{
    gwtest::WorkFolder folder;
    QDir(folder.path()).mkpath("Sub/MixedCase");
    const IniProbe probe;
    EXPECT_EQ(probe.normalise(" gigwright.ini "), folder.path() + "/GIGWRIGHT.INI");
    EXPECT_EQ(probe.normalise(folder.path() + "/Sub/MixedCase/prefs"), folder.path() + "/Sub/MixedCase/PREFS.INI");
    EXPECT_EQ(probe.normalise("notes.txt"), folder.path() + "/NOTES.TXT");

    for (const char* onDisk : {"gigwright.ini", "GigWright.Ini", "GIGWRIGHT.ini"}) {
        SCOPED_TRACE(onDisk);
        gwtest::WorkFolder inner;
        writeAll(inner.file(onDisk), "[GIGWRIGHT]\r\nDATAPATH=/data\r\n");
        IniMgr ini("GIGWRIGHT.ini");
        EXPECT_EQ(ini.GetValue("GIGWRIGHT", "DATAPATH"), "/data");
        EXPECT_EQ(ini.SetValue("GIGWRIGHT", "SORT", "2"), 1);
        EXPECT_EQ(filesIn(inner.path()), QStringList{onDisk});
        EXPECT_EQ(readAll(inner.file(onDisk)), "[GIGWRIGHT]\r\nDATAPATH=/data\r\nSORT=2\r\n");
    }
}

TEST(IniMgr, WithoutAFileReadsAreEmptyAndWritesRefused)
{
    gwtest::WorkFolder folder;
    IniMgr noCreate("GIGWRIGHT.INI", true);
    IniMgr cannotCreate(folder.path() + "/no/such/folder/GIGWRIGHT.INI");
    for (IniMgr* ini : {&noCreate, &cannotCreate}) {
        EXPECT_EQ(ini->GetIniFile(), "");
        EXPECT_EQ(ini->GetValue("GIGWRIGHT", "DATAPATH"), "");
        EXPECT_EQ(ini->SetValue("GIGWRIGHT", "DATAPATH", "/d"), -1);
    }
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
    EXPECT_EQ(noCreate.SetIniFile("GIGWRIGHT"), 0);
}

TEST(IniMgr, BadFilesNeverCrashAndLoseNothing)
{
    // Binary garbage: the section line goes in front, every byte of the garbage stays.
    {
        gwtest::WorkFolder folder;
        QByteArray garbage("\x00\x01\xff\xfe=\r[\x00]\n\xa0\x85junk=\x00\x7f", 22);
        writeAll(folder.file("GIGWRIGHT.INI"), garbage);
        IniMgr ini("GIGWRIGHT.INI");
        EXPECT_EQ(ini.GetValue("GIGWRIGHT", "DATAPATH"), "");
        EXPECT_EQ(ini.SetValue("GIGWRIGHT", "DATAPATH", "/d"), 1);
        EXPECT_EQ(ini.GetValue("GIGWRIGHT", "DATAPATH"), "/d");
        // Taking out the two lines the program added gives back the garbage byte for byte.
        QByteArray after = readAll(folder.file("GIGWRIGHT.INI"));
        ASSERT_TRUE(after.startsWith("[GIGWRIGHT]\r\n"));
        ASSERT_EQ(after.count("DATAPATH=/d\r\n"), 1);
        after.remove(0, 13).replace("DATAPATH=/d\r\n", "");
        EXPECT_EQ(after, garbage);
    }
    // A 10,000-character value is stored whole, read back cut, and its neighbours are untouched.
    {
        gwtest::WorkFolder folder;
        writeAll(folder.file("GIGWRIGHT.INI"), "[GIGWRIGHT]\r\nA=1\r\nB=2\r\n");
        IniMgr ini("GIGWRIGHT.INI");
        const QString big(10000, QChar('v'));
        EXPECT_EQ(ini.SetValue("GIGWRIGHT", "A", big), 1);
        EXPECT_EQ(ini.GetValue("GIGWRIGHT", "A"), big.left(1999));
        EXPECT_EQ(ini.GetValue("GIGWRIGHT", "B"), "2");
        EXPECT_EQ(readAll(folder.file("GIGWRIGHT.INI")), "[GIGWRIGHT]\r\nA=" + big.toLatin1() + "\r\nB=2\r\n");
    }
}

namespace {

// Runs check with the permissions of an ordinary user: as root (which reads every file) in a
// child process that gives up root first. Returns check's result (0 for success).
int asOrdinaryUser(const QString& folder, const std::function<int()>& check)
{
    if (geteuid() != 0)
        return check();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                      | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        _exit(check());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

} // namespace

TEST(IniMgr, UnreadableOrReadOnlyFileIsLeftAsItWas)
{
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    struct Case {
        const char* name;
        QByteArray before;
        QFile::Permissions permissions;
        const char* expectedRead;
    };
    const Case cases[] = {
        // Without its section line the file would be rewritten on registration if it could be.
        {"no permission at all", "DATAPATH=/d\r\n", {}, ""},
        {"read-only without section line", "DATAPATH=/d\r\n", readOnly, ""},
        {"read-only", "[GIGWRIGHT]\r\nDATAPATH=/d\r\n", readOnly, "/d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::WorkFolder folder;
        const QString file = folder.file("GIGWRIGHT.INI");
        writeAll(file, c.before);
        QFile::setPermissions(file, c.permissions);
        const QString expectedRead = c.expectedRead;
        // 0 when all is well, otherwise the number of the check that failed.
        const int failed = asOrdinaryUser(folder.path(), [&] {
            IniMgr ini("GIGWRIGHT.INI");
            if (QFileInfo(ini.GetIniFile()).fileName() != "GIGWRIGHT.INI")
                return 1;
            if (ini.GetValue("GIGWRIGHT", "DATAPATH") != expectedRead)
                return 2;
            if (ini.SetValue("GIGWRIGHT", "DATAPATH", "/other") != 0)
                return 3;
            if (ini.SetValue("GIGWRIGHT", "NEWKEY", "x") != 0)
                return 4;
            return 0;
        });
        EXPECT_EQ(failed, 0);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(readAll(file), c.before);
        EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
    }
}

namespace {

QString helperPath()
{
    return gwtest::binDir() + QStringLiteral("/gw_inihelper");
}

// Copies of the program on one settings file, started together: each one writes keys of its own
// (its prefix and a number) as fast as it can.
class Writers {
public:
    void add(const QString& file, const QString& prefix, int count)
    {
        auto p = std::make_unique<QProcess>();
        p->start(helperPath(), {"write", file, prefix, QString::number(count)});
        m_processes.push_back(std::move(p));
    }
    // Waits until every copy is up, then lets all of them go at once. False when one never came up.
    bool go()
    {
        for (auto& p : m_processes) {
            while (!p->canReadLine())
                if (!p->waitForReadyRead(30000))
                    return false;
            if (p->readLine().trimmed() != "ready")
                return false;
        }
        for (auto& p : m_processes)
            p->write("go\n");
        for (auto& p : m_processes)
            p->waitForBytesWritten(5000);
        return true;
    }
    // Waits for every copy; each must end normally having stored every write.
    void expectAllStored()
    {
        for (auto& p : m_processes) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The key lines of the file in their order, as KEY=value texts.
QStringList keyLines(const QString& file)
{
    QStringList lines = QString::fromUtf8(readAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("[GIGWRIGHT]"));
    return lines;
}

// Checks that the file holds exactly the keys the writers wrote, each once with its own value,
// besides the lines it had before.
void expectEveryKey(const QString& file, const QStringList& prefixes, int count, const QStringList& before = {})
{
    const QByteArray bytes = readAll(file);
    EXPECT_TRUE(bytes.startsWith("[GIGWRIGHT]\r\n"));
    EXPECT_EQ(bytes.count("[GIGWRIGHT]"), 1);
    QStringList lines = keyLines(file);
    for (const QString& line : before)
        EXPECT_EQ(lines.removeAll(line), 1) << line.toStdString();
    EXPECT_EQ(lines.size(), prefixes.size() * count);
    IniMgr reader(file, true);
    int missing = 0;
    for (const QString& prefix : prefixes)
        for (int i = 0; i < count; ++i) {
            const QString key = prefix + n(i);
            const QString expected = prefix + "-value-" + n(i);
            if (reader.GetValue("GIGWRIGHT", key) != expected || lines.count(key + "=" + expected) != 1)
                ++missing;
        }
    EXPECT_EQ(missing, 0) << "of " << prefixes.size() * count << " keys";
}

} // namespace

TEST(IniMgrCopies, TwoCopiesWritingAtOnceKeepEveryKey)
{
    constexpr int kWrites = 300;
    gwtest::WorkFolder folder;
    const QString file = folder.file("GIGWRIGHT.INI");
    writeAll(file, "[GIGWRIGHT]\r\n");
    Writers writers;
    writers.add(file, "A", kWrites);
    writers.add(file, "B", kWrites);
    ASSERT_TRUE(writers.go());
    writers.expectAllStored();

    expectEveryKey(file, {"A", "B"}, kWrites);
    // New keys go to the end of the section, so the order of the lines is the order of the
    // writes: the two copies really wrote at the same time when their keys alternate.
    int changes = 0;
    const QStringList lines = keyLines(file);
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].front() != lines[i - 1].front())
            ++changes;
    EXPECT_GT(changes, 1);
    EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
}

TEST(IniMgrCopies, TwoCopiesStartingWithoutAFileBothStoreTheirWrites)
{
    // The two copies meet while one of them creates the file, or adds the section line to a file
    // that lacks it; a few rounds make the meeting happen at different moments.
    struct Start {
        const char* name;
        std::optional<QByteArray> before;  // nullopt: no file
        QStringList kept;                  // key lines of the file before
    };
    const Start starts[] = {
        {"no file", std::nullopt, {}},
        {"a file without its section line", QByteArray("DATAPATH=/d\r\n"), {"DATAPATH=/d"}},
    };
    constexpr int kRounds = 6;
    constexpr int kWrites = 10;
    for (const Start& start : starts)
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(start.name) + ", round " + std::to_string(round));
            gwtest::WorkFolder folder;
            const QString file = folder.file("GIGWRIGHT.INI");
            if (start.before)
                writeAll(file, *start.before);
            Writers writers;
            writers.add(file, "A", kWrites);
            writers.add(file, "B", kWrites);
            ASSERT_TRUE(writers.go());
            writers.expectAllStored();
            expectEveryKey(file, {"A", "B"}, kWrites, start.kept);
            EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
        }
}

namespace {

// Shortens the lock wait of writes for one test.
class LockWait {
public:
    explicit LockWait(std::chrono::milliseconds wait)
        : m_before(gw::ini::lockWait())
    {
        gw::ini::setLockWait(wait);
    }
    ~LockWait() { gw::ini::setLockWait(m_before); }

private:
    std::chrono::milliseconds m_before;
};

// A second copy holding the write lock of a settings file.
class Holder {
public:
    Holder(const QString& file, int ms) { m_process.start(helperPath(), {"hold", file, n(ms)}); }
    ~Holder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool waitUntilHeld()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return false;
        return m_process.readLine().trimmed() == "held";
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// An exclusive open-file-description lock on the first byte of a file, as a write lock takes it.
int lockFirstByte(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TEST(IniMgrLock, AWriteFailsWhenTheLockIsNotLetGoInTime)
{
    gwtest::WorkFolder folder;
    const QString file = folder.file("GIGWRIGHT.INI");
    const QByteArray before("[GIGWRIGHT]\r\nA=1\r\n");
    writeAll(file, before);
    IniMgr ini("GIGWRIGHT.INI");
    const LockWait wait(std::chrono::milliseconds(200));
    {
        const gw::ini::WriteLock other(ini.GetIniFile());
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(other.onSettingsFile());
        EXPECT_TRUE(QFileInfo::exists(file + ".lock"));
        // A second lock on the same file, even in this process, is another copy's.
        EXPECT_FALSE(gw::ini::WriteLock(ini.GetIniFile()).held());

        EXPECT_EQ(ini.SetValue("GIGWRIGHT", "A", "2"), 0);
        EXPECT_EQ(ini.SetValue("GIGWRIGHT", "B", "3"), 0);
        // Reading needs no lock.
        EXPECT_EQ(ini.GetValue("GIGWRIGHT", "A"), "1");
        EXPECT_EQ(readAll(file), before);

        // A missing file cannot be made while its lock is held either.
        const gw::ini::WriteLock otherNew(folder.file("NEW.INI"));
        ASSERT_TRUE(otherNew.held());
        IniMgr late("new");
        EXPECT_EQ(late.GetIniFile(), "");
        EXPECT_FALSE(QFileInfo::exists(folder.file("NEW.INI")));
    }
    EXPECT_EQ(ini.SetValue("GIGWRIGHT", "A", "2"), 1);
    EXPECT_EQ(readAll(file), "[GIGWRIGHT]\r\nA=2\r\n");
    EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
}

TEST(IniMgrLock, AWriteWaitsForAnotherCopyToLetGo)
{
    gwtest::WorkFolder folder;
    const QString file = folder.file("GIGWRIGHT.INI");
    writeAll(file, "[GIGWRIGHT]\r\n");
    IniMgr ini("GIGWRIGHT.INI");
    Holder holder(file, 300);
    ASSERT_TRUE(holder.waitUntilHeld());
    ASSERT_TRUE(QFileInfo::exists(file + ".lock"));

    EXPECT_EQ(ini.SetValue("GIGWRIGHT", "A", "1"), 1);

    ASSERT_TRUE(holder.process().waitForFinished(10000));
    EXPECT_EQ(holder.process().exitCode(), 0);
    EXPECT_EQ(readAll(file), "[GIGWRIGHT]\r\nA=1\r\n");
    EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
}

TEST(IniMgrLock, ACopyKilledHoldingTheLockKeepsNobodyOut)
{
    gwtest::WorkFolder folder;
    const QString file = folder.file("GIGWRIGHT.INI");
    writeAll(file, "[GIGWRIGHT]\r\n");
    IniMgr ini("GIGWRIGHT.INI");
    Holder holder(file, 60000);
    ASSERT_TRUE(holder.waitUntilHeld());
    holder.process().kill();
    ASSERT_TRUE(holder.process().waitForFinished(10000));
    // The killed copy could not remove its lock file; the system has released its lock.
    ASSERT_TRUE(QFileInfo::exists(file + ".lock"));
    const LockWait wait(std::chrono::milliseconds(1000));

    EXPECT_EQ(ini.SetValue("GIGWRIGHT", "A", "1"), 1);

    EXPECT_EQ(readAll(file), "[GIGWRIGHT]\r\nA=1\r\n");
    EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
}

TEST(IniMgrLock, InAFolderThatTakesNoNewFilesTheSettingsFileItselfIsLocked)
{
    gwtest::WorkFolder folder;
    const QString file = folder.file("GIGWRIGHT.INI");
    writeAll(file, "[GIGWRIGHT]\r\nA=1\r\n");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                    | QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const LockWait wait(std::chrono::milliseconds(200));

    // 0 when all is well, otherwise the number of the check that failed.
    const auto writes = [&](const char* value, int expected) {
        return asOrdinaryUser(folder.path(), [&] {
            IniMgr ini(file);
            if (ini.GetIniFile() != file)
                return 1;
            if (ini.SetValue("GIGWRIGHT", "A", value) != expected)
                return 2;
            return 0;
        });
    };
    // The file is rewritten in place, and no lock file could be made beside it.
    EXPECT_EQ(writes("2", 1), 0);
    EXPECT_EQ(readAll(file), "[GIGWRIGHT]\r\nA=2\r\n");
    // The lock is on the settings file: while somebody holds it, the write fails.
    const int held = lockFirstByte(file);
    ASSERT_GE(held, 0);
    EXPECT_EQ(writes("3", 0), 0);
    ::close(held);
    EXPECT_EQ(readAll(file), "[GIGWRIGHT]\r\nA=2\r\n");
    EXPECT_EQ(writes("4", 1), 0);
    EXPECT_EQ(readAll(file), "[GIGWRIGHT]\r\nA=4\r\n");

    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(filesIn(folder.path()), QStringList{"GIGWRIGHT.INI"});
}
