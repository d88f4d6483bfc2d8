#pragma once
#include "CallThread.h"
#include "Driver.h"
#include "Strings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCancelSignal;
class TQuery;

// A database connection component: an alias to connect to, an application-local database name
// under which datasets find it, and parameter lines ("USER NAME=…"). Owned by its module; lives on
// the GUI thread. Closing it closes every dataset open on it first. Every engine call on it runs
// on its call thread, which it owns.
class TDatabase {
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const std::string& AliasName() const { return aliasName_; }
    // Only while closed.
    void SetAliasName(const std::string& alias);
    const std::string& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const std::string& name);

    TStrings Params;
    bool LoginPrompt = true;
    bool KeepConnection = true;
    // Stored, never acted on: the connection module sets them as the program's unit does (its
    // test reads them back), and nothing here needs them: there is one session, and an alias
    // asks for a read-only session with its own READ ONLY key, which its driver takes.
    std::string SessionName = "Default";
    bool Exclusive = false;
    bool ReadOnly = false;

    // True while a live connection is open; false once the engine has lost it.
    bool Connected() const;
    // Connected as the last call (or connect) found it, kept on the window's thread: what a
    // repaint may read while a call uses the connection.
    bool SeenConnected() const { return seenConnected_; }
    // The connection was lost and its driver could not make it again by itself: the next
    // command connects to the same alias again, asking only for its login where it takes one,
    // not for another alias.
    bool AwaitsLogin() const { return awaitsLogin_; }
    // Connects to the alias, asking for the login where its driver takes a user name.
    void Open();
    void Close();

    // The open connection; raises when closed.
    TDriverConnection& Connection();
    // Where the open connection leads, as the engine reported it after the last command.
    const TConnectionPlace& Place() const { return place_; }
    // Whether the open connection's alias says PRODUCTION = YES.
    bool Production() const { return seenConnected_ && production_; }
    // The session's transaction as the engine told it after the last command; Idle when closed.
    TTransactionState Transaction() const;
    // Ends the session's open transaction, keeping its work or undoing it (the driver's Commit
    // or Rollback), once the datasets open on it have closed.
    void EndTransaction(bool commit);
    // How the engine quotes: the open connection's dialect, else that of the alias's driver.
    // An alias the engine cannot find reads as standard SQL; opening it reports why.
    const TSqlDialect& Dialect() const;
    // Called after the alias changes, after a connection opens or closes, after each call on it
    // (its transaction and place may have changed) and after a call finds it lost (and tried to
    // connect again), so that whatever follows the dialect or the connection
    // can follow it; never from the destructor.
    std::function<void()> OnChange;
    // Called after a call with the notices and warnings the engine sent during it.
    std::function<void(const std::vector<TServerMessage>&)> OnMessages;
    // Runs work (which uses Connection) on the call thread, cancellable, and waits for it;
    // statements: how many the text it runs holds. A call that finds the connection lost tries
    // at once to connect again where no result still reads on it (the driver trying again within
    // the alias's connect timeout), and its failure then says where the connection stands; the
    // failed work is never run again.
    void Run(TCallKind kind, const std::function<void()>& work, int statements = 0);
    // Runs work as Run does, on a session of its own on the same login where the driver opens
    // one (OpenSession), which Connection then gives until the work has ended and the session
    // with it: what the work sets there leaves the connection's session as it was. Else on the
    // connection itself.
    void RunInOwnSession(TCallKind kind, const std::function<void()>& work);
    // In a handler: rethrows the failure of work that ran outside Run (a result's reading
    // between calls), after the attempt to connect again that a lost connection brings, as Run.
    [[noreturn]] void RethrowFailure();
    TCallThread& Calls() { return calls_; }
    // The bytes a result's rows may take in memory: the alias's RESULT MEMORY MB, else a
    // quarter of the machine's memory. Known once connected.
    std::size_t ResultMemory() const { return resultMemory_; }

    // Datasets open on this database, closed before the connection goes.
    void AttachDataSet(TQuery* query);
    void DetachDataSet(TQuery* query);
    // Closes the connection when KeepConnection is off and no dataset is open on it.
    void ReleaseUnused();

private:
    void Changed();
    void PassOnMessages(TDriverConnection& connection);
    // Runs a reconnect on the call thread, its attempts shown from the connection's progress;
    // "Prekliči" raises the signal the work is given.
    void CallConnecting(const TDriverConnection& connection,
                        const std::function<void(const TCancelSignal&)>& work);
    // What the engine says of the session after a command: taken on the call thread, kept on
    // the window's once the call has ended, so a repaint meanwhile reads the last one whole.
    struct TSessionState {
        TTransactionState Transaction;
        std::optional<TConnectionPlace> Place;
    };
    static std::optional<TSessionState> StateAfter(TDriverConnection& connection, TCallKind kind,
                                                   bool failed);
    void Keep(const std::optional<TSessionState>& state);
    [[noreturn]] void RethrowAfterLoss(TDriverConnection& connection);
    std::string Reconnect(TDriverConnection& connection);
    void CloseDataSets();
    std::string UserNameToOffer(const TAliasDef& alias) const;

    TCallThread calls_; // before the connection, so it outlives it
    std::string aliasName_;
    std::string databaseName_;
    std::unique_ptr<TDriverConnection> connection_;
    std::size_t resultMemory_ = 0;
    TConnectionPlace place_;
    TTransactionState transaction_ = TTransactionState::Idle;
    bool awaitsLogin_ = false;
    bool production_ = false;
    bool committing_ = false; // EndTransaction's commit runs
    bool seenConnected_ = false;
    std::vector<TQuery*> dataSets_;
};
