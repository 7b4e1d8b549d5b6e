#pragma once
// IniMgr reads and writes single values of settings files in the INI format. Every call goes to
// the file at once (there is no cache), so a value written anywhere is seen by the next read.
// Several copies of the program may share one file: each write re-reads the file, changes its one
// key and replaces the file under the file's write lock (shell/inilock.h), so that writes of
// different keys at the same moment are all kept, and of two writes to one key the later stays.
// Arguments that callers may pass as something other than text are QVariants: only text counts.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace gw {

class IniMgr {
public:
    // Registers fileName when it is non-empty text. With noCreate set a missing file is not
    // created and the instance has no current file.
    explicit IniMgr(const QVariant& fileName = QVariant(), bool noCreate = false);
    virtual ~IniMgr() = default;

    // The value, "" when the key, the section or the file is missing or an argument is empty.
    // At most 1999 characters are read.
    QString GetValue(const QVariant& section, const QVariant& key, const QVariant& file = QVariant()) const;
    // Non-zero on success, 0 when the write fails (also when another copy keeps the file locked
    // for longer than the lock wait), -1 when the file is missing or the section or
    // key is empty.
    int SetValue(const QVariant& section, const QVariant& key, const QVariant& value,
                 const QVariant& file = QVariant());
    // 1 when the file is (now) the current file, 0 when registering it failed, -1 for an empty
    // name or one that is not text.
    int SetIniFile(const QVariant& fileName);
    QString GetIniFile() const;

    // The reading buffer: a value is cut to one character less.
    static constexpr int kBufferSize = 2000;

protected:
    bool RegIniFile(const QString& fileName);
    int IniIdx(const QString& normalised) const;
    void IniAdd(const QString& normalised);
    // Creates the file with its section line; also true when another copy has just made it.
    bool CreIni(const QString& normalised);
    // Trimmed, file name part upper-cased (the folder keeps its case), ".INI" added when the name
    // has no extension, the current folder put in front when it has no folder.
    QString ChkFileName(const QString& fileName) const;
    // kind "ITEM" (sections, keys), "VALUE" or "FILE".
    QString ChkParams(const QString& kind, const QVariant& arg) const;

    QStringList afiles{QString()};
    QString ccurinifile;
    bool lnocreate = false;

private:
    static QString sectionLineFor(const QString& normalised);
};

// The program's one settings object (null until start-up creates it, or after it is released).
IniMgr* oini();
void setOini(std::unique_ptr<IniMgr> ini);

} // namespace gw
