#pragma once
#include "CallBook.h"
#include "ResultStore.h"
#include "RunningCall.h"
#include "ScriptPart.h"
#include "ServerMessages.h"
#include "SqlDialect.h"
#include "StatementError.h"

#include <chrono>
#include <functional>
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

// A part of the user's text that a driver runs as one batch: its own text, its statements as the
// layer cut them (offsets and lines in that text), the line of the user's text on which it
// starts, and the data of a COPY … FROM STDIN that ends it, where one does (their Offset is one
// in the part's text too).
struct TBatch {
    const std::string& Text;
    const std::vector<TSqlStatement>& Statements;
    int Line;
    const TCopyData* Copy;
};

// What a driver tells the layer while a batch runs: facts only. The layer alone makes of them
// the progress shown, the failed statement's place in the whole text and what was kept.
class TBatchFacts {
public:
    // Statement `number` of the batch (from 1) starts; raises once the call was cancelled, and
    // the driver then sends nothing more.
    virtual void Starts(int number) = 0;
    // Statement `number` ended, leaving the transaction as `after` says: Idle after a COMMIT or
    // ROLLBACK, Open where it runs inside one (the engine's implicit one of a batch included),
    // Unknown where the engine does not tell; `committed`: it ended one that the engine
    // committed (a COMMIT, one AND CHAIN too), not one rolled back.
    virtual void Ended(int number, TTransactionState after, bool committed) = 0;
    // Whether the user asked to stop the call.
    virtual bool Cancelled() const = 0;

protected:
    ~TBatchFacts() = default;
};

// A live connection to one database: what its engine does. The layer cuts the user's text into
// statements and runs them (ScriptRunner.h), keeping the call's record (CallBook.h).
// A driver reports failures as it meets them: EDatabaseError with the engine's text, its code
// and a position in the text it was given; a statement's failure whose position lies in a
// batch names the statement. The layer asks Connected() and Transaction() after a failure to
// learn whether the connection was lost and what the engine kept.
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
    // Whether a text's bytes reach the engine as they stand, UTF-8 or not; where not, a file
    // that is not UTF-8 is refused before any of it runs.
    virtual bool CarriesAnyBytes() const { return true; }
    // Whether RunBatch tells each statement's end, so that a failure without a position is
    // that of the first statement not ended.
    virtual bool TellsBatchEnds() const { return true; }
    // Whether the engine takes the data of a COPY … FROM STDIN from the text; the layer refuses
    // a text that has them, before any of it runs, where it does not.
    virtual bool TakesCopyData() const { return false; }
    // Runs the statements of a batch as the engine runs one, in order up to the first error,
    // telling each start and end to `facts`; the rows they changed together, or -1. Called for
    // a part of several statements where TakesBatches, and for one that ends in a COPY's data.
    virtual long long RunBatch(const TBatch& batch, TBatchFacts& facts);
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
    // connect timeout (numbered in Book().ReconnectAttempt); on the call thread, giving up once
    // the cancel is raised. False where the driver cannot (its login is gone), so the next
    // command connects anew; raises the engine's message where no attempt got through.
    virtual bool Reconnect(const TCancelSignal& cancel);
    // A session of its own on the same server and login, which a file's run takes so that what
    // the file sets leaves this one as it was (as psql -f runs a file in one of its own); on the
    // call thread, given up once the cancel is raised. Null where the driver cannot make one
    // without the login again: the file then runs in this session.
    virtual std::unique_ptr<TDriverConnection> OpenSession(const TCancelSignal& cancel);
    // For a file that runs in this session, where OpenSession gave none: notes what of the
    // session the driver reads and sends text by and a file may change, and returns what puts it
    // back after the file; empty where nothing needs it. On the call thread.
    virtual std::function<void()> KeepAcrossFile() { return {}; }
    // Before a session that OpenSession made is closed, once its work is done: leaves the engine's
    // session as a new one finds it, for a pooler (pgbouncer's transaction pooling) that hands
    // it on to this session. On the call thread.
    virtual void EndSession() {}
    // Asks the engine to stop what this connection runs now; the running call then fails with
    // the engine's error and the connection stays usable. The one call made from another thread
    // while a call runs; does nothing when none runs.
    virtual void Cancel() = 0;
    // Whether Drop can end this connection under a call that a cancel did not stop.
    virtual bool CanDrop() const { return false; }
    // From another thread while a call runs, where CanDrop: ends the connection under the call,
    // which then fails at once with the connection lost. Waits for nothing.
    virtual void Drop() {}

    // The layer's record of the call in hand.
    TCallBook& Book() { return book_; }
    const TCallBook& Book() const { return book_; }
    // Cancels the running statement and refuses to start another in this call.
    void RequestCancel();
    // Drops the connection under the call (Drop), which the user asked for.
    void RequestDrop();

private:
    TCallBook book_;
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
