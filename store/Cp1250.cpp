/*
 * Wraps the core CP1250 conversions so that each function first checks that this Qt build can
 * convert the code page and throws StoreError otherwise; toCp1250Strict also names the first
 * character that cannot be encoded.
 */
#include "store/Cp1250.h"

#include "core/Cp1250.h"
#include "store/Failure.h"

namespace {

// A Qt built without ICU would silently lose every Polish letter: refuse to
// go on instead.
void requireCodePage()
{
    if (!cp1250::available())
        throw StoreError(QStringLiteral("Brak obsługi strony kodowej 1250 (windows-1250) w bibliotece Qt."));
}

} // namespace

QString fromCp1250(const QByteArray &bytes)
{
    requireCodePage();
    return cp1250::decode(bytes);
}

QByteArray toCp1250(const QString &text, bool *ok)
{
    requireCodePage();
    return cp1250::encode(text, ok);
}

bool isCp1250Encodable(const QString &text)
{
    requireCodePage();
    // firstUnencodable gives 0 when every character fits, so zero means the whole text is
    // encodable.
    return cp1250::firstUnencodable(text) == 0;
}

QByteArray toCp1250Strict(const QString &text)
{
    requireCodePage();
    const char32_t bad = cp1250::firstUnencodable(text);
    if (bad == 0)
        return cp1250::encode(text);
    const QString shown = QString::fromUcs4(&bad, 1);
    // For bad 0x2603 this gives "U+2603"; the width of 4 pads shorter code points with leading
    // zeros.
    const QString code = QStringLiteral("U+%1").arg(uint(bad), 4, 16, QLatin1Char('0')).toUpper();
    throw StoreError(QStringLiteral("Znaku „%1” (%2) nie można zapisać w bazie: "
                                    "nie należy do polskiej strony kodowej (1250).")
                         .arg(shown, code));
}
