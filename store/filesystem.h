#pragma once
// What kind of file system a folder lies on. SQLite's write-ahead log keeps its index in shared
// memory, which only works between processes of one computer: on a network file system the
// database must use the rollback journal instead.

#include <QString>

#include <functional>

namespace gw {

// True for the statfs(2) f_type of a file system whose files are served by another computer
// (NFS, SMB/CIFS, AFS, Coda, NCP, Ceph, 9P). FUSE mounts are told apart through the mount table.
bool isNetworkFileSystemType(unsigned long fsType);

// FUSE file systems all answer one f_type; the mount table's type tells which one it is
// ("fuse.sshfs"). True for those that reach another computer (sshfs, GlusterFS, rclone, s3fs...).
bool isNetworkFuseType(const QString& mountType);

// The type of the mount that holds the folder, from the text of a mount table in the form of
// /proc/self/mountinfo: the mount whose mount point is the longest leading part of the folder.
// "" when none holds it.
QString mountTypeOf(const QString& folder, const QByteArray& mountinfo);

// True when the path (or, when it does not exist yet, its nearest existing folder) lies on a
// network file system. A path whose file system cannot be asked counts as local.
bool onNetworkFileSystem(const QString& path);

// Replaces the file system's answer, for tests: the probe is asked with the absolute path of the
// database's folder and says whether it is to be treated as a network share. An empty probe
// restores the real answer.
void setNetworkFileSystemProbe(std::function<bool(const QString& folder)> probe);

} // namespace gw
