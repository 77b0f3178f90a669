#include "store/ConnectionSettings.h"

#include "store/Cp1250.h"
#include "store/Failure.h"
#include "store/StoreLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cipher file's default pass phrase, scrambled so that it does not show
// as plain text in the binary (UnscrambleText restores it).
constexpr unsigned char ScrambledPassPhrase[32] = {
    0x38, 0x52, 0x18, 0x04, 0x2D, 0x4E, 0x13, 0x57, 0x33, 0x5B, 0x1A, 0x51, 0x2C, 0x59, 0x15, 0x46,
    0x35, 0x54, 0x19, 0x43, 0x2F, 0x49, 0x16, 0x44, 0x3A, 0x4B, 0x14, 0x48, 0x36, 0x45, 0x17, 0x47};

// The host's own login; a setting may override it.
constexpr char DefaultDatabasePassword[] = "tallowrim";

constexpr int AesBlock = 16;
constexpr int Aes192Key = 24;

// The settings may hold the database password: the folder and the file are
// for their owner only. A missing file is created empty, so that every later
// write goes into a file that is already private (and the host finds its
// settings file after our first start).
void MakePrivate(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    const QString folder = QFileInfo(fileName).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray name = QFile::encodeName(fileName);
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

// A string setting of the host's group, or fallback when it is missing.
QString StringSetting(const char *key, const QString &fallback)
{
    const auto settings = OpenHostSettings();
    const QVariant value = settings->value(QLatin1String(key));
    if (settings->status() != QSettings::NoError || !value.isValid()
        || value.typeId() != QMetaType::QString)
        return fallback;
    return value.toString();
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

[[noreturn]] void ThrowCipherError()
{
    throw StoreError(QStringLiteral("Nie mogę odszyfrować pliku połączenia."));
}

// Runs one cipher over in; output has the input's length (no padding).
void RunCipher(const EVP_CIPHER *cipher, bool encrypt, const unsigned char *key,
               const unsigned char *iv, const unsigned char *in, int length, unsigned char *out)
{
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        ThrowCipherError();
    int written = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, in, length) != 1
        || EVP_CipherFinal_ex(ctx.get(), out + written, &tail) != 1 || written + tail != length)
        ThrowCipherError();
}

// Standard Base64 with padding; line breaks and blanks (a file saved by an
// editor usually ends with one) are skipped, anything else is refused.
QByteArray DecodeBase64(const QByteArray &text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact.append(c);
    }
    if (compact.isEmpty() || compact.size() % 4 != 0)
        throw StoreError(QStringLiteral("Plik połączenia nie zawiera poprawnego tekstu Base64."));
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw StoreError(QStringLiteral("Plik połączenia nie zawiera poprawnego tekstu Base64."));
    return *decoded;
}

} // namespace

namespace {

std::unique_ptr<QSettings> hostSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QLatin1String(ConnectionSettingsKeys::Organization),
                                       QLatin1String(ConnectionSettingsKeys::Application));
}

} // namespace

std::unique_ptr<QSettings> OpenHostSettings()
{
    auto settings = hostSettings();
    MakePrivate(settings->fileName());
    settings->beginGroup(QLatin1String(ConnectionSettingsKeys::Group));
    return settings;
}

std::unique_ptr<const QSettings> ReadHostSettings()
{
    // A QSettings that is only read writes nothing back: no file, no folder
    // and no lock file appear.
    auto settings = hostSettings();
    settings->beginGroup(QLatin1String(ConnectionSettingsKeys::Group));
    return settings;
}

QString ReadConnectionString()
{
    const auto settings = OpenHostSettings();
    const QVariant value = settings->value(QLatin1String(ConnectionSettingsKeys::ServerName));
    // A setting that cannot be read counts as no setting: the caller then
    // reports the failed connection. The host's second source, a database
    // alias store, does not exist here.
    if (settings->status() != QSettings::NoError || !value.isValid()
        || value.typeId() != QMetaType::QString)
        return QString();
    return value.toString();
}

namespace {

// A whole number setting within [least, most], or fallback.
qint64 NumberSetting(const QSettings &settings, const char *key, qint64 least, qint64 most, qint64 fallback)
{
    bool ok = false;
    const qint64 value = settings.value(QLatin1String(key)).toString().trimmed().toLongLong(&ok);
    return ok && value >= least && value <= most ? value : fallback;
}

} // namespace

