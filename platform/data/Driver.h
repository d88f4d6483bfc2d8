#pragma once
#include "ResultStore.h"
#include "RunningCall.h"
#include "ScriptPart.h"
#include "ServerMessages.h"
#include "SqlDialect.h"
#include "StatementError.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TCancelSignal;

// The contract between the data-access layer and an engine driver. A driver turns every engine
// failure into EDatabaseError with the engine's own text. All calls come from one thread at a
// time (the database's call thread), except TDriverConnection::Cancel and what it calls it from.

struct TFieldDef {
    std::string Name;
};

// One open result set, read forward only. It never outlives the connection that opened it:
// the database closes its datasets before it drops the connection.
class TCursor {
public:
    virtual ~TCursor() = default;
    virtual const std::vector<TFieldDef>& Fields() const = 0;
    // Appends up to maxRows rows to the store; returns how many it appended (0 at the end).
    virtual int Fetch(int maxRows, TResultStore& store) = 0;
};

// Where a connection leads, as the engine reports it: for a server "host:port/database" (or
// what its driver names), empty for a file; and whether the session can only read.
struct TConnectionPlace {
    std::string Server;
    bool ReadOnly = false;
};

// One statement as the layer hands it to a driver: the user's text of it, its semicolon
// included, and the line of the user's text on which that text starts, for the engine's
// "LINE n". A failure's position is one in this text.
struct TStatementText {
    std::string_view Text;
    int Line;
    bool Closed; // the text ends in the semicolon that ends the statement
};

// A live connection to one database. The layer cuts the user's text into statements and runs
// them (ScriptRunner.h); a driver offers what only its engine knows.
class TDriverConnection {
public:
    virtual ~TDriverConnection() = default;
    // Runs one statement; returns the rows it changed, or -1 when the engine cannot tell.
    virtual long long RunStatement(const TStatementText& statement) = 0;
    // Opens one statement's result set. A statement that returns no rows is carried out, then
    // the call fails with ENoResultSet.
    virtual std::unique_ptr<TCursor> OpenStatement(const TStatementText& statement) = 0;
    // Whether the engine takes a part of several statements as one batch, which RunBatch runs.
    virtual bool TakesBatches() const { return false; }
    // Runs the statements of a part as the engine runs a batch, in order up to the first error,
    // numbering them as they start (AdmitStatement); the rows they changed together, or -1. A
    // failure is placed in the user's text (Failure, LostFailure). The data of a part whose
    // last statement is COPY … FROM STDIN come as `copy`; a driver whose dialect reads no psql
    // scripts never gets one, and the layer refuses such a part where the driver takes no
    // batches.
    virtual long long RunBatch(const std::string& text,
                               const std::vector<TSqlStatement>& statements, const TCopyData* copy);
    // False once the engine has lost the connection.
    virtual bool Connected() const = 0;
    virtual TTransactionState Transaction() const = 0;
    // Whether Commit and Rollback can end the session's transaction.
    virtual bool EndsTransactions() const { return false; }
    // End the session's open transaction, keeping its work or undoing it; nothing where none is
    // open. A commit of one the engine has aborted undoes it and raises, saying so. Raise where
    // !EndsTransactions.
    virtual void Commit();
    virtual void Rollback();
    // Before any statement of a text runs: raises for one the driver would run wrongly, naming
    // it; `opens` for the one whose result set is opened.
    virtual void Refuse(const TStatementText& statement, bool opens) const;
    // How the engine quotes; the parameter check and statement splitting follow it.
    virtual const TSqlDialect& Dialect() const = 0;
    // Where the connection leads; on the call thread, as it may ask the engine.
    virtual TConnectionPlace Place() = 0;
    // Once the engine has lost the connection: connects again at once, as the connection was
    // made, with the login the engine's client library kept, trying again within the alias's
    // connect timeout (numbered in Progress); on the call thread, giving up once the cancel is
    // raised. False where the driver cannot (its login is gone), so the next command connects
    // anew; raises the engine's message where no attempt got through.
    virtual bool Reconnect(const TCancelSignal& cancel);
    // Asks the engine to stop what this connection runs now; the running call then fails with
    // the engine's error and the connection stays usable. The one call made from another thread
    // while a call runs; does nothing when none runs.
    virtual void Cancel() = 0;
    // Whether Drop can end this connection under a call that a cancel did not stop.
    virtual bool CanDrop() const { return false; }
    // From another thread while a call runs, where CanDrop: ends the connection under the call,
    // which then fails at once with the connection lost. Waits for nothing.
    virtual void Drop() {}

