#pragma once
// Small value functions shared by the whole program: record keys, text
// helpers, stamp texts, display texts of field values, and the fixed number
// and date conventions. Plain functions without state; nothing here reads the
// system locale, so a user's regional settings never change stored or shown
// numbers and dates.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Between the display text and the key in every list entry. It has no CP1250
// byte, so it can never be part of a stored title.
inline constexpr QChar KeySeparator{0x00FF};
// The character that opens a numbered snippet's first line ("§").
inline constexpr QChar SectionSign{0x00A7};

// The process-wide format conventions, used wherever numbers and dates become
// text (or text becomes them) without an explicit format.
namespace Formats {
inline constexpr QChar DecimalSeparator{'.'};
inline constexpr QChar ThousandsSeparator{' '};
inline constexpr QChar DateSeparator{'-'};
inline constexpr QChar TimeSeparator{':'};
inline constexpr char ShortDateFormat[] = "yyyy-MM-dd";      // QDate::toString form
inline constexpr char LongDateFormat[] = "dd MMMM yyyy";     // month name from the caller's table
inline constexpr char ShortTimeFormat[] = "HH:mm:ss";
inline constexpr char StampFormat[] = "yyyy-MM-dd HH:mm:ss";
} // namespace Formats

// A fresh record key: a random (version 4) UUID as 32 upper-case hex digits,
// without braces and hyphens, digits in their standard order.
QString NewGid();

// text without any occurrence of the characters in chars.
QString RemoveChars(const QString &text, const QString &chars);

// The n-th token (from 1) of text split at sep; empty for n < 1, beyond the
// last token, or an empty text. Two separators in a row make an empty token.
QString GetToken(int n, const QString &text, QChar sep);

// Every occurrence of find replaced by repl. With an empty repl, removal is
// repeated until no occurrence is left (so "aabb" minus "ab" is ""); otherwise
// the inserted text is never searched again ("aaa", a -> aa gives six a's).
QString ReplaceText(const QString &text, const QString &find, const QString &repl);

// ReplaceText applied for each character of chars in turn.
QString ReplaceChars(const QString &text, const QString &chars, const QString &repl);

int CountChar(QChar c, const QString &text);

// Names (titles of snippets and schemas, group names) are one line.
// OneLineText turns every line break (CR LF counts as one; CR, LF, vertical
// tab, form feed, NEL and the Unicode line and paragraph separators) and
// every tab into a blank. CleanedName is the name as stored: one line,
// trimmed, at most maxLength characters, trimmed again.
QString OneLineText(const QString &text);
QString CleanedName(const QString &text, int maxLength);

// "yyyy-MM-dd HH:mm:ss" cut after the unit last and padded with the zeros of
// "0000-00-00 00:00:00" up to the unit fill. Units: y M d h m s. An invalid or
// null value (the zero date) gives "". An unknown unit letter counts as "s".
QString StampText(QChar last, QChar fill, const QDateTime &value);

// How a database column's value is shown in lists.
enum class FieldTypeClass { Text, BinaryBlob, Integer, Boolean, Number, Date, Other };

// The general decimal form of a number: at most 15 significant digits, "."
// as separator; fixed form for 0 and for 1e-5 <= |v| < 1e15, otherwise
// scientific as in 1.5E20 or 1E-6.
QString NumberText(double value);

// Display text of a value; a null QVariant is the database null. Any failed
// conversion gives "".
QString ValueText(FieldTypeClass type, const QVariant &value);

// Display text of a database null of that class: "" for text, "0" for numbers.
QString NullText(FieldTypeClass type);
