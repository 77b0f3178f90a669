#include "app/PolishLocale.h"

#include <QByteArray>

#include <clocale>
#include <cstring>

#include <langinfo.h>

namespace Unit1 {

namespace {

bool isPortableLocale(const char *name)
{
    return std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0
           || std::strncmp(name, "C.", 2) == 0;
}

} // namespace

bool WantsPolish(const char *environmentLocale, const char *timeLocale)
{
    return !environmentLocale || !timeLocale || isPortableLocale(timeLocale);
}

bool ChooseUiLanguage()
{
    const char *environment = std::setlocale(LC_ALL, "");
    const char *time = environment ? std::setlocale(LC_TIME, nullptr) : nullptr;
    const bool polish = WantsPolish(environment, time);
    if (polish) {
        // LC_ALL outranks every other variable, for Qt and for the C library
        // (which falls back to C when the Polish locale is not installed).
        qputenv("LC_ALL", QByteArrayLiteral("pl_PL.UTF-8"));
    }
    std::setlocale(LC_ALL, "C"); // the application object reads the environment again
    return polish;
}

bool UseUtf8CharacterSet()
{
    const char *codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return false;
    // The letters of any language pass through UTF-8; C.UTF-8 is part of
    // the C library itself, so it is there on every system.
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

} // namespace Unit1
