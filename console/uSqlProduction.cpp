#include "uSql.h"

#include "Data.h"
#include "RiskyStatements.h"
#include "SloDial3.h"

#include <QPushButton>

namespace {
// "vrstica 3: DELETE FROM t" for each, under a line that says what they are.
std::string RiskyLines(const std::vector<TRiskyStatement>& risky) {
    if (risky.empty())
        return {};
    std::string lines = "\n\nStavki, ki spremenijo vrstice brez WHERE, ter DROP in TRUNCATE:";
    for (const TRiskyStatement& statement : risky)
        lines += "\nvrstica " + std::to_string(statement.Line) + ": " + statement.Text;
    return lines;
}
} // namespace

// "Ne" is the default, so Enter runs nothing on a production database.
bool TFSql::ConfirmProductionRun(const std::string& what,
                                 const std::vector<TRiskyStatement>& risky) {
    const TDatabase& db = D->DB;
    const std::string& server = db.Place().Server;
    const std::unique_ptr<TMessageForm> form =
        BuildMessageForm("Zaženem " + what + " na produkcijski bazi " + db.AliasName() +
                             (server.empty() ? "" : " (" + server + ")") + "?" + RiskyLines(risky),
                         mkWarning, {bkYes, bkNo});
    form->findChild<QPushButton*>("Yes")->setDefault(false);
    auto* no = form->findChild<QPushButton*>("No");
    no->setDefault(true);
    no->setFocus();
    return form->ShowModal() == mrYes;
}
