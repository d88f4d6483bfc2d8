#include "Database.h"

#include "AliasFile.h"
#include "CancelSignal.h"
#include "DatabaseError.h"
#include "LoginHook.h"
#include "PhysicalMemory.h"
#include "Query.h"
#include "Session.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {
std::size_t ResultMemoryOf(const TAliasDef& alias) {
    const std::size_t megabytes = alias.Number("RESULT MEMORY MB", "megabytes", 0);
    return megabytes == 0 ? PhysicalMemory() / 4 : megabytes << 20;
}

// Overwrites a password once the connection has it, so no copy of ours stays in memory.
class TWipeOnExit {
public:
    explicit TWipeOnExit(std::string& secret) : secret_(secret) {}
    ~TWipeOnExit() { explicit_bzero(secret_.data(), secret_.size()); }
    TWipeOnExit(const TWipeOnExit&) = delete;
    TWipeOnExit& operator=(const TWipeOnExit&) = delete;

private:
    std::string& secret_;
};

// What a connect uses, its own copy: an attempt that is given up goes on without the window's
// thread, which no longer holds what it lent.
struct TConnectAttempt {
    // The password copied straight in: a moved short string leaves its bytes behind.
    TConnectAttempt(TAliasDef alias, std::string userName, const std::string& password)
        : Alias(std::move(alias)), UserName(std::move(userName)), Password(password),
          wipe(Password) {}
    TAliasDef Alias;
    std::string UserName;
    std::string Password;
    TCancelSignal Cancel;
    TWipeOnExit wipe;
};

// What a connect makes, handed to the window's thread.
struct TConnected {
    std::unique_ptr<TDriverConnection> Connection;
    TConnectionPlace Place;
};
} // namespace

TDatabase::TDatabase() {
    Session().Register(this);
}

TDatabase::~TDatabase() {
    OnChange = nullptr;
    CloseDataSets();
    // Freed on the call thread as it ends: a destructor neither waits in an event loop nor fails.
    calls_.AtEnd([connection = std::shared_ptr<TDriverConnection>(
                      std::move(connection_))]() mutable { connection.reset(); });
    Session().Unregister(this);
}

void TDatabase::SetAliasName(const std::string& alias) {
    if (Connected())
        throw EDatabaseError("Cannot perform this operation on an open database");
    aliasName_ = alias;
    awaitsLogin_ = false;
    Changed();
}

void TDatabase::SetDatabaseName(const std::string& name) {
    if (Connected())
        throw EDatabaseError("Cannot perform this operation on an open database");
    databaseName_ = name;
}

bool TDatabase::Connected() const {
    return connection_ && connection_->Connected();
}

void TDatabase::Open() {
    if (Connected())
        return;
    Close(); // a connection the engine has lost is dropped first; refused during a call
    const TAliasDef alias = FindAlias(aliasName_);
    const TEngineDriver& driver = FindDriver(alias.Driver);
    MakeAliasFolder(alias);
    const std::size_t resultMemory = ResultMemoryOf(alias);
    const bool production = alias.Flag("PRODUCTION");
    alias.Flag("READ ONLY"); // refused before the login is asked for, as the driver reads it
    std::string userName = UserNameToOffer(alias);
    std::string password;
    const TWipeOnExit wipe(password);
    if (driver.TakesUserName(alias) && LoginPrompt) {
        const TLoginHook& login = LoginHook();
        if (!login || !login(databaseName_, userName, password))
            throw EDatabaseError("Cannot connect to database '" + databaseName_ + "'");
    }
    const auto attempt = std::make_shared<TConnectAttempt>(alias, userName, password);
    TConnected made = calls_.Connect<TConnected>(
        [attempt, &driver] {
            TConnected connected{driver.Connect(attempt->Alias, attempt->UserName,
                                                attempt->Password, attempt->Cancel),
                                 {}};
            connected.Place = connected.Connection->Place();
            return connected;
        },
        [attempt] { attempt->Cancel.Raise(); }, driver.ConnectLimit(alias));
    connection_ = std::move(made.Connection);
    seenConnected_ = true;
    place_ = std::move(made.Place);
    transaction_ = TTransactionState::Idle;
    production_ = production;
    resultMemory_ = resultMemory;
    awaitsLogin_ = false;
    Changed();
}

