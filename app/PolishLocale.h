#pragma once
// The language and character set the program runs in, whatever the
// environment gives it.
//
// A process started with the locale C or POSIX, or with one that is not
// installed (a desk set up for another country, a service started without
// LANG), would show English month names ("13 December 2026"), English dates
// in the file dialogs and unspaced numbers. The program's users work in
// Polish, so it then speaks Polish; a real, installed locale of another
// language keeps the rule that dates follow the system's language.
//
// The database client turns a database path into the process's character
// set before it reaches a server; under C that set is ASCII and a path with
// Polish letters fails ("Cannot transliterate"), so the process's character
// set is made UTF-8 when it is not.

namespace Unit1 {

// True when the program should speak Polish: the locale the C library took
// from the environment (the result of setlocale(LC_ALL, "")) is missing
// because a named locale is not installed (nullptr), or its time category
// is C or POSIX (timeLocale, "C.UTF-8" included).
bool WantsPolish(const char *environmentLocale, const char *timeLocale);

// Before the application object is made: when WantsPolish, the environment
// names pl_PL.UTF-8 for every category, so Qt's system locale (which the
// file dialogs and the date menu use) is Polish. Returns whether it did.
bool ChooseUiLanguage();

// After the application object (which sets the C library's locale from the
// environment): the character set becomes UTF-8 when it is not. Returns
// whether it had to change it.
bool UseUtf8CharacterSet();

} // namespace Unit1
