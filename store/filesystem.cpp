/*
 * Decides whether a path lies on storage served by another computer. A path is first reduced to a
 * folder, which goes either to a replaceable probe or to statfs. Most file systems are settled by
 * the f_type number alone; FUSE has one number for all its kinds, so there the mount table is
 * parsed for the mount holding the folder and its type name is looked up in a fixed list. The
 * probe is the one piece of state kept between calls.
 */
#include "store/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace gw {

namespace {

// f_type values of statfs(2) (linux/magic.h and the file systems' own headers).
constexpr unsigned long kNfs = 0x6969;
constexpr unsigned long kSmb = 0x517B;
constexpr unsigned long kCifs = 0xFF534D42;
constexpr unsigned long kSmb2 = 0xFE534D42;
constexpr unsigned long kAfs = 0x5346414F;     // OpenAFS
constexpr unsigned long kKafs = 0x6B414653;    // the kernel's AFS client
constexpr unsigned long kCoda = 0x73757245;
constexpr unsigned long kNcp = 0x564C;         // NetWare
constexpr unsigned long kCeph = 0x00C36400;
constexpr unsigned long kV9fs = 0x01021997;    // 9P: folders shared from a host into a virtual machine
constexpr unsigned long kFuse = 0x65735546;

std::function<bool(const QString&)>& probe()
{
    // Built on first use and returned by reference, so the setter and the query work on the same
    // object; while it is empty it tests as false.
    static std::function<bool(const QString&)> p;
    return p;
}

// The path itself when it exists, else its nearest existing parent folder.
QString existingFolderOf(const QString& path)
{
    // Made absolute first, so a relative path is resolved against the current directory.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (info.isDir())
        return info.absoluteFilePath();
    QDir dir = info.absoluteDir();
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    return dir.absolutePath();
}

// A mount point as the mount table writes it: blanks, tabs, line breaks and backslashes octal.
QString unescapedMountPoint(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash: "my\040disk" gives 040 octal, 32, a blank. A
        // sequence that is not octal is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

bool holds(const QString& mountPoint, const QString& folder)
{
    if (mountPoint == QLatin1String("/"))
        return true;
    // The added slash keeps /mnt/data from claiming /mnt/database. The root is handled above
    // because "/" plus a slash would match no ordinary folder.
    return folder == mountPoint || folder.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

bool isNetworkFuseType(const QString& mountType)
{
    static const QStringList kNetwork{
        QStringLiteral("fuse.sshfs"),    QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),     QStringLiteral("fuse.gcsfuse"),   QStringLiteral("fuse.davfs"),
        QStringLiteral("fuse.smbnetfs"), QStringLiteral("fuse.curlftpfs"), QStringLiteral("fuse.cephfs"),
        QStringLiteral("fuse.ceph-fuse"), QStringLiteral("fuse.moosefs"),  QStringLiteral("fuse.lizardfs"),
        QStringLiteral("fuse.juicefs"),  QStringLiteral("fuse.goofys"),    QStringLiteral("fuse.blobfuse"),
        QStringLiteral("fuse.gvfsd-fuse"),
    };
    // Matches the whole name, so a FUSE type that is not listed counts as local.
    return kNetwork.contains(mountType.toLower());
}

QString mountTypeOf(const QString& folder, const QByteArray& mountinfo)
{
    QString best;
    QString type;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Skips the empty piece after the last line break and lines without a separator, for which
        // dash is -1.
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size())
            continue;
        const QString mountPoint = unescapedMountPoint(fields[4]);
        // On equal length the later line wins, so of two mounts on one point the one listed last
        // gives the type.
        if (holds(mountPoint, folder) && mountPoint.size() >= best.size()) {
            best = mountPoint;
            type = QString::fromLatin1(fields[dash + 1]);
        }
    }
    return type;
}

// A sign-extended 0xFFFFFFFFFF534D42 is cut to 0xFF534D42 and so still matches kCifs.
bool isNetworkFileSystemType(unsigned long fsType)
{
    // f_type is a signed word on some platforms: compare the low 32 bits.
    switch (fsType & 0xFFFFFFFFul) {
    case kNfs:
    case kSmb:
    case kCifs:
    case kSmb2:
    case kAfs:
    case kKafs:
    case kCoda:
    case kNcp:
    case kCeph:
    case kV9fs: return true;
    default: return false;
    }
}

bool onNetworkFileSystem(const QString& path)
{
    const QString folder = existingFolderOf(path);
    if (probe())
        return probe()(folder);
    struct statfs answer {};
    if (::statfs(QFile::encodeName(folder).constData(), &answer) != 0)
        return false;
    const auto type = static_cast<unsigned long>(answer.f_type);
    // Must come before the number check below, which answers false for FUSE.
    if ((type & 0xFFFFFFFFul) == kFuse) {
        QFile table(QStringLiteral("/proc/self/mountinfo"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        // Symbolic links are resolved because mount points are compared as text: a link in /home
        // to a folder under /mnt/share would otherwise match the wrong mount.
        return isNetworkFuseType(mountTypeOf(QFileInfo(folder).canonicalFilePath(), table.readAll()));
    }
    return isNetworkFileSystemType(type);
}

void setNetworkFileSystemProbe(std::function<bool(const QString&)> p)
{
    probe() = std::move(p);
}

} // namespace gw