// The connection goes on the thread that made it; the window's thread may wait meanwhile (a
// driver's disconnect can wait for a server that no longer answers).
void TDatabase::Close() {
    calls_.RefuseOverlap(); // before anything the call in progress uses goes
    CloseDataSets();
    if (std::unique_ptr<TDriverConnection> connection = std::move(connection_)) {
        calls_.Call(
            TCallKind::Close, [&connection] { connection.reset(); }, {[] {}, {}}, nullptr);
        seenConnected_ = false;
        place_ = {};
        Changed();
    }
}

TDriverConnection& TDatabase::Connection() {
    if (!connection_)
        throw EDatabaseError("Database '" + databaseName_ + "' is not connected");
    return *connection_;
}

const TSqlDialect& TDatabase::Dialect() const {
    if (Connected())
        return connection_->Dialect();
    static const TSqlDialect standard;
    try {
        const TAliasDef alias = FindAlias(aliasName_);
        return FindDriver(alias.Driver).Dialect(alias);
    } catch (const Exception&) {
        return standard; // not swallowed: the same fault fails the next open, which shows it
    }
}

void TDatabase::Run(TCallKind kind, const std::function<void()>& work, int statements) {
    TDriverConnection& connection = Connection();
    calls_.RefuseOverlap(); // before the connection is readied, which the call in progress uses
    connection.Book().Begin(statements);
    std::optional<TSessionState> after;
    try {
        TCallStops stops{[&connection] { connection.RequestCancel(); }, {}};
        if (connection.CanDrop())
            stops.Drop = [&connection] { connection.RequestDrop(); };
        calls_.Call(
            kind,
            [&] {
                try {
                    work();
                } catch (...) {
                    after = StateAfter(connection, kind, true);
                    throw;
                }
                after = StateAfter(connection, kind, false);
            },
            std::move(stops), &connection);
    } catch (...) {
        Keep(after);
        PassOnMessages(connection);
        if (Connected())
            Changed();
        RethrowFailure();
    }
    Keep(after);
    PassOnMessages(connection);
    Changed();
}

TTransactionState TDatabase::Transaction() const {
    return seenConnected_ ? transaction_ : TTransactionState::Idle;
}

// A result still read holds the connection, and its cancel would abort the transaction it
// reads in: a commit reads it to its end first.
void TDatabase::EndTransaction(bool commit) {
    if (commit)
        for (TQuery* query : std::vector<TQuery*>(dataSets_))
            query->FetchAll();
    CloseDataSets();
    committing_ = commit;
    try {
        Run(TCallKind::Execute, [this, commit] {
            if (commit)
                connection_->Commit();
            else
                connection_->Rollback();
            connection_->Book().SeeTransaction(TTransactionState::Idle);
        });
    } catch (...) {
        committing_ = false;
        throw;
    }
    committing_ = false;
}

// A result an Open left reading holds the connection, which is asked nothing then: the place
// follows once it closes. One that failed holds nothing (a USE or a SET run with Open).
std::optional<TDatabase::TSessionState> TDatabase::StateAfter(TDriverConnection& connection,
                                                              TCallKind kind, bool failed) {
    if (!connection.Connected())
        return std::nullopt;
    // An engine that does not tell (ODBC): as the layer read the words of what ran on it.
    const TTransactionState told = connection.Transaction();
    TSessionState state{told == TTransactionState::Unknown ? connection.Book().SeenTransaction()
                                                           : told,
                        std::nullopt};
    if (kind == TCallKind::Execute || kind == TCallKind::Close ||
        (kind == TCallKind::Open && failed))
        state.Place = connection.Place();
    return state;
}

void TDatabase::Keep(const std::optional<TSessionState>& state) {
    if (!state)
        return;
    seenConnected_ = true;
    transaction_ = state->Transaction;
    if (state->Place)
        place_ = *state->Place;
}

// The session stands in the connection's place for the call, so that its progress, its cancel
// and its messages go where every call's go; it ends on the call thread after.
void TDatabase::RunInOwnSession(TCallKind kind, const std::function<void()>& work) {
    TDriverConnection& connection = Connection();
    std::unique_ptr<TDriverConnection> own;
    CallConnecting(connection,
                   [&](const TCancelSignal& cancel) { own = connection.OpenSession(cancel); });
    if (!own) {
        Run(kind, work);
        return;
    }
    std::swap(connection_, own);
    const auto end = [this, &own] {
        std::swap(connection_, own);
        if (own && connection_)
            Run(TCallKind::Close, [&own] {
                const std::unique_ptr<TDriverConnection> ending = std::move(own);
                ending->EndSession();
            });
    };
    try {
        Run(kind, work);
    } catch (...) {
        end(); // where the session cannot be ended clean, that failure is the one raised
        throw;
    }
    end();
}

