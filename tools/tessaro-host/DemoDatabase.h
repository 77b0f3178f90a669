#pragma once
// Creates the demo database: the seven tables, a few host users, the rights
// setting, the help file and the demo library, stored the way the program
// and the host store their rows.

#include <QString>

namespace demo {

// Throws StoreError when the file cannot be created or filled. The file must
// not exist yet.
void CreateDemoDatabase(const QString &fileName);

} // namespace demo
