/*
 * Wraps libzip's handles for writing and reading archives. The writer only collects entries in
 * addFile() and addText(); commit() does the actual reading, packing and writing, and a writer
 * destroyed without it leaves no archive. The reader opens an existing archive and either extracts
 * single entries or reads them all through in verify(). In both classes a null m_zip means
 * unusable, and failed operations leave their reason in m_error.
 */
#include "programs/safecopy/ziparchive.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

namespace gw::safecopy {

namespace {

QString zipError(zip_t* z)
{
    return QString::fromUtf8(zip_strerror(z));
}

// When zip_open() fails there is no handle to ask, only a code. The text is copied before
// zip_error_fini() releases what it points into.
QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Shared by the two callbacks: onProgress() notes that the caller wants to stop, and onCancel()
// passes this on when libzip asks.
struct ProgressState {
    const ZipProgress* progress = nullptr;
    bool cancelled = false;
};

void onProgress(zip_t*, double fraction, void* state)
{
    auto* s = static_cast<ProgressState*>(state);
    // Both a null pointer and an empty function mean that nobody is listening, and writing then
    // goes on.
    if (s->progress && *s->progress && !(*s->progress)(fraction))
        s->cancelled = true;
}

int onCancel(zip_t*, void* state)
{
    return static_cast<ProgressState*>(state)->cancelled ? 1 : 0;
}

} // namespace

ZipWriter::ZipWriter(const QString& path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip)
        m_error = openError(code);
}

ZipWriter::~ZipWriter()
{
    discard();
}

bool ZipWriter::addFile(const QString& entryName, const QString& file, bool compress)
{
    if (!m_zip)
        return false;
    zip_source_t* source = zip_source_file(m_zip, QFile::encodeName(file).constData(), 0, -1);
    if (!source) {
        m_error = zipError(m_zip);
        return false;
    }
    // On success the archive owns the source; on failure it is still ours and must be freed. An
    // entry already added under the same name is replaced.
    const zip_int64_t index = zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        m_error = zipError(m_zip);
        return false;
    }
    // The quickest deflate: a database shrinks well enough at it, and backups stay fast.
    zip_set_file_compression(m_zip, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compress ? 1 : 0);
    return true;
}

bool ZipWriter::addText(const QString& entryName, const QByteArray& bytes)
{
    if (!m_zip)
        return false;
    // libzip keeps only a pointer to the bytes. The list holds a shared reference to them, and
    // they stay where they are when the list grows, so several texts can be added.
    m_texts.append(bytes);
    const QByteArray& kept = m_texts.last();
    zip_source_t* source = zip_source_buffer(m_zip, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source || zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        if (source)
            zip_source_free(source);
        m_error = zipError(m_zip);
        return false;
    }
    return true;
}

bool ZipWriter::commit(const ZipProgress& progress)
{
    if (!m_zip)
        return false;
    ProgressState state{&progress, false};
    // Reports come at steps of about one hundredth. state may live on the stack because the handle
    // it is registered with is gone before this function returns.
    zip_register_progress_callback_with_state(m_zip, 0.01, onProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(m_zip, onCancel, nullptr, &state);
    // zip_close() frees the handle only when it succeeds. After a failure the message is fetched
    // first and the handle then discarded; either way the writer cannot be used again.
    if (zip_close(m_zip) != 0) {
        m_error = state.cancelled ? QStringLiteral("Cancelled.") : zipError(m_zip);
        zip_discard(m_zip);
        m_zip = nullptr;
        return false;
    }
    m_zip = nullptr;
    return true;
}

void ZipWriter::discard()
{
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
}

ZipReader::ZipReader(const QString& path)
{
    int code = 0;
    // ZIP_CHECKCONS makes opening fail when the archive's own records contradict each other,
    // before any entry is read.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip)
        m_error = openError(code);
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

QStringList ZipReader::entries() const
{
    QStringList names;
    if (!m_zip)
        return names;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            names.append(QString::fromUtf8(name));
    }
    return names;
}

qint64 ZipReader::size(const QString& entryName) const
{
    // -1 stands for an entry that is missing or an archive that did not open, so that 0 can mean
    // an empty entry.
    zip_stat_t st;
    if (!m_zip || zip_stat(m_zip, entryName.toUtf8().constData(), 0, &st) != 0)
        return -1;
    return qint64(st.size);
}

bool ZipReader::extract(const QString& entryName, const QString& file)
{
    if (!m_zip)
        return false;
    zip_file_t* entry = zip_fopen(m_zip, entryName.toUtf8().constData(), 0);
    if (!entry) {
        m_error = QStringLiteral("%1: %2").arg(entryName, zipError(m_zip));
        return false;
    }
    // The target is replaced only by commit(), so a failed read leaves an existing file as it was.
    QSaveFile out(file);
    bool ok = out.open(QIODevice::WriteOnly);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    zip_int64_t n = 0;
    // Copies in pieces of 65536 bytes: an entry of 150000 bytes comes as 65536, 65536 and 18928,
    // then 0 ends the loop. A checksum mismatch shows as a negative n at the end of the data.
    while (ok && (n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
        ok = out.write(buffer.constData(), n) == n;
    if (n < 0) {
        m_error = QStringLiteral("%1: %2").arg(entryName, QString::fromUtf8(zip_file_strerror(entry)));
        ok = false;
    }
    zip_fclose(entry);
    if (!ok) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(entryName, out.errorString());
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        m_error = QStringLiteral("%1: %2").arg(entryName, out.errorString());
        return false;
    }
    return true;
}

bool ZipReader::verify(const std::function<bool(int done, int total)>& progress)
{
    if (!m_zip)
        return false;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_file_t* entry = zip_fopen_index(m_zip, zip_uint64_t(i), 0);
        const QString name = QString::fromUtf8(zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        if (!entry) {
            m_error = QStringLiteral("%1: %2").arg(name, zipError(m_zip));
            return false;
        }
        zip_int64_t n;
        // The bytes are thrown away; reading to the end is what makes libzip compare the checksum.
        while ((n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        }
        if (n < 0) {
            m_error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_file_strerror(entry)));
            zip_fclose(entry);
            return false;
        }
        if (zip_fclose(entry) != 0) {
            m_error = QStringLiteral("%1: %2").arg(name, zipError(m_zip));
            return false;
        }
        // Counts finished entries, so three entries report 1, 2 and 3 of 3. Stopping at the last
        // one still makes the check fail.
        if (progress && !progress(int(i + 1), int(count))) {
            m_error = QStringLiteral("Cancelled.");
            return false;
        }
    }
    return true;
}

} // namespace gw::safecopy
