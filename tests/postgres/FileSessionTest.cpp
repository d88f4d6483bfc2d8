#include "PgQueryFixture.h"
#include "RunningCall.h"
#include "TestTime.h"

#include <libpq-fe.h>

#include <chrono>
#include <memory>

namespace {
class FileSession : public PgQuery {
protected:
    ~FileSession() override { SetWaitHook(nullptr); }
};

// How many sessions of the file's application name sleep in pg_sleep, as another client sees.
int Sleeping(PGconn* watch) {
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(
        PQexec(watch, "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND "
                      "application_name = 'file'"),
        PQclear);
    EXPECT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << PQerrorMessage(watch);
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK
               ? std::stoi(PQgetvalue(result.get(), 0, 0))
               : -1;
}

const char* const kSettings =
    "SELECT concat_ws(' ', current_setting('search_path'), current_setting('client_min_messages'), "
    "current_setting('row_security'), current_setting('client_encoding'), "
    "current_setting('application_name'), current_user)";
} // namespace

// A file runs in a session of its own on the same login, as psql -f runs one: what a pg_dump's
// head sets stays there, and the console's session is as the file found it, its own settings
// kept, so that its next unqualified statement finds its table.
TEST_F(FileSession, WhatAFileSetsStaysInASessionOfItsOwn) {
    Exec("SET application_name = 'console';\nCREATE TABLE kept (x int);");
    const std::string before = Value(kSettings);
    ASSERT_NE(before.find(" console drovik"), std::string::npos) << before;
    ExecFile("SET search_path = '';\nSET client_min_messages = warning;\nSET row_security = off;\n"
             "SET client_encoding = 'LATIN2';\nSET application_name = 'file';\n"
             "CREATE TABLE public.fromfile (x int);\nINSERT INTO public.fromfile VALUES (1);\n");
    EXPECT_EQ(Value(kSettings), before);
    EXPECT_EQ(Value("SELECT count(*) FROM kept"), "0");
    EXPECT_EQ(logins.size(), 1u) << "the file's session asked for the password again";
    EXPECT_EQ(Cluster().Query("vedrun", "SELECT tableowner || ' ' || (SELECT count(*) FROM "
                                        "public.fromfile) FROM pg_tables WHERE tablename = "
                                        "'fromfile'"),
              "drovik 1\n")
        << "the file ran, on the console's login";
}

// "Prekliči" reaches the file's own session: its statement stops, and the console's session
// takes the next statement.
TEST_F(FileSession, ACancelStopsTheStatementOfTheFilesSession) {
    const std::string connect =
        Cluster().ConnectString("vedrun") + " user=drovik password=" + DrovikPassword();
    const std::unique_ptr<PGconn, decltype(&PQfinish)> watch(PQconnectdb(connect.c_str()),
                                                             PQfinish);
    bool cancelled = false;
    // Cancelled once the sleep runs, or at the bound, so that a sleep never seen fails the test
    // rather than sleeping it out.
    const auto bound = std::chrono::steady_clock::now() + Bound(std::chrono::seconds(30));
    SetWaitHook([&](TRunningCall& call) {
        while (!call.WaitEnded(std::chrono::milliseconds(10)))
            if (!cancelled && call.Kind() == TCallKind::Execute &&
                (Sleeping(watch.get()) == 1 || std::chrono::steady_clock::now() > bound)) {
                EXPECT_EQ(Sleeping(watch.get()), 1) << "the file's sleep was never seen";
                call.Cancel();
                cancelled = true;
            }
    });
    const EDatabaseError error =
        ErrorOf([&] { ExecFile("SET application_name = 'file';\nSELECT pg_sleep(600);\n"); });
    SetWaitHook(nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_NE(error.Message().find("canceling statement due to user request"), std::string::npos)
        << error.Message();
    EXPECT_EQ(Value("SELECT current_setting('application_name')"), "VEDRUN");
}
