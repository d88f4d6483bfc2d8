#include "uSql.h"

#include "Data.h"
#include "RiskyStatements.h"
#include "SloDial3.h"
#include "SqlScan.h"

#include <QPushButton>

namespace {
// "vrstica 3: DELETE FROM t" for each, under a line that says what they are; a dump's hundreds
// of DROPs are counted past the first few, so the question still fits the screen.
std::string RiskyLines(const std::vector<TRiskyStatement>& risky) {
    constexpr std::size_t kListed = 15;
    if (risky.empty())
        return {};
    std::string lines = "\n\nStavki, ki spremenijo vrstice brez WHERE, ter DROP in TRUNCATE:";
    for (std::size_t i = 0; i < risky.size() && i < kListed; ++i)
        lines += "\nvrstica " + std::to_string(risky[i].Line) + ": " + risky[i].Text;
    if (risky.size() > kListed)
        lines += "\n… in še " + std::to_string(risky.size() - kListed);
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

// "Odpri" runs the statements before the one it opens as "Start" runs them, unlogged: a text
// of several statements, or one that changes rows, asks as "Start" does.
bool TFSql::ConfirmProductionOpen() {
    const std::string& text = Iq.SQL.Text();
    const TSqlDialect& dialect = D->DB.Dialect();
    const std::vector<TRiskyStatement> risky = RiskyStatements(text, dialect);
    if (risky.empty() && ScanSql(text, dialect).Statements <= 1)
        return true;
    return ConfirmProductionRun("stavke", risky);
}
