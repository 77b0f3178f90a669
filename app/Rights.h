#pragma once
// Who may change the shared library. One stored number, the rights level
// (the host's setting "uprDoSchemDok"), is compared at start with the user's
// status: a user whose status does not exceed the level may save, change,
// rename and delete snippets and schemas and cut the document into new
// snippets; for everyone else the menu items of those commands are disabled
// for the whole run. The administrator changes the level with Info >
// "Uprawnienia"; everyone else sees it there.

#include <QString>

#include <optional>

#include <QList>

class QAction;
namespace Unit1 {
struct MainMenu;
}

namespace Rights {

// The host user who may change the level; letter case counts.
inline constexpr char AdministratorId[] = "devov";

// The level when the setting is missing or not a number.
inline constexpr qint32 DefaultLevel = 1;

// The menu items governed by the level. A command behind one of them that
// can also be started another way (a key, a double click) asks its item:
// QAction::isEnabled() is the answer for the whole run.
QList<QAction *> GovernedItems(const Unit1::MainMenu &menu);

// The host's way of reading a number: leading blanks, an optional sign, then
// decimal digits, or hexadecimal ones after "$", "x", "X", "0x" or "0X"; the
// text ends right after the digits and the value fits in 32 signed bits.
// Anything else, the empty text too, is no number.
std::optional<qint32> ParseInteger(const QString &text);

// The stored level; DefaultLevel when there is no row or its value is no
// number. A database failure is shown and ends the command (SilentAbort).
qint32 ReadSchemaRightsLevel();

inline bool MayModify(qint32 level, qint32 userStatus) { return level >= userStatus; }

// Reads the level and disables the governed items the user may not use. An
// allowed item keeps the state its command's wiring gave it, so an item no
// command has been wired to stays disabled.
void ApplyRights(const QList<QAction *> &governed, qint32 userStatus);

// Info > "Uprawnienia": shows the level, or lets the administrator change it.
// The new level is written inside the shared transaction and so becomes
// visible to others with its next commit; it governs menus from the next
// start on.
void Uprawnienia1Click(const QString &userId);

} // namespace Rights
