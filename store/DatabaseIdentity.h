#pragma once
// A name for the database the program works on that stays the same however
// it is reached ("host:/path", "host/3050:/path", a connection file) and
// differs for another database at the same path (a restored copy, a new
// demo): a digest of the database's creation time and its file name as the
// engine knows them. Local caches (the search index, the content cache) keep
// one folder per identity.

#include <QString>

namespace fb {
class Session;
}

// 40 hexadecimal digits. Reads on the given connection (the shared one when
// nullptr; a shared read that begins the transaction commits it, one that
// joins an open transaction leaves it open; read once per connection of the
// shared session). Throws StoreError and shows nothing.
QString DatabaseIdentity(fb::Session *session = nullptr);
