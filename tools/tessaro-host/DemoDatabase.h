#pragma once
// Creates the demo database: the seven tables, a few host users, the rights
// setting, the help file and the demo library, stored the way the program
// and the host store their rows.

#include "store/Tables.h"

#include <QString>

namespace demo {

// The tables are as narrow as the program's values allow, as in many of the
// host's databases; with NarrowestChar their text columns have a fixed
// length, as in older ones. Throws StoreError when the file cannot be
// created or filled. The file must not exist yet.
void CreateDemoDatabase(const QString &fileName, TableShape shape = TableShape::Narrowest);

} // namespace demo
