/*
 * Each dialog call appends a Shown record to m_shown, and questions and prompts take the front of
 * m_script through takeAnswer. A server wait uses up one pressStop count or else waits patiently.
 * A progress box is a ScriptedProgress that writes into this responder's progress texts and reads
 * its stop point as a friend.
 */
#include "ui/ScriptedResponder.h"

#include "ui/ServerWaitBox.h"

#include <QStringList>

void ScriptedResponder::answer(int modalResult, std::function<void()> whileShown)
{
    // A non-prompt answer is taken only by a message with two or more buttons.
    m_script.append(Answer{modalResult, std::nullopt, false, std::move(whileShown)});
}

void ScriptedResponder::answerText(const QString &text) { m_script.append(Answer{MrOk, text, true, {}}); }

// With no text, queryText leaves the value untouched and returns false.
void ScriptedResponder::cancelText() { m_script.append(Answer{MrCancel, std::nullopt, true, {}}); }

QStringList ScriptedResponder::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

void ScriptedResponder::clear()
{
    m_script.clear();
    m_shown.clear();
    m_unscripted = 0;
    m_stops = 0;
    m_progress.clear();
    // -1 means no progress step reports a stop.
    m_stopAt = -1;
}

// The next answer when it is of the asked sort; a missing or mismatched one
// counts as unscripted and leaves the script as it is.
std::optional<ScriptedResponder::Answer> ScriptedResponder::takeAnswer(bool prompt)
{
    // A mismatch does not pop the answer, so a prompt answer queued ahead of a question stays for
    // the next prompt.
    if (m_script.isEmpty() || m_script.first().isPrompt != prompt) {
        ++m_unscripted;
        return std::nullopt;
    }
    return m_script.takeFirst();
}

int ScriptedResponder::messageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int, int)
{
    int result = MrNone;
    int buttonCount = 0;
    int only = MrNone;
    // With exactly one bit set, only ends as that button's result; with no bits set, the result
    // stays MrNone.
    for (int bit = 0; bit < MessageButtonCount; ++bit) {
        if (buttons & (1 << bit)) {
            ++buttonCount;
            only = ButtonModalResult(bit);
        }
    }
    if (buttonCount <= 1) {
        result = only;
    } else if (const auto a = takeAnswer(false)) {
        // whileShown runs before this message is recorded, so anything it shows comes earlier in
        // m_shown.
        if (a->whileShown)
            a->whileShown();
        result = a->result;
    } else {
        // Unanswered: the way a user leaves without deciding.
        result = (buttons & MbCancel) ? MrCancel : (buttons & MbNo) ? MrNo : MrCancel;
    }
    m_shown.append(Shown{What::Message, kind, MessageTitle(kind), text, buttons, result, {}});
    return result;
}

void ScriptedResponder::showNotice(const QString &text, double)
{
    m_shown.append(Shown{What::Notice, MessageKind::Custom, {}, text, 0, MrNone, {}});
}

bool ScriptedResponder::queryText(const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    // The result starts as MrCancel, and the value is recorded as offered before it is
    // overwritten.
    Shown s{What::Prompt, MessageKind::Custom, caption, prompt, MbOK | MbCancel, MrCancel, value};
    const auto a = takeAnswer(true);
    // A cancelText answer is used up here but leaves the result at MrCancel.
    if (a && a->text) {
        // Typed or pasted into the box, which keeps what the real one does.
        value = PromptBoxText(*a->text, maxLength);
        s.result = MrOk;
    }
    m_shown.append(s);
    return s.result == MrOk;
}

void ScriptedResponder::plainMessage(const QString &text)
{
    m_shown.append(Shown{What::Plain, MessageKind::Custom, ApplicationTitle(), text, MbOK, MrOk, {}});
}

void ScriptedResponder::exceptionMessage(const QString &text)
{
    m_shown.append(Shown{What::Exception, MessageKind::Error, ApplicationTitle(), text, MbOK, MrOk, {}});
}

WaitEnd ScriptedResponder::serverWait(ServerWait &wait)
{
    m_shown.append(Shown{What::ServerWait, MessageKind::Custom, ApplicationTitle(), QString::fromUtf8(ServerWaitText),
                         MbAbort, MrNone, {}});
    // Each pressStop covers one wait, and the record just added is changed to MrAbort.
    if (m_stops > 0) {
        --m_stops;
        m_shown.last().result = MrAbort;
        return WaitEnd::Interrupted;
    }
    return WaitPatiently(wait);
}
class ScriptedProgress : public ProgressBox {
public:
    explicit ScriptedProgress(ScriptedResponder &responder) : m_responder(responder) {}
    bool step(int done, const QString &text) override
    {
        m_responder.m_progress << text;
        if (m_responder.onProgress)
            m_responder.onProgress(done);
        // Example: with stopAt 3, steps with done 0, 1 and 2 continue, and done 3 returns false.
        return m_responder.m_stopAt < 0 || done < m_responder.m_stopAt;
    }

private:
    ScriptedResponder &m_responder;
};

// The total is not used.
std::unique_ptr<ProgressBox> ScriptedResponder::progressBox(int) { return std::make_unique<ScriptedProgress>(*this); }