void TDatabase::RethrowFailure() {
    if (connection_ && !connection_->Connected())
        RethrowAfterLoss(*connection_);
    throw;
}

void TDatabase::CallConnecting(const TDriverConnection& connection,
                               const std::function<void(const TCancelSignal&)>& work) {
    TCancelSignal cancel;
    calls_.Call(
        TCallKind::Connect, [&] { work(cancel); }, {[&cancel] { cancel.Raise(); }, {}},
        &connection);
}

namespace {
// A connection the user dropped was cancelled; any other was lost.
TFailureKind LossKind(const EDatabaseError& error, bool dropped) {
    return dropped || error.Kind() == TFailureKind::Cancelled ? TFailureKind::Cancelled
                                                              : TFailureKind::LostConnection;
}
} // namespace

// A result still reading on the lost connection keeps it as it is; one read through, or whose
// reading failed, holds nothing on it and keeps the old server's rows whatever follows.
void TDatabase::RethrowAfterLoss(TDriverConnection& connection) {
    // Nor while another call is waited for (a reading's failure taken meanwhile): that call
    // finds the loss too, and tries then.
    const bool reading =
        calls_.Calling() || std::any_of(dataSets_.begin(), dataSets_.end(),
                                        [](const TQuery* query) { return !query->AllFetched(); });
    // A connection the user dropped is made again only by the next command, which asks for
    // its login anew.
    const bool dropped = connection.Book().DropRequested();
    awaitsLogin_ = awaitsLogin_ || dropped;
    seenConnected_ = false;
    std::string note = reading || dropped ? std::string() : Reconnect(connection);
    // A commit the server may have carried out before the loss: only the server can tell.
    if (committing_ && transaction_ == TTransactionState::Open)
        note = "Povezava je izgubljena med potrjevanjem (COMMIT) transakcije: ali je njeno delo "
               "shranjeno, ni znano; preverite ga na strežniku." +
               (note.empty() ? note : "\n" + note);
    else if (transaction_ == TTransactionState::Open || transaction_ == TTransactionState::Aborted)
        note = "S povezavo je izgubljena tudi odprta transakcija: njeno delo ni shranjeno." +
               (note.empty() ? note : "\n" + note);
    transaction_ = TTransactionState::Idle;
    Changed();
    try {
        throw;
    } catch (const EDatabaseError& error) {
        error.RaiseWithSuffix(note.empty() ? note : "\n" + note, LossKind(error, dropped));
    }
    throw; // not the engine's: as it came
}

// What the user learns of the attempt: where the connection now leads, or why it could not,
// so that the next command asks for the alias; where the driver cannot try, that the next
// command connects to the same alias again (with its login, where it takes one).
std::string TDatabase::Reconnect(TDriverConnection& connection) {
    bool reconnected = false;
    TConnectionPlace place;
    try {
        CallConnecting(connection, [&](const TCancelSignal& cancel) {
            reconnected = connection.Reconnect(cancel);
            if (reconnected)
                place = connection.Place();
        });
    } catch (const Exception& error) {
        return "Ponovna povezava ni uspela: " + error.Message() +
               "\nNaslednji ukaz vpraša za bazo.";
    }
    if (!reconnected) {
        awaitsLogin_ = true;
        return "Naslednji ukaz se znova poveže z " + aliasName_ + ".";
    }
    seenConnected_ = true;
    place_ = std::move(place);
    return "Ponovno povezano z " + (place_.Server.empty() ? aliasName_ : place_.Server) + ".";
}

void TDatabase::PassOnMessages(TDriverConnection& connection) {
    if (!OnMessages)
        return;
    const std::vector<TServerMessage> messages = connection.Book().TakeMessages();
    if (!messages.empty())
        OnMessages(messages);
}

void TDatabase::AttachDataSet(TQuery* query) {
    if (std::find(dataSets_.begin(), dataSets_.end(), query) == dataSets_.end())
        dataSets_.push_back(query);
}

void TDatabase::DetachDataSet(TQuery* query) {
    std::erase(dataSets_, query);
}

void TDatabase::ReleaseUnused() {
    if (!KeepConnection && dataSets_.empty())
        Close();
}

void TDatabase::Changed() {
    if (OnChange)
        OnChange();
}

void TDatabase::CloseDataSets() {
    while (!dataSets_.empty())
        dataSets_.back()->Close();
}

std::string TDatabase::UserNameToOffer(const TAliasDef& alias) const {
    const std::string own = Params.Value("USER NAME");
    return own.empty() ? alias.Key("USER NAME") : own;
}
