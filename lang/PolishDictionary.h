#pragma once
// The Polish dictionary of the system's hunspell (hunspell-pl): whether a
// word is spelt right, suggestions for one that is not, and the dictionary
// forms (stems) of a word, so that "umowy", "umową" and "umowa" can be found
// by one another.
//
// One dictionary serves the whole process: the spelling check of the editor
// and the search index share it. Loading takes about half a second and 33 MB,
// so it is loaded on first need, on a thread of its own; every call waits
// for the load (or returns at once with ready() when it must not wait).
// Calls may come from any thread: they take turns on one lock.
//
// The dictionary speaks ISO-8859-2: words are converted before they go in
// and after they come out; a word with a character ISO-8859-2 lacks is not
// in the dictionary.

#include <QString>
#include <QStringList>

#include <memory>

class PolishDictionary {
public:
    // The process's dictionary; nothing is loaded yet.
    static PolishDictionary &instance();

    // Where the .aff and .dic files are looked for: FOLIANTO_HUNSPELL_DIR
    // when set, else the system's hunspell folder.
    static QString folder();

    ~PolishDictionary();

    // Starts loading when nobody has yet; returns at once.
    void startLoading();
    // True once loaded (whether or not the files were found).
    bool ready() const;
    // Waits for the load (starting it when needed); false when the
    // dictionary files are missing or unreadable.
    bool available();

    // A word the dictionary or the words added this run know, in any of the
    // letter cases the dictionary allows ("Warszawa", "WARSZAWA"). False when
    // the dictionary is not available.
    bool knows(const QString &word);
    // Up to limit suggestions for a word, best first.
    QStringList suggestions(const QString &word, int limit = 6);
    // The dictionary forms of a word in lower case ("najmu" -> "najem");
    // several when the word is ambiguous ("umowy" -> "umowa", "umowy"); empty
    // when the dictionary does not know the word.
    QStringList stems(const QString &word);
    // Makes the word known for the rest of the run (a personal word list is
    // added word by word at start).
    void addWord(const QString &word);

private:
    PolishDictionary();
    struct Impl;
    std::unique_ptr<Impl> d;
};
