#pragma once
// The host's own tables the program reads and, for the rights level, writes:
// the users' status rows (uzytkownicy), the settings (ini) and the stored
// files (podprogramy). The error and commit rules are those of
// store/SnippetRows.h.

#include <QString>

#include <optional>

// The user's current status (the last row by dataInit; NULL counts as 0);
// nothing when the user has no row (an id longer than UserIdLength has none).
std::optional<qint32> ReadUserStatus(const QString &userId);

// The stored text of the rights level ("uprDoSchemDok"), without the blanks
// a fixed-length column pads it with; nothing when there is no row.
std::optional<QString> ReadSchemaRightsText();

// Replaces the stored rights level by the number: the old row goes and the
// new one comes in one unit of work, both or neither. Throws StoreError.
void WriteSchemaRightsLevel(qint32 level);

// Writes the stored file of that name (matched in upper case) to fileName,
// inflated and complete, and returns true; false when there is no such row.
// A file that cannot be written or a stored file that cannot be unpacked
// throws StoreError (nothing is left under fileName then).
bool FetchStoredFile(const QString &name, const QString &fileName);
