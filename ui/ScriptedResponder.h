#pragma once
// A dialog responder for tests: answers questions and prompts in order from a
// script and records every text that would have been shown.
//
//   ScriptedResponder dialogs;
//   ScopedDialogResponder use(&dialogs);
//   dialogs.answerYes();             // the next question
//   dialogs.answerText("Umowa");     // the next text prompt
//   dialogs.answerYes([&] { ... });  // runs while the question is open, then Yes
//   ... run the command ...
//   QCOMPARE(dialogs.shown().last().text, "Zapisano");
//
// A message with a single button needs no answer: it is answered with that
// button. A question or prompt without a scripted answer is answered with its
// cancel button (No, Cancel) and counted in unscripted(). A prompt's box
// keeps what the real one does of the answer (PromptBoxText).
//
// The box that waits for the server is recorded (What::ServerWait) and left
// to wait until the call ends or times out, as by a user who never presses
// "Przerwij"; pressStop() makes it press "Przerwij" the next time instead.
//
// Progress boxes are not counted among the shown texts: their texts are in
// progressTexts(), onProgress runs at every step, and stopProgressAt(n)
// presses "Przerwij" once n steps are done.

#include "ui/DialogResponder.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class ScriptedResponder : public DialogResponder {
public:
    enum class What { Message, Notice, Prompt, Plain, Exception, ServerWait };
    struct Shown {
        What what;
        MessageKind kind;  // for What::Message; Custom otherwise
        QString title;     // the window title (a prompt's caption; empty for a notice)
        QString text;      // the message, notice or prompt text
        MessageButtons buttons = 0;
        int result = 0;    // the modal result given (1/2 for a prompt; MrAbort: "Przerwij" pressed)
        QString value;     // for a prompt: the text as offered (the default)
    };

    // whileShown, when given, runs while the question is on screen, before
    // it is answered: what a colleague does meanwhile.
    void answer(int modalResult, std::function<void()> whileShown = {});
    void answerYes(std::function<void()> whileShown = {}) { answer(MrYes, std::move(whileShown)); }
    void answerNo(std::function<void()> whileShown = {}) { answer(MrNo, std::move(whileShown)); }
    void answerText(const QString &text);
    void cancelText();
    // The next box that waits for the server is ended with "Przerwij".
    void pressStop() { ++m_stops; }

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;              // the texts of everything shown, in order
    int pendingAnswers() const { return int(m_script.size()); }
    int unscripted() const { return m_unscripted; }
    void clear();

    const QStringList &progressTexts() const { return m_progress; }
    void stopProgressAt(int done) { m_stopAt = done; }
    std::function<void(int done)> onProgress;

    int messageDialog(const QString &text, MessageKind kind, MessageButtons buttons, int x, int y) override;
    void showNotice(const QString &text, double seconds) override;
    bool queryText(const QString &caption, const QString &prompt, QString &value, int maxLength) override;
    void plainMessage(const QString &text) override;
    void exceptionMessage(const QString &text) override;
    WaitEnd serverWait(ServerWait &wait) override;
    std::unique_ptr<ProgressBox> progressBox(int total) override;

private:
    struct Answer {
        int result = 0;
        std::optional<QString> text; // set for a prompt's answer; nullopt with result 2: cancel
        bool isPrompt = false;
        std::function<void()> whileShown;
    };
    friend class ScriptedProgress;
    std::optional<Answer> takeAnswer(bool prompt);

    QList<Answer> m_script;
    QList<Shown> m_shown;
    int m_unscripted = 0;
    int m_stops = 0;
    QStringList m_progress;
    int m_stopAt = -1;
};
