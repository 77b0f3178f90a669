#pragma once
// Where the database is and how to log in: the host's per-user setting, the
// enciphered connection file and the fixed login.

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

// The host's settings store: organisation, application, group and keys.
namespace ConnectionSettingsKeys {
inline constexpr char Organization[] = "Norvex";
inline constexpr char Application[] = "Tessaro";
inline constexpr char Group[] = "init";
inline constexpr char ServerName[] = "serverName";
inline constexpr char DatabasePassword[] = "databasePassword";
inline constexpr char CipherPassPhrase[] = "cipherPassPhrase";
// The store's limits (StoreLimits.h): whole numbers.
inline constexpr char BlobLimit[] = "blobLimitMB";        // megabytes, 64
inline constexpr char ConnectTimeout[] = "connectTimeout"; // seconds, 15
inline constexpr char LockTimeout[] = "lockTimeout";       // seconds, 10
inline constexpr char IdleCommit[] = "idleCommit";         // seconds, 60; 0 never
inline constexpr char StatementTimeout[] = "statementTimeout"; // seconds, 60
inline constexpr char ContentCache[] = "contentCacheMB";   // megabytes, 256; 0 none
} // namespace ConnectionSettingsKeys

struct StoreLimits;

// The host's per-user settings, opened in its group "init". The caller owns
// it. The settings file and its folder are made readable by their owner only
// (0600, 0700), since they may hold the database password.
std::unique_ptr<QSettings> OpenHostSettings();

// The same settings for reading only: nothing is created or changed (no
// file, no folder, no permissions), so a start that is refused leaves no
// trace. A missing file reads as no setting.
std::unique_ptr<const QSettings> ReadHostSettings();

// The store's limits from the host's settings; a missing or unusable value
// keeps its built-in default.
StoreLimits ReadStoreLimits();

// The connection string from the host's setting "serverName"; "" when it is
// missing, not a string, or anything fails (never reported). The settings
// file is created when missing, so it exists after the first start.
QString ReadConnectionString();

// True when, ignoring letter case, the first ".CIP" in s ends at its last
// character ("x.CIP.CIP" is therefore not a cipher file name).
bool IsCipherFileName(const QString &s);

// The whole file, bytes unchanged. Only a regular file of at most
// MaxConnectionFileSize bytes is read; anything else (a FIFO, a device, a
// folder, a huge file) and a file that cannot be opened or read throw
// StoreError naming the file, at once.
inline constexpr qint64 MaxConnectionFileSize = 64 * 1024;
QByteArray ReadFileText(const QString &fileName);

// A connection file's decrypted text: the host writes it in CP1250; a file
// written as UTF-8 (on this system) is read as such.
QString ConnectionFileText(const QByteArray &plain);

// Decrypts a connection cipher file's Base64 text: AES-192 keyed with
// SHA-1(pass phrase) followed by four zero bytes, CFB with 8-bit feedback,
// the IV being the encryption of a zero block. Throws StoreError on text that
// is not Base64 or when the cipher fails. Key material is wiped after use.
QByteArray DecryptText(const QByteArray &base64Text, const QByteArray &passPhrase);

// Adds 31 to every byte, modulo 256.
QByteArray UnscrambleText(const QByteArray &s);

// The login password: setting "databasePassword", by default the host's
// built-in one. Read only; never written back or logged.
QString DatabasePassword();

// The cipher file's pass phrase: setting "cipherPassPhrase", by default the
// program's own 32-character phrase (kept scrambled in the binary).
QByteArray CipherPassPhrase();

// "user_name=SYSDBA\rpassword=<DatabasePassword()>": the login lines handed
// to the connection.
QString DatabaseParameterText();
