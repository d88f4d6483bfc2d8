#include "uSql.h"

#include "Data.h"
#include "SloDial3.h"

namespace {
// "PGA (127.0.0.1:5432/baza)", or the alias alone for a file.
std::string Named(const TDatabase& db) {
    const std::string& server = db.Place().Server;
    return db.AliasName() + (server.empty() ? "" : " (" + server + ")");
}
} // namespace

// "Prekliči" and the close box stay; a transaction the engine has aborted only goes. Where
// the engine does not tell and what ran leaves it unknown (SET AUTOCOMMIT over ODBC), it asks
// as for an open one.
bool TFSql::EndOpenTransaction() {
    TDatabase& db = D->DB;
    const TTransactionState state = db.Transaction();
    if (state == TTransactionState::Idle)
        return true;
    if (state == TTransactionState::Aborted) {
        if (ShowMessageForm("Transakcija na " + Named(db) +
                                " je zaradi napake prekinjena; njeno delo ne bo shranjeno.\n"
                                "Jo razveljavim (ROLLBACK)?",
                            mkConfirmation, {bkYes, bkCancel}, 0, -1, -1) != mrYes)
            return false;
        db.EndTransaction(false);
        return true;
    }
    const int answer =
        ShowMessageForm((state == TTransactionState::Unknown
                             ? "Ali je na " + Named(db) + " odprta transakcija, ni znano."
                             : "Transakcija na " + Named(db) + " je odprta.") +
                            "\nDa: potrdi njeno delo (COMMIT); Ne: razveljavi ga (ROLLBACK); "
                            "Prekliči: ostani.",
                        mkConfirmation, {bkYes, bkNo, bkCancel}, 0, -1, -1);
    if (answer != mrYes && answer != mrNo)
        return false;
    db.EndTransaction(answer == mrYes);
    return true;
}
