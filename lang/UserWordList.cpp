/*
 * Reads the user's word list and adds to it through the privatefiles helpers, which check the
 * folders and open or write the file. Reading checks the size with fstat, reads in 64 KiB parts
 * while asking the cancel function between them, then splits the UTF-8 text into trimmed lines,
 * each kept once. Adding rereads the whole file and returns early when the word is already there.
 * Otherwise it appends the word and writes the full content back.
 */
#include "lang/UserWordList.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read and split in parts of this many bytes and lines, asking between them
// whether to stop.
constexpr qsizetype ReadPart = 64 * 1024;
// The cancel function is asked once every this many lines while splitting.
constexpr int LinesPerPart = 4096;

QString folderOf(const QString &fileName) { return QFileInfo(fileName).absolutePath(); }
// An empty base makes the folder check start at the file's own folder.
QString baseOr(const QString &base, const QString &fileName) { return base.isEmpty() ? folderOf(fileName) : base; }

QString tooLarge(const QString &fileName)
{
    // The limit is shown in whole megabytes: 4 MiB prints as 4.
    return QStringLiteral("%1: plik za duży (najwyżej %2 MB)")
        .arg(QDir::toNativeSeparators(fileName))
        .arg(UserWordListLimit / (1024 * 1024));
}

// The file's bytes: at most the limit, from a regular file of the user's,
// never waited on. Missing: empty bytes and reason.
QByteArray readBytes(const QString &fileName, const std::function<bool()> &cancelled, UserWords &out)
{
    // A missing file is not a failure: no bytes and no reason.
    if (privatefiles::EntryAt(fileName) == privatefiles::Entry::Missing)
        return {};
    const int fd = privatefiles::OpenForReading(fileName, &out.reason);
    if (fd < 0)
        return {};
    struct stat st {};
    QByteArray bytes;
    // The size is checked before any read, so a file over the limit is refused without reading it.
    if (::fstat(fd, &st) != 0 || st.st_size > UserWordListLimit) {
        out.reason = tooLarge(fileName);
        ::close(fd);
        return {};
    }
    // Reserves the size seen now; the loop still allows the file to have grown since.
    bytes.reserve(qsizetype(st.st_size));
    for (;;) {
        if (cancelled && cancelled()) {
            out.cancelled = true;
            break;
        }
        const qsizetype at = bytes.size();
        // Grown by a whole part before each read, then cut back to what arrived. With at = 65536
        // and got = 100, the size becomes 65636.
        bytes.resize(at + ReadPart);
        ssize_t got;
        do {
            got = ::read(fd, bytes.data() + at, size_t(ReadPart));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            out.reason = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName),
                                                      privatefiles::ReasonOfErrno(errno));
            break;
        }
        bytes.resize(at + got);
        // Zero bytes read means end of file.
        if (got == 0)
            break;
        // It may grow while it is read: never past the limit.
        if (bytes.size() > UserWordListLimit) {
            out.reason = tooLarge(fileName);
            break;
        }
    }
    ::close(fd);
    // Partial bytes are never returned: a cancel or an error gives empty bytes, with the reason or
    // flag set.
    return out.cancelled || !out.reason.isEmpty() ? QByteArray() : bytes;
}

// The words of the file's text, each once, in order. Empty when cancelled.
QStringList wordsOf(const QByteArray &bytes, const std::function<bool()> &cancelled, bool *wasCancelled)
{
    const QString text = QString::fromUtf8(bytes);
    QStringList words;
    QSet<QString> seen;
    int line = 0;
    // Split on '\n' only; the '\r' of CRLF lines goes with trimmed().
    for (const QStringView part : QStringView(text).split(u'\n')) {
        if (++line % LinesPerPart == 0 && cancelled && cancelled()) {
            *wasCancelled = true;
            return {};
        }
        const QString word = part.trimmed().toString();
        // The comparison is exact, so "Kot" and "kot" are both kept.
        if (!word.isEmpty() && !seen.contains(word)) {
            seen.insert(word);
            words << word;
        }
    }
    return words;
}

} // namespace

UserWords ReadUserWords(const QString &fileName, const QString &base, const std::function<bool()> &cancelled)
{
    UserWords out;
    // Folders are checked before the file; a refused folder gives its reason and nothing is read.
    out.reason = privatefiles::CheckFolder(baseOr(base, fileName), folderOf(fileName));
    if (!out.reason.isEmpty())
        return out;
    const QByteArray bytes = readBytes(fileName, cancelled, out);
    // A missing, cancelled, failed or empty file gives no bytes, and splitting is skipped.
    if (!bytes.isEmpty())
        out.words = wordsOf(bytes, cancelled, &out.cancelled);
    return out;
}

QString AddUserWord(const QString &fileName, const QString &word, const QString &base)
{
    const QString clean = word.trimmed();
    // A blank word, or one holding a line break, is not written; the empty return is the same as
    // for success.
    if (clean.isEmpty() || clean.contains(u'\n'))
        return {};
    const QString failed = QStringLiteral("Nie można zapisać słownika użytkownika: ");
    const QString folder = privatefiles::EnsureFolder(baseOr(base, fileName), folderOf(fileName));
    if (!folder.isEmpty())
        return failed + folder;
    // A file the list would not read is not replaced by its last word alone.
    const privatefiles::ReadResult old = privatefiles::ReadFile(fileName, UserWordListLimit);
    // Any status other than these two goes on, with old.bytes as the current content.
    if (old.status == privatefiles::ReadResult::TooLarge)
        return failed + tooLarge(fileName);
    if (old.status == privatefiles::ReadResult::Refused)
        return failed + old.reason;
    bool never = false;
    // The exact word is already in the list: nothing is written, and success is returned.
    if (wordsOf(old.bytes, {}, &never).contains(clean))
        return {};
    QByteArray content = old.bytes;
    // A hand-edited file may lack its final newline. Adding one makes "kot" plus "wyraz" become
    // "kot\nwyraz\n".
    if (!content.isEmpty() && !content.endsWith('\n'))
        content += '\n';
    content += clean.toUtf8() + '\n';
    // Checked after appending, so the file written never exceeds what ReadUserWords would read.
    if (content.size() > UserWordListLimit)
        return failed + tooLarge(fileName);
    const QString written = privatefiles::WriteFile(fileName, content);
    return written.isEmpty() ? QString() : failed + written;
}
