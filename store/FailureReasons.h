#pragma once
// Plain Polish words for the database client's failures, read from its error
// codes, so that a user or an administrator knows what to do.

#include "store/Failure.h"

#include <QString>

// True when a row the statement needs is held by another client's
// transaction (the lock wait ran out, or the two would wait for each other).
bool IsLockConflict(const StoreError &error);

// True for the codes that mean the attachment is gone (network failure,
// server shut down, attachment killed).
bool IsConnectionLost(const StoreError &error);

// The client's text, with a Polish sentence before it when the failure is one
// a user meets in the middle of work and can act on (a row held by somebody
// else, a lost connection).
QString ExplainedText(const StoreError &error);

// Why a connection could not be made: no such file, no access, not a
// database, in use by another program, server unknown, unreachable or not
// answering, wrong user name or password. "" when the codes tell none of
// these. Never holds the password (the client never reports it).
QString ConnectionFailureReason(const StoreError &error);
