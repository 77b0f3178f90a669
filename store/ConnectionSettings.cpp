#include "store/ConnectionSettings.h"

#include "store/Cp1250.h"
#include "store/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <limits>
#include <memory>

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

// The host looks for its settings file after our first start; make sure it
// is there, as an empty file when there is nothing in it yet.
void EnsureFileExists(const QString &fileName)
{
    if (fileName.isEmpty() || QFileInfo::exists(fileName))
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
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

std::unique_ptr<QSettings> OpenHostSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QLatin1String(ConnectionSettingsKeys::Organization),
                                                QLatin1String(ConnectionSettingsKeys::Application));
    settings->beginGroup(QLatin1String(ConnectionSettingsKeys::Group));
    return settings;
}

QString ReadConnectionString()
{
    const auto settings = OpenHostSettings();
    EnsureFileExists(settings->fileName());
    const QVariant value = settings->value(QLatin1String(ConnectionSettingsKeys::ServerName));
    // A setting that cannot be read counts as no setting: the caller then
    // reports the failed connection. The host's second source, a database
    // alias store, does not exist here.
    if (settings->status() != QSettings::NoError || !value.isValid()
        || value.typeId() != QMetaType::QString)
        return QString();
    return value.toString();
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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Nie mogę otworzyć pliku „%1”: %2")
                             .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StoreError(QStringLiteral("Nie mogę odczytać pliku „%1”: %2")
                             .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return bytes;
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