    // The layer's side of a call: reset before it, with the statements of its text as the
    // layer counted them (0 for a call without one); read and cancelled from the waiting thread.
    void BeginCall(int statements);
    // The part of the call's text that runs next, as a text of its own; of the statements
    // before it, the first `committed` are known committed.
    void BeginPart(const TScriptPart& part, int committed);
    TStatementProgress Progress() const {
        return {statement_, statements_, filePercent_, reconnectAttempt_};
    }
    // A script run from a file counts its statements once the call has started, and tells how
    // far into the file it has read.
    void CountStatements(int statements) { statements_ = statements; }
    void ShowFileRead(int percent) { filePercent_ = percent; }
    // Cancels the running statement and refuses to start another in this call.
    void RequestCancel();
    bool CancelRequested() const { return cancelRequested_; }
    // Drops the connection under the call (Drop), which the user asked for: the connection is
    // then not made again by itself.
    void RequestDrop();
    bool DropRequested() const { return dropRequested_; }
    // Of the statements of the text up to the part in hand, with those a batch of it passed a
    // COMMIT after, how many are known committed.
    int Committed() const { return committedBefore_; }
    // The notices and warnings the engine sent since the last taking; the window's thread.
    std::vector<TServerMessage> TakeMessages() { return messages_.Take(); }
    // As statement `number` of the part in hand (from 1) is about to start: records the number
    // for the progress shown, and raises instead once the call was cancelled, so a script
    // stops between statements too.
    void AdmitStatement(int number);

protected:
    // The failure of statement `number` of the part in hand, which starts on `line` of it, as
    // StatementFailure and LostConnectionFailure make it: placed in the user's whole text, the
    // parts before this one counted.
    EDatabaseError Failure(const EDatabaseError& error, int number, int line, TEarlierWork rest,
                           int committed = 0) const;
    EDatabaseError LostFailure(const EDatabaseError& error, int number, int line, TEarlierWork rest,
                               int committed) const;
    // A batch passed a COMMIT after the first `count` statements of the part in hand.
    void ReportCommitted(int count);
    // The line of the user's text on which the part in hand starts, for the engine's "LINE n".
    int PartLine() const { return part_.Line; }
    // A driver hands on what the engine said beside a call that went on, with the statement it
    // came from where it knows that (0 where it does not); on the call thread.
    void ReportMessage(int statement, std::string text) {
        messages_.Add(statement, std::move(text));
    }
    // The statements of the part in hand.
    int PartStatements() const { return part_.Statements; }
    // A reconnect starts its attempt `number` (from 1).
    void ReportReconnectAttempt(int number) { reconnectAttempt_ = number; }

private:
    int KnownCommitted(int committed) const;

    // Where the part in hand stands in the whole text; its statements are not kept here.
    struct TPartPlace {
        std::size_t Begin = 0;
        int Line = 1;
        int StatementsBefore = 0;
        int Statements = 0;
    };
    TPartPlace part_;
    int committedBefore_ = 0;
    std::atomic<int> statement_{0};
    std::atomic<int> statements_{0};
    std::atomic<int> filePercent_{-1};
    std::atomic<int> reconnectAttempt_{0};
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> dropRequested_{false};
    TServerMessages messages_;
};

// An alias of the engine: its name, driver and the driver's keys from the alias file.
struct TAliasDef {
    std::string Name;
    std::string Driver;
    std::map<std::string, std::string> Keys; // key names upper-cased
    std::string Key(const std::string& name) const;
    // The key as a whole number above 0, in the unit named; `fallback` where the alias has none.
    // Raises, naming the alias and the key, for any other value.
    std::size_t Number(const std::string& name, const std::string& unit,
                       std::size_t fallback) const;
    // The key as YES (true) or NO, ignoring case; false where the alias has none. Raises, naming
    // the alias and the key, for any other value.
    bool Flag(const std::string& name) const;
    // The seconds a connect may take before it is given up: CONNECT TIMEOUT, 15 by default.
    int ConnectTimeout() const;
};

// One engine driver, chosen by an alias's DRIVER key.
class TEngineDriver {
public:
    virtual ~TEngineDriver() = default;
    // Whether opening the alias asks for a login (user name and password).
    virtual bool TakesUserName(const TAliasDef& alias) const = 0;
    // How the alias's engine quotes, known before connecting (an editor colours by it).
    virtual const TSqlDialect& Dialect(const TAliasDef& alias) const = 0;
    // Runs on the call thread; a driver whose engine can abandon a connect attempt does so
    // once cancel is raised, failing with the engine's text.
    virtual std::unique_ptr<TDriverConnection> Connect(const TAliasDef& alias,
                                                       const std::string& userName,
                                                       const std::string& password,
                                                       const TCancelSignal& cancel) const = 0;
    // For a driver that may not bound its connects itself: how long the layer waits for one
    // before giving it up (TCallThread::Connect). None where the driver bounds them.
    virtual std::optional<std::chrono::seconds> ConnectLimit(const TAliasDef&) const {
        return std::nullopt;
    }
};

// The driver for a DRIVER key ("SQLITE", "POSTGRES", "ODBC"), ignoring case; raises for an
// unknown one.
const TEngineDriver& FindDriver(const std::string& name);
