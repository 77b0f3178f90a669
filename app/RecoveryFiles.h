#pragma once
// The files that keep a document with unsaved edits against a crash or a
// host's close: the document as RTF (the program's own writer; fields that
// hold a value are written as their markers, the values go in the
// description) and a small description in JSON beside it, both in the
// recovery folder. A new pair is written whole beside the old one and only
// then put in its place, so the earlier pair stays until the new one is
// complete.
//
// One pair per database, user and running program: a program takes the
// first free slot (a lock held while it runs), so two programs of one user
// on one database never write over each other, and the files of a slot
// whose lock is free were left by a program that is gone. A slot whose
// description names another database or user is left alone for that one. A
// document the user declined is moved to the "stare" folder inside and
// removed from there after 30 days; a description that cannot be read is
// moved to "uszkodzone" before anything is written over it.
//
// Nothing here follows a link, waits on a FIFO or writes into an entry that
// is not the user's own (core/PrivateFiles.h): such a folder or file is
// refused with the reason, and the program says it once.

#include "store/KeyedEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

struct RecoveryRecord {
    QString database;   // the database's identity (or its connection string when that cannot be read)
    QString connection; // the connection string, for whoever reads the file
    QString user;
    QString schemaKey;  // where the list came from; empty when not from a schema
    QString schemaTitle;
    QByteArray listFingerprint;
    KeyedEntries entries; // the schema list, in order
    bool editable = true;
    QMap<QString, QString> fields; // the values of the document's fields, by name
    QDateTime written;
    QByteArray rtf;

    // The description as written, without the time: equal ones need no new write.
    QByteArray description() const;
};

// A copy found in the claimed slot: its description, the size of its
// document (read later, see RecoveryFiles::ReadDocument) and, when the
// description could not be used, why (the text then comes back alone).
struct FoundRecovery {
    RecoveryRecord record;
    qint64 documentSize = 0;
    QString descriptionProblem;
    QString movedDescription; // where a damaged description went, when it was moved
};

class RecoveryFiles {
public:
    static constexpr int DaysKept = 30;
    // The most a description may hold: the list and the fields' values.
    static constexpr qint64 DescriptionLimitBytes = 16LL * 1024 * 1024;

    // base: the user's data folder, the first folder not checked.
    RecoveryFiles(const QString &base, const QString &folder);
    ~RecoveryFiles();
    RecoveryFiles(const RecoveryFiles &) = delete;
    RecoveryFiles &operator=(const RecoveryFiles &) = delete;

    // Takes the first free slot for the database and user. Returns the
    // empty text, or why no copy can be kept this run (the folder or the
    // slots refused, read only, full); a copy an earlier run left in a folder
    // that can still be read is found all the same (canRead()).
    QString claim(const QString &database, const QString &user);
    bool isClaimed() const { return m_lock >= 0; }
    // A slot passed over on the way to the claimed one because something
    // that is not a file of ours stands in it: where, and what.
    QString skipped() const { return m_skipped; }
    bool canRead() const { return !m_base.isEmpty(); }

    // The slot's files: the RTF and the description.
    QString documentFile() const;
    QString descriptionFile() const;

    // Writes both files; "" on success, else the reason.
    QString write(const RecoveryRecord &record) const;
    // What the slot holds: nothing when it holds no document. A description
    // that is missing, cannot be read or names no database still offers the
    // document (with the file's time and no list); a damaged one is moved
    // to "uszkodzone" first.
    std::optional<FoundRecovery> find() const;
    // Reads a document file of ours (may run on any thread).
    static QByteArray ReadDocument(const QString &path, QString *reason);
    bool exists() const;
    void remove() const;
    // Moves the slot's files into "stare", named with the time; returns the
    // document's new name, or nothing.
    QString moveToOld(const QDateTime &now) const;
    // Removes what "stare" has held for more than DaysKept days.
    void pruneOld(const QDateTime &now) const;

    QString oldFolder() const;
    QString damagedFolder() const;

private:
    QString claimSlot(const QString &database, const QString &user);
    void release();
    QString slotFile(const QString &slotBase, const char *suffix) const;

    QString m_baseFolder;
    QString m_folder;
    QString m_database;
    QString m_user;
    QString m_base; // the slot's file name without extension
    QString m_problem; // why no slot could be claimed
    QString m_skipped;
    int m_lock = -1;
};
