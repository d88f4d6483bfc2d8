#pragma once
#include "RunningCall.h"
#include "ServerMessages.h"
#include "StatementError.h"

#include <atomic>
#include <string>
#include <vector>

// The layer's record of the call in hand on one connection: the progress shown, whether the user
// asked to cancel or drop it, and the engine's messages not yet shown. Written on the call
// thread, read (and the requests made) from the waiting one. A driver only adds to it what its
// engine said (Message, ReconnectAttempt) and reads whether a cancel was asked.
class TCallBook {
public:
    // Before a call, with the statements of its text as the layer counted them (0 for a call
    // without one).
    void Begin(int statements);
    TStatementProgress Progress() const {
        return {statement_, statements_, filePercent_, reconnectAttempt_};
    }
    // A script run from a file counts its statements once the call has started, and tells how
    // far into the file it has read.
    void CountStatements(int statements) { statements_ = statements; }
    void ShowFileRead(int percent) { filePercent_ = percent; }
    // Statement `number` of the whole text is about to start; raises instead once the call was
    // cancelled, so a script stops between statements too.
    void Admit(int number);

    void MarkCancelRequested() { cancelRequested_ = true; }
    bool CancelRequested() const { return cancelRequested_; }
    // The user dropped the connection: it is then not made again by itself.
    void MarkDropRequested() { cancelRequested_ = dropRequested_ = true; }
    bool DropRequested() const { return dropRequested_; }

    // What the engine said beside a call that went on; `ofStatement`: it came from the statement
    // counted as running, as far as the driver knows.
    void Message(std::string text, bool ofStatement) {
        messages_.Add(ofStatement ? statement_.load() : 0, std::move(text));
    }
    // A reconnect starts its attempt `number` (from 1).
    void ReconnectAttempt(int number) { reconnectAttempt_ = number; }
    // The messages since the last taking; the window's thread.
    std::vector<TServerMessage> TakeMessages() { return messages_.Take(); }

    // For an engine that does not tell its transaction's state: the state the texts run on this
    // connection left it in, as the layer read their words (TransactionWords.h), across calls.
    TTransactionState SeenTransaction() const { return seenTransaction_; }
    void SeeTransaction(TTransactionState state) { seenTransaction_ = state; }

private:
    std::atomic<int> statement_{0};
    std::atomic<int> statements_{0};
    std::atomic<int> filePercent_{-1};
    std::atomic<int> reconnectAttempt_{0};
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> dropRequested_{false};
    TServerMessages messages_;
    TTransactionState seenTransaction_ = TTransactionState::Idle;
};
