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
} // namespace ConnectionSettingsKeys

// The host's per-user settings, opened in its group "init". The caller owns it.
std::unique_ptr<QSettings> OpenHostSettings();

// The connection string from the host's setting "serverName"; "" when it is
// missing, not a string, or anything fails (never reported). The settings
// file is created when missing, so it exists after the first start.
QString ReadConnectionString();

// True when, ignoring letter case, the first ".CIP" in s ends at its last
// character ("x.CIP.CIP" is therefore not a cipher file name).
bool IsCipherFileName(const QString &s);

// The whole file, bytes unchanged. Throws StoreError naming the file when it
// cannot be opened or read.
QByteArray ReadFileText(const QString &fileName);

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
