#include "store/Cp1250.h"

#include "store/Failure.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Qt reaches this code page through ICU only by name; a Qt built without ICU
// would silently lose every Polish letter, so refuse to go on instead.
constexpr char CodePageName[] = "windows-1250";

void RequireValid(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw StoreError(QStringLiteral("Brak obsługi strony kodowej 1250 (windows-1250) w bibliotece Qt."));
}

// The decoder is kept per thread and reused: opening an ICU converter costs
// more than decoding a short text, and decoding never fails (every byte has
// a character), so no error state can carry over.
QStringDecoder &Decoder()
{
    thread_local QStringDecoder decoder(CodePageName, QStringConverter::Flag::Stateless);
    RequireValid(decoder);
    return decoder;
}

// A fresh encoder per call: resetState() does not clear hasError(), and the
// error flag is how a character without a byte is detected.
QByteArray Encode(QStringView text, bool *ok)
{
    QStringEncoder encoder(CodePageName, QStringConverter::Flag::Stateless);
    RequireValid(encoder);
    QByteArray bytes = encoder.encode(text);
    if (ok)
        *ok = !encoder.hasError();
    return bytes;
}

// The first character (a whole code point) that has no CP1250 byte.
char32_t FirstUnencodable(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()
                                 && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        bool ok = true;
        Encode(QStringView(text).mid(i, width), &ok);
        if (!ok)
            return width == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                              : char32_t(text.at(i).unicode());
        i += width;
    }
    return 0;
}

} // namespace

QString fromCp1250(const QByteArray &bytes)
{
    QStringDecoder &decoder = Decoder();
    decoder.resetState();
    QString text = decoder.decode(bytes);
    decoder.resetState();
    return text;
}

QByteArray toCp1250(const QString &text, bool *ok)
{
    return Encode(text, ok);
}

bool isCp1250Encodable(const QString &text)
{
    bool ok = true;
    Encode(text, &ok);
    return ok;
}

QByteArray toCp1250Strict(const QString &text)
{
    bool ok = true;
    QByteArray bytes = Encode(text, &ok);
    if (ok)
        return bytes;
    const char32_t bad = FirstUnencodable(text);
    const QString shown = QString::fromUcs4(&bad, 1);
    const QString code = QStringLiteral("U+%1").arg(uint(bad), 4, 16, QLatin1Char('0')).toUpper();
    throw StoreError(QStringLiteral("Znaku „%1” (%2) nie można zapisać w bazie: "
                                    "nie należy do polskiej strony kodowej (1250).")
                         .arg(shown, code));
}
