#include "store/UnitOfWork.h"

#include "store/FbSession.h"
#include "store/Failure.h"
#include "store/LibraryChanges.h"

using fb::Session;

namespace {

int g_depth = 0;      // units open on the shared transaction
bool g_failed = false; // an inner unit was left without a commit

} // namespace

UnitOfWork::UnitOfWork() : m_outermost(g_depth == 0)
{
    if (m_outermost) {
        Session &session = Session::instance();
        // A connection that died since the last statement is made again
        // here rather than failing the first statement of the unit.
        if (!session.checkConnected()) {
            try {
                session.connect();
            } catch (const StoreError &e) {
                throw e.withText(QStringLiteral("Brak połączenia z bazą. ") + u'\r' + e.text());
            }
        }
        session.startTransaction();
        g_failed = false;
    }
    ++g_depth;
}

UnitOfWork::~UnitOfWork()
{
    --g_depth;
    if (m_done)
        return;
    if (m_outermost) {
        Session::instance().rollback();
        LibraryChanges::rolledBack();
        g_failed = false;
    } else {
        g_failed = true;
    }
}

void UnitOfWork::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_outermost)
        return;
    Session &session = Session::instance();
    if (g_failed) {
        // Part of the work failed and was reported where it failed; the
        // rest must not be stored alone.
        g_failed = false;
        session.rollback();
        LibraryChanges::rolledBack();
        throw SilentAbort();
    }
    try {
        session.commit();
    } catch (...) {
        session.rollback();
        LibraryChanges::rolledBack();
        throw;
    }
    LibraryChanges::committed();
}

bool UnitOfWork::isOpen() { return g_depth > 0; }

void UnitOfWork::markFailed()
{
    if (g_depth > 0)
        g_failed = true;
}