StoreLimits ReadStoreLimits()
{
    using namespace ConnectionSettingsKeys;
    const auto settings = OpenHostSettings();
    const StoreLimits defaults;
    StoreLimits limits;
    const qint64 mb = 1024 * 1024;
    limits.blobCeilingBytes = mb * NumberSetting(*settings, BlobLimit, 1, 4096, defaults.blobCeilingBytes / mb);
    limits.connectTimeoutSeconds = int(NumberSetting(*settings, ConnectTimeout, 1, 3600, defaults.connectTimeoutSeconds));
    limits.lockTimeoutSeconds = int(NumberSetting(*settings, LockTimeout, 1, 3600, defaults.lockTimeoutSeconds));
    limits.idleCommitSeconds = int(NumberSetting(*settings, IdleCommit, 0, 86400, defaults.idleCommitSeconds));
    limits.statementTimeoutSeconds =
        int(NumberSetting(*settings, StatementTimeout, 1, 3600, defaults.statementTimeoutSeconds));
    limits.contentCacheBytes = mb * NumberSetting(*settings, ContentCache, 0, 65536, defaults.contentCacheBytes / mb);
    return limits;
}

bool IsCipherFileName(const QString &s)
{
    // Only ASCII letters fold, so that no letter of another script (such as
    // the dotted capital I) can pass for one of ".CIP".
    static const QString ending = QStringLiteral(".CIP");
    for (qsizetype at = 0; at + ending.size() <= s.size(); ++at) {
        bool match = true;
        for (qsizetype k = 0; k < ending.size() && match; ++k) {
            const char16_t c = s.at(at + k).unicode();
            const char16_t upper = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
            match = upper == ending.at(k).unicode();
        }
        if (match)
            return at + ending.size() == s.size();
    }
    return false;
}

QByteArray ReadFileText(const QString &fileName)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    const auto fail = [&](const QString &why) {
        return StoreError(QStringLiteral("Nie mogę odczytać pliku połączenia „%1”: %2").arg(shown, why));
    };
    // Opened without waiting, so that a FIFO with no writer cannot hold the
    // program; what it is, is asked of the opened file itself.
    const QByteArray name = QFile::encodeName(fileName);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw fail(QStringLiteral("to nie jest zwykły plik."));
    if (st.st_size > MaxConnectionFileSize)
        throw fail(QStringLiteral("plik jest za duży (%1 bajtów, najwyżej %2).").arg(st.st_size).arg(MaxConnectionFileSize));
    QByteArray bytes(MaxConnectionFileSize + 1, Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (n == 0)
            break;
        total += n;
    }
    // The file may have grown since it was looked at.
    if (total > MaxConnectionFileSize)
        throw fail(QStringLiteral("plik jest za duży (najwyżej %1 bajtów).").arg(MaxConnectionFileSize));
    bytes.truncate(total);
    return bytes;
}

QString ConnectionFileText(const QByteArray &plain)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(plain);
    return utf8.hasError() ? fromCp1250(plain) : text;
}

QByteArray DecryptText(const QByteArray &base64Text, const QByteArray &passPhrase)
{
    const QByteArray data = DecodeBase64(base64Text);
    if (data.size() > std::numeric_limits<int>::max())
        ThrowCipherError();

    std::array<unsigned char, Aes192Key> key{};     // SHA-1 digest, then four zero bytes
    std::array<unsigned char, AesBlock> iv{};
    const std::array<unsigned char, AesBlock> zeroBlock{};
    QByteArray plain(data.size(), Qt::Uninitialized);
    try {
        unsigned int digestLength = 0;
        if (EVP_Digest(passPhrase.constData(), size_t(passPhrase.size()), key.data(), &digestLength,
                       EVP_sha1(), nullptr) != 1 || digestLength != 20)
            ThrowCipherError();
        RunCipher(EVP_aes_192_ecb(), true, key.data(), nullptr, zeroBlock.data(), AesBlock, iv.data());
        RunCipher(EVP_aes_192_cfb8(), false, key.data(), iv.data(),
                  reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
                  reinterpret_cast<unsigned char *>(plain.data()));
    } catch (...) {
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(iv.data(), iv.size());
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        throw;
    }
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
    return plain;
}

QByteArray UnscrambleText(const QByteArray &s)
{
    QByteArray plain(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        plain[i] = char((static_cast<unsigned char>(s.at(i)) + 31) % 256);
    return plain;
}

QString DatabasePassword()
{
    return StringSetting(ConnectionSettingsKeys::DatabasePassword,
                         QLatin1String(DefaultDatabasePassword));
}

QByteArray CipherPassPhrase()
{
    const QString configured = StringSetting(ConnectionSettingsKeys::CipherPassPhrase, QString());
    if (!configured.isNull()) {
        // Pass phrases are 8-bit CP1250 texts like every other text of the
        // host; only a phrase CP1250 cannot hold falls back to UTF-8.
        bool ok = false;
        const QByteArray bytes = toCp1250(configured, &ok);
        return ok ? bytes : configured.toUtf8();
    }
    return UnscrambleText(QByteArray(reinterpret_cast<const char *>(ScrambledPassPhrase),
                                     sizeof ScrambledPassPhrase));
}

QString DatabaseParameterText()
{
    return QStringLiteral("user_name=SYSDBA\rpassword=") + DatabasePassword();
}
