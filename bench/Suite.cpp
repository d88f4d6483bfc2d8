/*
 * Measures the program against the engines' own libraries and clients by running cases through
 * RunCase and comparing the figures and peak memory they return. A run first makes the input
 * files, then takes the memory floor of an idle process, then works through the groups of figures.
 * A typical figure goes from Pair, which runs both sides in turn, through MedianRun to a ratio,
 * and Add prints it at once and keeps it for the closing table. The groups share a temporary home
 * whose alias file is rewritten as servers come up, so the order of calls matters.
 */
#include "Suite.h"

#include "Format.h"
#include "Harness.h"
#include "MariaDbServer.h"
#include "PgCluster.h"
#include "Sizes.h"
#include "Tables.h"

#include "DataSetModel.h"
#include "Query.h"

#include <QtGlobal>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Multiplies in integers, so the count is exact and can go into SQL and case arguments as it
// stands: Rows(4) is 10000 and Rows(0) is 1.
long long Rows(int power) {
    long long rows = 1;
    for (int i = 0; i < power; ++i)
        rows *= 10;
    return rows;
}

// Only a label for the printed figures, such as "10^6"; the count itself comes from Rows.
std::string Power(int power) {
    return "10^" + std::to_string(power);
}

// The SQLite file that holds the table of 10^p rows.
std::string TableFile(int power) {
    // The power is part of the name, so tables of different sizes lie side by side in the data
    // directory: power 6 gives bench-1e6.sqlite.
    return "bench-1e" + std::to_string(power) + ".sqlite";
}

// The PostgreSQL database that holds the table of 10^p rows.
std::string Database(int power) {
    // Gives b6 for power 6, a name that needs no quoting in the SQL and connect strings it is
    // pasted into.
    return std::string("b").append(std::to_string(power));
}

// The value of the first "key : value" line of a /proc file that starts with the key.
std::string ProcValue(const std::string& path, const std::string& key) {
    // A file that cannot be opened yields no lines, so the loop is skipped and the result is "?",
    // the same as for a key that is not found.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so a key
        // that stands further along does not count.
        if (line.rfind(key, 0) != 0)
            continue;
        // Skips the blanks after the colon: a line "MemTotal:   1024 kB" gives "1024 kB". A key
        // with nothing after its colon gives an empty string, not "?".
        const auto value = line.find_first_not_of(" \t", line.find(':') + 1);
        return value == std::string::npos ? "" : line.substr(value);
    }
    return "?";
}

// A figure beside its baseline, as one line of the table.
struct TRow {
    // The fields hold finished text, since units and ratios are formatted before a row is made. An
    // empty Target or OurPeak makes Add leave that part out of its line, while PrintTable prints a
    // blank cell.
    std::string Figure;
    std::string Ours;
    std::string Baseline;
    std::string Ratio;
    std::string Target;
    std::string Met;
    std::string OurPeak;
    std::string BasePeak;
};

// The engine behind a group of "Open" figures: the aliases the console opens, and the raw loop.
struct TEngine {
    // One description drives EngineFigures for SQLite, PostgreSQL and both MariaDB drivers.
    // RawSource may capture a local server by reference, so a TEngine must not outlive the
    // function that builds it.
    std::string Name;
    std::string AliasPrefix; // the alias of 10^p rows is this prefix and p
    std::string RawFirstCase;
    std::string RawScrollCase;
    std::string RawName;
    std::function<std::string(int power)> RawSource; // file or connect string of 10^p rows
    std::vector<int> Powers;                         // of the first-row figures
};

// Owns the temporary directory and removes it in the destructor. Copying is deleted because two
// suites with the same run_ would each remove it, the first while the other still needs it.
class TSuite {
public:
    TSuite(fs::path data, const TSizes& sizes);
    ~TSuite();
    TSuite(const TSuite&) = delete;
    TSuite& operator=(const TSuite&) = delete;

    void Run();

private:
    // All cases are given the same log path inside run_, so the log goes away with that directory
    // when the suite is destroyed.
    TCaseRun Case(const std::vector<std::string>& arguments) {
        return RunCase(arguments, (run_ / "cases.log").string());
    }
    // A figure's case and its baseline's, in turn, so a change in the machine's load between
    // them weighs on both alike; each figure is the median over the rounds.
    std::pair<TCaseRun, TCaseRun> Pair(const std::vector<std::string>& ours,
                                       const std::vector<std::string>& baseline, int rounds);
    // For figures that take the usual number of rounds; scripts, start-up and the largest file
    // pass a count of their own.
    std::pair<TCaseRun, TCaseRun> Pair(const std::vector<std::string>& ours,
                                       const std::vector<std::string>& baseline) {
        return Pair(ours, baseline, sizes_.Rounds);
    }
    void Add(const TRow& row);
    void WriteAliases(const std::string& more);
    void Machine();
    void MakeData();
    void Floors();
    void EngineFigures(const TEngine& engine);
    void SqliteFigures();
    void PostgresFigures();
    void MariaDbFigures();
    void StartFigures();
    void ScriptFigures();
    void PostgresScriptFigures(const TPgCluster& cluster);
    std::string DumpFile() const;
    void DumpFigure(const std::string& name, const std::string& dump, const std::string& alias,
                    const std::vector<std::string>& shell, const std::string& target, double limit);
    // Our case on the file beside the engine's own client run on it, which is also its
    // standard input.
    TCaseRun ClientFigure(const std::string& figure, const std::vector<std::string>& ours,
                          const std::string& file, const std::vector<std::string>& shell,
                          const std::string& target, double limit);
    // "Zaženi datoteko ..." on the file: its time beside the client's, and its peak memory
    // above that of an idle console process.
    void FileFigure(const std::string& name, const std::string& file, const std::string& alias,
                    const std::vector<std::string>& shell, const std::string& target);
    std::string Script(long long statements, bool select = false) const;
    std::string SqlFile(long long bytes) const;
    void ConsoleFigures();
    void ExportFigures();
    void PrintTable() const;

    // Holds the tables and scripts and is left in place by the destructor, so a later run finds
    // them again.
    fs::path data_;
    // A reference, not a copy: the sizes given to the constructor must live as long as the suite.
    const TSizes& sizes_;
    fs::path run_;
    double consoleFloor_ = 0; // peak memory of an idle process with a QApplication
    std::vector<TRow> rows_;
};

// The data path is made absolute because it is written into the alias file and handed to other
// processes, where a relative path would depend on their working directory.
TSuite::TSuite(fs::path data, const TSizes& sizes) : data_(fs::absolute(data)), sizes_(sizes) {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a modifiable
    // string, and the finished name is read back from that same string.
    std::string pattern = (fs::temp_directory_path() / "vedrun-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    run_ = pattern;
    // Every case runs with this home (drive C:, the alias file, the built-in database) and Qt's
    // offscreen platform.
    fs::create_directories(run_ / "home");
    fs::create_directories(run_ / "runtime");
    // XDG_RUNTIME_DIR is expected to be open to its owner alone, and Qt checks this, so the mode
    // is replaced outright and not left to the umask.
    fs::permissions(run_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("HOME", (run_ / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (run_ / "runtime").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    // Writes the aliases that need no server, so the SQLite and script cases can run before any
    // cluster is started.
    WriteAliases("");
}

TSuite::~TSuite() {
    // The overload with an error code reports a failed removal through it and does not throw,
    // which matters in a destructor that may run while another exception is on its way up.
    std::error_code ignored;
    fs::remove_all(run_, ignored);
}

// Writes the whole file anew, so aliases passed as "more" by an earlier call are gone afterwards.
// The S aliases, LOG and SCRIPT are put in by each call and can be counted on throughout. A caller
// must therefore pass at once all the extra aliases its next cases need.
void TSuite::WriteAliases(const std::string& more) {
    std::ostringstream text;
    // S aliases exist only for the powers listed in the sizes. ScrollPower has to be one of them,
    // since the scrolling and export figures open the alias and file of that power.
    for (int power : sizes_.Powers)
        text << "[S" << power
             << "]\nDRIVER = SQLITE\nPATH = " << (data_ / TableFile(power)).string() << "\n";
    text << "[LOG]\nDRIVER = SQLITE\nPATH = ~/log.sqlite\nCREATE = YES\n"
         << "[SCRIPT]\nDRIVER = SQLITE\nPATH = ~/script.sqlite\nCREATE = YES\n"
         << more;
    // With HOME set to run_/home and XDG_CONFIG_HOME unset, this is the default place for a user's
    // configuration in the processes started later.
    fs::create_directories(run_ / "home/.config/vedrun");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a case can read the file.
    std::ofstream(run_ / "home/.config/vedrun/aliases.ini") << text.str();
}

// Takes the median of each figure by itself, so the values of the result may come from different
// runs. With peaks of 90, 95 and 140 MiB the outlier does not count and 95 is kept. The list must
// not be empty, because the first run supplies the names of the figures.
TCaseRun MedianRun(const std::vector<TCaseRun>& runs) {
    TCaseRun median;
    TSamples peaks;
    for (const TCaseRun& run : runs)
        peaks.Add(run.PeakRss);
    median.PeakRss = peaks.Median();
    for (const auto& [key, value] : runs.front().Figures) {
        TSamples values;
        for (const TCaseRun& run : runs)
            values.Add(run.Figure(key));
        median.Figures[key] = values.Median();
    }
    return median;
}

// Needs at least one round, as MedianRun reads the first element of both lists. With three rounds
// the order is ours, baseline, ours, baseline, ours, baseline.
std::pair<TCaseRun, TCaseRun> TSuite::Pair(const std::vector<std::string>& ours,
                                           const std::vector<std::string>& baseline, int rounds) {
    std::vector<TCaseRun> ourRuns;
    std::vector<TCaseRun> baseRuns;
    for (int round = 0; round < rounds; ++round) {
        ourRuns.push_back(Case(ours));
        baseRuns.push_back(Case(baseline));
    }
    return {MedianRun(ourRuns), MedianRun(baseRuns)};
}

// std::endl flushes after each row, so progress shows during a long run, and the figures already
// measured are on the screen even if a later case throws.
void TSuite::Add(const TRow& row) {
    std::cout << row.Figure << ": " << row.Ours << " vs " << row.Baseline << " = " << row.Ratio
              << (row.Target.empty() ? "" : " (target " + row.Target + ": " + row.Met + ")")
              << (row.OurPeak.empty() ? "" : "; peak " + row.OurPeak + " vs " + row.BasePeak)
              << std::endl;
    rows_.push_back(row);
}

// Printed before anything is measured, so the figures below can be read against the processor,
// library versions and numbers of runs they were taken with.
void TSuite::Machine() {
    std::cout << "Machine: " << std::thread::hardware_concurrency() << " cores, "
              << ProcValue("/proc/cpuinfo", "model name") << ", memory "
              << ProcValue("/proc/meminfo", "MemTotal") << "\n"
              << "SQLite " << sqlite3_libversion() << ", libpq " << PQlibVersion() << ", Qt "
              << qVersion() << "\n"
              << "Each figure: the median of " << sizes_.Rounds
              << " processes, run in turn with its baseline's, of the median of "
              << sizes_.QuickRuns << " runs in each (" << sizes_.LongRuns
              << " for scrolling and loading; " << sizes_.StartUpRounds
              << " processes of one run for start-up).\n"
              << std::endl;
}

void TSuite::MakeData() {
    for (int power : sizes_.Powers) {
        const fs::path path = data_ / TableFile(power);
        // Only the message depends on whether the file is there; the case that makes the table is
        // run either way and is given the path and the row count.
        if (!fs::exists(path))
            std::cout << "Making " << path.string() << " (once)…" << std::endl;
        Case({"make-table", path.string(), std::to_string(Rows(power))});
    }
    // Both files carry their size in the name, so short and full runs that share a data directory
    // do not overwrite each other's files.
    for (long long bytes : {sizes_.SqlFileBytes, sizes_.BigSqlFileBytes})
        Case({"make-sql-file", SqlFile(bytes), std::to_string(bytes)});
    for (long long statements :
         {sizes_.ScriptStatements, sizes_.SmallScriptStatements, sizes_.FileScriptStatements})
        Case({"make-script", Script(statements), std::to_string(statements)});
    // The extra argument and the "-select" in the name go together: they keep this script apart
    // from a plain one with the same number of statements.
    Case({"make-script", Script(sizes_.OpenScriptStatements, true),
          std::to_string(sizes_.OpenScriptStatements), "select"});
}

std::string TSuite::SqlFile(long long bytes) const {
    return (data_ / ("bench-" + std::to_string(bytes) + "B.sql")).string();
}

std::string TSuite::Script(long long statements, bool select) const {
    return (data_ / ("script-" + std::to_string(statements) + (select ? "-select" : "") + ".sql"))
        .string();
}

// Must run before any FileFigure, which subtracts consoleFloor_ from a case's peak; left at its
// initial 0, the whole process would count as growth.
void TSuite::Floors() {
    const TCaseRun plain = Case({"idle"});
    const TCaseRun qt = Case({"idle", "qt"});
    consoleFloor_ = qt.PeakRss;
    std::cout << "Floor of a case process: " << Mebibytes(plain.PeakRss) << ", with a QApplication "
              << Mebibytes(qt.PeakRss) << "\n"
              << std::endl;
}

// Gives three kinds of figures for one engine: the first rows at each size, the growth from the
// smallest table to the largest, and a scroll to the end with its time and memory. The aliases
// made of AliasPrefix and a power must already be in the alias file.
void TSuite::EngineFigures(const TEngine& engine) {
    const std::string runs = std::to_string(sizes_.QuickRuns);
    // The raw loop is told to read as many rows as the query reads on opening, so both sides fetch
    // the same first block.
    const std::string block = std::to_string(TQuery::RowsReadOnOpen);
    std::map<int, TCaseRun> ours;
    for (int power : engine.Powers) {
        const auto [grid, raw] =
            Pair({"grid-first", engine.AliasPrefix + std::to_string(power), runs},
                 {engine.RawFirstCase, engine.RawSource(power), block, runs});
        // Kept by power because the comparison between table sizes below reuses these runs and
        // starts no new ones.
        ours[power] = grid;
        const double ratio = ours[power].Figure("seconds") / raw.Figure("seconds");
        Add({"Open → first " + block + " rows in the grid, " + engine.Name + ", " + Power(power) +
                 " rows × 8",
             Duration(ours[power].Figure("seconds")), Duration(raw.Figure("seconds")), Ratio(ratio),
             "≤ 1.5× " + engine.RawName, Within(ratio, 1.5), Mebibytes(ours[power].PeakRss),
             Mebibytes(raw.PeakRss)});
    }
    // Takes the last power as the largest and the first as the smallest, so the list must be in
    // ascending order and not empty.
    const int most = engine.Powers.back(), least = engine.Powers.front();
    const TCaseRun& large = ours[most];
    const TCaseRun& small = ours[least];
    const std::string sizes = ", " + Power(most) + " vs " + Power(least) + " rows";
    // Compares our own times, not ours with the raw loop's. From 10^4 to 10^7 rows the table grows
    // a thousandfold, yet 11 ms against 10 ms gives 1.1, which shows that opening does not read
    // the whole table.
    const double growth = large.Figure("seconds") / small.Figure("seconds");
    Add({"Open → first rows, " + engine.Name + sizes, Duration(large.Figure("seconds")),
         Duration(small.Figure("seconds")), Ratio(growth), "≤ 1.2×", Within(growth, 1.2),
         Mebibytes(large.PeakRss), Mebibytes(small.PeakRss)});
    const double drawn = large.Figure("drawn_seconds") / small.Figure("drawn_seconds");
    Add({"(for reference) Open → first screen drawn, layout and paint included, " + engine.Name +
             sizes,
         Duration(large.Figure("drawn_seconds")), Duration(small.Figure("drawn_seconds")),
         Ratio(drawn), "", "", "", ""});

    const std::string alias = engine.AliasPrefix + std::to_string(sizes_.ScrollPower);
    const auto [scroll, raw] = Pair({"grid-scroll", alias, std::to_string(sizes_.LongRuns)},
                                    {engine.RawScrollCase, engine.RawSource(sizes_.ScrollPower),
                                     std::to_string(sizes_.LongRuns)});
    // Times are comparable only if both sides read the whole table. The counts are whole numbers
    // far below the limit where a double loses exactness, so comparing them directly is sound.
    if (scroll.Figure("rows") != raw.Figure("rows"))
        throw std::runtime_error("the grid and the raw loop read different numbers of rows");
    const double ratio = scroll.Figure("seconds") / raw.Figure("seconds");
    Add({"Scroll to the end through the grid's model, " + engine.Name + ", " +
             Power(sizes_.ScrollPower) + " rows × 8",
         Duration(scroll.Figure("seconds")), Duration(raw.Figure("seconds")), Ratio(ratio),
         "≤ 1.5× " + engine.RawName, Within(ratio, 1.5), Mebibytes(scroll.PeakRss),
         Mebibytes(raw.PeakRss)});
    // Subtracting the memory in use before opening leaves what the fetched rows cost. The raw loop
    // reports the bytes of one full pass, not the sum of its runs, so a growth of 120 MiB over 80
    // MiB of values gives 1.5.
    const double grown = scroll.PeakRss - scroll.Figure("rss_before");
    const double memory = grown / raw.Figure("value_bytes");
    Add({"Memory while scrolling, " + engine.Name + ": peak growth vs the fetched values' bytes",
         Mebibytes(grown), Mebibytes(raw.Figure("value_bytes")), Ratio(memory),
         "≤ 2× (+ the " + Mebibytes(scroll.Figure("rss_before")) + " before opening)",
         Within(memory, 2), "", ""});
}

void TSuite::SqliteFigures() {
    EngineFigures({"SQLite", "S", "sqlite-first", "sqlite-scroll", "step + read",
                   [this](int power) { return (data_ / TableFile(power)).string(); },
                   sizes_.Powers});
    const std::string file = (data_ / TableFile(sizes_.ScrollPower)).string();
    // Both sides are the raw loop on the same file and differ only in the last argument, so the
    // ratio is the price of having SQLite turn numbers into text.
    const auto [text, native] =
        Pair({"sqlite-scroll", file, std::to_string(sizes_.LongRuns), "text"},
             {"sqlite-scroll", file, std::to_string(sizes_.LongRuns)});
    Add({"(for reference) raw loop reading every value as text vs in binary, " +
             Power(sizes_.ScrollPower) + " rows",
         Duration(text.Figure("seconds")), Duration(native.Figure("seconds")),
         Ratio(text.Figure("seconds") / native.Figure("seconds")), "", "", "", ""});
}

// The cluster is a local object, and the aliases and connect strings point at it, so everything
// that uses PostgreSQL has to happen before this function returns.
void TSuite::PostgresFigures() {
    std::cout << "Starting a PostgreSQL cluster and filling its tables…" << std::endl;
    const double start = Now();
    TPgCluster cluster;
    const std::string password = RandomPassword();
    cluster.CreateLoginRole("bench", password);
    ::setenv("PGPASSWORD", password.c_str(), 1); // libpq's own way, read by both sides alike
    std::ostringstream aliases;
    for (int power : sizes_.Powers) {
        const std::string database = Database(power);
        // \connect is a command of psql and needs a line of its own. It opens a new session, so
        // SET ROLE has to follow it; the tables then belong to bench, the role the cases log in
        // with.
        cluster.Sql("CREATE DATABASE " + database + " OWNER bench;\n\\connect " + database +
                    "\nSET ROLE bench;\n" + PostgresTableSql("bench", Rows(power)));
        aliases << "[P" << power
                << "]\nDRIVER = POSTGRES\nCONNECT = " << cluster.ConnectString(database)
                << " user=bench\n";
    }
    // Has to come before EngineFigures, whose cases look up the P aliases in the file.
    WriteAliases(aliases.str());
    std::cout << "(" << Duration(Now() - start) << ")" << std::endl;
    EngineFigures(
        {"PostgreSQL", "P", "pg-first", "pg-scroll", "single-row mode",
         [&cluster](int power) { return cluster.ConnectString(Database(power)) + " user=bench"; },
         sizes_.Powers});
    // Comes after EngineFigures because it rewrites the alias file without the P aliases. The
    // password is still in the environment here, as the script cases and psql both need it.
    PostgresScriptFigures(cluster);
    ::unsetenv("PGPASSWORD");
}

// MariaDB's ODBC driver reads a whole result before the first row is handed over, so its
// first-row figures stop at the scrolled size; the native driver streams, so its go on to the
// largest table, beside the same loop over Connector/C.
void TSuite::MariaDbFigures() {
    std::cout << "Starting a MariaDB server and filling its tables…" << std::endl;
    const double start = Now();
    TMariaDbServer server;
    const std::string password = RandomPassword();
    // ScrollPower is the last entry, which makes it both the largest first-row size and the size
    // scrolled.
    const std::vector<int> odbcPowers = {sizes_.Powers.front(), sizes_.ScrollPower};
    std::vector<int> nativePowers = {sizes_.Powers.front(), sizes_.ScrollPower,
                                     sizes_.Powers.back()};
    // std::unique drops only neighbouring duplicates, which is enough in an ascending list. The
    // full sizes give 4, 6, 7 unchanged; the short ones give 3, 4, 4, which becomes 3, 4, so that
    // no table is created twice.
    nativePowers.erase(std::unique(nativePowers.begin(), nativePowers.end()), nativePowers.end());
    // Captures the server and the password by reference and is also handed on as a RawSource, so
    // it may be called only while both locals exist.
    auto connect = [&](int power) {
        return "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + std::to_string(server.Port()) +
               ";DATABASE=" + Database(power) + ";UID=bench;PWD=" + password;
    };
    std::ostringstream aliases;
    server.CreateUser("bench", password, Database(nativePowers.front()));
    for (int power : nativePowers) {
        // IF NOT EXISTS lets this pass for the first database too, whose name was already given to
        // CreateUser. The grant names the same loopback host as the connections use, since MariaDB
        // matches accounts by user and host.
        server.Sql("CREATE DATABASE IF NOT EXISTS " + Database(power) + ";\nGRANT ALL ON " +
                   Database(power) + ".* TO 'bench'@'127.0.0.1';");
        // USE stands in the same batch as the table's SQL, so the table lands in the database of
        // its own size.
        server.Sql("USE " + Database(power) + ";\n" + MariaDbTableSql("bench", Rows(power)));
        aliases << "[M" << power << "]\nDRIVER = ODBC\nCONNECT = " << connect(power) << "\n";
        // Unlike the ODBC aliases these hold no password; MYSQL_PWD is set before the first cases
        // that open them.
        aliases << "[N" << power
                << "]\nDRIVER = MARIADB\nUSER NAME = bench\nSERVER = 127.0.0.1:" << server.Port()
                << "\nDATABASE = " << Database(power) << "\n";
    }
    // Dumps are replayed into a database of their own, so the tables they were taken from stay as
    // they were for the later dumps.
    server.Sql("CREATE DATABASE restored;\nGRANT ALL ON restored.* TO 'bench'@'127.0.0.1';");
    aliases << "[MDUMP]\nDRIVER = ODBC\nCONNECT = "
            << "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" << server.Port()
            << ";DATABASE=restored;UID=bench;PWD=" << password << "\n";
    aliases << "[NDUMP]\nDRIVER = MARIADB\nUSER NAME = bench\nSERVER = 127.0.0.1:" << server.Port()
            << "\nDATABASE = restored\n";
    WriteAliases(aliases.str());
    std::cout << "(" << Duration(Now() - start) << ")" << std::endl;
    EngineFigures({"MariaDB over ODBC", "M", "odbc-first", "odbc-scroll", "ODBC block fetch",
                   connect, odbcPowers});
    ::setenv("MYSQL_PWD", password.c_str(), 1); // the client's own way, off its command line
    EngineFigures({"MariaDB through Connector/C", "N", "mariadb-first", "mariadb-scroll",
                   "mysql_use_result",
                   [&](int power) { return std::to_string(server.Port()) + " " + Database(power); },
                   nativePowers});
    // Cuts each dump out of the scrolled table by id, so no table of DumpPower rows is needed: the
    // full sizes create 10^4, 10^6 and 10^7 rows here, but not the 10^5 that are dumped.
    const auto dumpOf = [&](int power) {
        return server.Dump(Database(sizes_.ScrollPower),
                           {"--where=id <= " + std::to_string(Rows(power))});
    };
    // --no-defaults is accepted only as the first option. It keeps option files on the machine
    // from changing how the client behaves.
    const std::vector<std::string> client = {
        "mariadb", "--no-defaults", "-ubench", "-h127.0.0.1", "-P" + std::to_string(server.Port()),
        "restored"};
    DumpFigure("mariadb-dump of " + Power(sizes_.DumpPower) + " rows", dumpOf(sizes_.DumpPower),
               "MDUMP", client, "≤ 1.2×", 1.2);
    // The smaller dump goes first on purpose, because each one overwrites the same file and the
    // figure after the loop needs the larger.
    for (int power : {sizes_.DumpPower, sizes_.ScrollPower})
        DumpFigure("mariadb-dump of " + Power(power) + " rows, through Connector/C", dumpOf(power),
                   "NDUMP", client, "≤ 1.1×", 1.1);
    // The largest dump, which the figure before left in the file.
    FileFigure("a mariadb-dump of " + Power(sizes_.ScrollPower) + " rows, through Connector/C",
               DumpFile(), "NDUMP", client, "≤ 1.1×");
    ::unsetenv("MYSQL_PWD");
}

// One case is enough because start-log times all three variants in turn within one process. With
// medians of 1 ms raw, 1.2 ms for ExecSQL and 5 ms logged, the rows show 5, 1.2 and 3.8 times the
// raw time.
void TSuite::StartFigures() {
    const TCaseRun run = Case({"start-log", "LOG", std::to_string(sizes_.QuickRuns)});
    const double raw = run.Figure("raw_seconds");
    const double exec = run.Figure("exec_seconds");
    const double logged = run.Figure("logged_seconds");
    Add({"Start: a one-row UPDATE through LoggedExecSQL vs sqlite3_exec alone", Duration(logged),
         Duration(raw), Ratio(logged / raw), "", "", "", ""});
    Add({"  of it, the query's ExecSQL (no log) vs sqlite3_exec", Duration(exec), Duration(raw),
         Ratio(exec / raw), "", "", "", ""});
    Add({"  of it, the log append and its flush to disk vs sqlite3_exec", Duration(logged - exec),
         Duration(raw), Ratio((logged - exec) / raw), "", "", "", ""});
}

void TSuite::ScriptFigures() {
    const std::string runs = std::to_string(sizes_.ScriptRuns);
    const std::string script = Script(sizes_.ScriptStatements);
    // The shell gets a database file of its own, so neither side works on tables the other has
    // left behind. The words after the number of runs are the command that shell-script executes.
    const auto [start, shell] =
        Pair({"script-start", "SCRIPT", script, runs},
             {"shell-script", script, runs, "sqlite3", (run_ / "home/shell.sqlite").string()},
             sizes_.ScriptRounds);
    const double ratio = start.Figure("seconds") / shell.Figure("seconds");
    Add({"Start on " + Count(sizes_.ScriptStatements) + " INSERTs in one transaction (" +
             Mebibytes(static_cast<double>(fs::file_size(script))) +
             "), SQLite, vs sqlite3 db < script",
         Duration(start.Figure("seconds")), Duration(shell.Figure("seconds")), Ratio(ratio),
         "≤ 1.2×", Within(ratio, 1.2), Mebibytes(start.PeakRss), Mebibytes(shell.PeakRss)});

    // The small script takes the place of ours and the large one that of the baseline, so the
    // names are swapped against the usual order and the ratio is large over small.
    const auto [small, large] =
        Pair({"script-start", "SCRIPT", Script(sizes_.SmallScriptStatements), runs},
             {"script-start", "SCRIPT", script, runs}, sizes_.ScriptRounds);
    // Both sets of sizes have ten times as many statements in the large script, so linear cost
    // gives 10, and the limit of 11 leaves a tenth for anything that grows faster.
    const double growth = large.Figure("seconds") / small.Figure("seconds");
    Add({"Start, SQLite, " + Count(sizes_.ScriptStatements) + " vs " +
             Count(sizes_.SmallScriptStatements) + " statements",
         Duration(large.Figure("seconds")), Duration(small.Figure("seconds")), Ratio(growth),
         "≤ 11×", Within(growth, 11), Mebibytes(large.PeakRss), Mebibytes(small.PeakRss)});

    FileFigure(Count(sizes_.FileScriptStatements) + " INSERTs in one transaction, SQLite",
               Script(sizes_.FileScriptStatements), "SCRIPT",
               {"sqlite3", (run_ / "home/shell.sqlite").string()}, "≤ 1.1×");

    // The variant that ends in a SELECT, because both sides need rows to read; the raw loop throws
    // unless it gets its full 256.
    const std::string open = Script(sizes_.OpenScriptStatements, true);
    const std::string quick =
        std::to_string(sizes_.QuickRuns); // an "Open" takes a fraction of a second
    const auto [ours, raw] =
        Pair({"script-open", "SCRIPT", open, quick},
             {"raw-sqlite-script", (run_ / "home/raw.sqlite").string(), open, quick});
    const double openRatio = ours.Figure("seconds") / raw.Figure("seconds");
    Add({"Open on " + Count(sizes_.OpenScriptStatements) +
             " INSERTs ending in a SELECT, SQLite, vs the raw prepare + step loop",
         Duration(ours.Figure("seconds")), Duration(raw.Figure("seconds")), Ratio(openRatio),
         "≤ 1.5×", Within(openRatio, 1.5), Mebibytes(ours.PeakRss), Mebibytes(raw.PeakRss)});
}

// Replaces the aliases of the caller's tables with SCRIPTPG, but the databases themselves remain
// in the cluster and are dumped from here. PGPASSWORD must be set by the caller.
void TSuite::PostgresScriptFigures(const TPgCluster& cluster) {
    cluster.Sql("CREATE DATABASE script OWNER bench;");
    const std::string connect = cluster.ConnectString("script") + " user=bench";
    WriteAliases("[SCRIPTPG]\nDRIVER = POSTGRES\nCONNECT = " + connect + "\n");
    const std::string runs = std::to_string(sizes_.ScriptRuns);
    const std::string script = Script(sizes_.ScriptStatements);
    // The script appears twice for the baseline: shell-script opens the first as standard input,
    // while psql reads the one after -f. -X keeps a personal psqlrc from taking part.
    const auto [start, psql] =
        Pair({"script-start", "SCRIPTPG", script, runs},
             {"shell-script", script, runs, "psql", "-X", "-q", "-f", script, "-d", connect},
             sizes_.ScriptRounds);
    const double ratio = start.Figure("seconds") / psql.Figure("seconds");
    Add({"Start on " + Count(sizes_.ScriptStatements) +
             " INSERTs in one transaction, PostgreSQL, vs psql -X -q -f script",
         Duration(start.Figure("seconds")), Duration(psql.Figure("seconds")), Ratio(ratio),
         "≤ 0.5×", Within(ratio, 0.5), Mebibytes(start.PeakRss), Mebibytes(psql.PeakRss)});

    // pg_dump's own output, made to replay again and again: its objects dropped first.
    const std::vector<std::string> psqlFile = {"psql", "-X",    "-q", "-v",      "ON_ERROR_STOP=1",
                                               "-d",   connect, "-f", DumpFile()};
    // The psql command names the path of DumpFile, not a particular dump, so the same command
    // serves each figure below once the file has been rewritten. ON_ERROR_STOP turns a failed
    // statement into a non-zero exit, which shell-script reports as an error.
    DumpFigure("pg_dump (COPY) of " + Power(sizes_.ScrollPower) + " rows",
               cluster.Dump(Database(sizes_.ScrollPower), {"--clean", "--if-exists"}), "SCRIPTPG",
               psqlFile, "≤ 1.1×", 1.1);
    // Uses the smaller table, as --inserts writes a statement for each row where COPY sends the
    // rows as one stream.
    DumpFigure("pg_dump --inserts of " + Power(sizes_.DumpPower) + " rows",
               cluster.Dump(Database(sizes_.DumpPower), {"--clean", "--if-exists", "--inserts"}),
               "SCRIPTPG", psqlFile, "≤ 0.5×", 0.5);

    // Three md5 texts of 32 characters make 96 bytes a row in column t alone, so 9,000,000 rows
    // come to 864 MB before the other columns and separators.
    cluster.Sql("CREATE DATABASE gigabyte OWNER bench;\n\\connect gigabyte\nSET ROLE bench;\n"
                "CREATE TABLE big AS SELECT i, md5(i::text) || md5((i + 1)::text) || "
                "md5((i + 2)::text) AS t, now() AS at FROM generate_series(1, " +
                std::to_string(sizes_.FileDumpRows) + ") i;");
    // Written directly and not through DumpFigure, which would also load the dump into the editor.
    // It replaces the --inserts dump that was in the file.
    std::ofstream(DumpFile(), std::ios::binary)
        << cluster.Dump("gigabyte", {"--clean", "--if-exists"});
    // The dump is complete by now and is replayed into the script database, so the source can go
    // and free its space before the copies are loaded.
    cluster.Sql("DROP DATABASE gigabyte;");
    FileFigure("a pg_dump (COPY) of " + Count(sizes_.FileDumpRows) + " rows", DumpFile(),
               "SCRIPTPG", psqlFile, "≤ 1.1×");
}

// One path for all dumps: each new one replaces the last, so a figure has to run before the next
// dump is written.
std::string TSuite::DumpFile() const {
    return (run_ / "dump.sql").string();
}

// "Start" on a dump in the editor beside the engine's own client run on the same file.
void TSuite::DumpFigure(const std::string& name, const std::string& dump, const std::string& alias,
                        const std::vector<std::string>& shell, const std::string& target,
                        double limit) {
    const std::string file = DumpFile();
    // The temporary stream closes at the end of the statement, so the whole dump is in the file
    // before either side opens it.
    std::ofstream(file, std::ios::binary) << dump;
    ClientFigure("Start on a " + name + " (" + Mebibytes(static_cast<double>(dump.size())) + ")",
                 {"script-start", alias, file, std::to_string(sizes_.ScriptRuns)}, file, shell,
                 target, limit);
}

TCaseRun TSuite::ClientFigure(const std::string& figure, const std::vector<std::string>& ours,
                              const std::string& file, const std::vector<std::string>& shell,
                              const std::string& target, double limit) {
    // Follows the order shell-script reads: standard input, number of runs, then the command. For
    // psql this gives shell-script, the file, 2, psql and its options. The shell list must not be
    // empty, as its first word is also the name in the figure.
    std::vector<std::string> baseline = {"shell-script", file, std::to_string(sizes_.ScriptRuns)};
    baseline.insert(baseline.end(), shell.begin(), shell.end());
    const auto [run, client] = Pair(ours, baseline, sizes_.ScriptRounds);
    const double ratio = run.Figure("seconds") / client.Figure("seconds");
    Add({figure + ", vs " + shell.front(), Duration(run.Figure("seconds")),
         Duration(client.Figure("seconds")), Ratio(ratio), target, Within(ratio, limit),
         Mebibytes(run.PeakRss), Mebibytes(client.PeakRss)});
    // Returned so that FileFigure can judge the peak memory of the same runs without running the
    // case again.
    return run;
}

// The limit on time is fixed at 1.1 in the call below, so the target text that is passed in has to
// say the same.
void TSuite::FileFigure(const std::string& name, const std::string& file, const std::string& alias,
                        const std::vector<std::string>& shell, const std::string& target) {
    const double size = static_cast<double>(fs::file_size(file));
    const TCaseRun run = ClientFigure(
        "Zaženi datoteko ... on " + name + " (" + Mebibytes(size) + ")",
        {"file-start", alias, file, std::to_string(sizes_.ScriptRuns)}, file, shell, target, 1.1);
    const double above = run.PeakRss - consoleFloor_;
    // The target is an absolute amount, not the printed ratio: with a floor of 60 MiB, a peak of
    // 130 MiB counts as 70 and passes whatever the size of the file. That shows the file is not
    // held in memory as a whole.
    Add({"  its peak memory above an idle console process", Mebibytes(above), Mebibytes(size),
         Ratio(above / size), "≤ 100 MiB", Within(above, 100.0 * 1024 * 1024), "", ""});
}

void TSuite::ConsoleFigures() {
    // Start-up is timed by the parent, from before the process starts to its first paint.
    const auto [ours, qt] = Pair({"start-up"}, {"start-up-qt"}, sizes_.StartUpRounds);
    Add({"Start-up to the first shown window vs an empty Qt window",
         Duration(ours.Figure("shown_at")), Duration(qt.Figure("shown_at")),
         Ratio(ours.Figure("shown_at") / qt.Figure("shown_at")), "", "", Mebibytes(ours.PeakRss),
         Mebibytes(qt.PeakRss)});

    const std::string file = SqlFile(sizes_.SqlFileBytes);
    const std::string size = Megabytes(sizes_.SqlFileBytes);
    const auto [load, loadQt] = Pair({"load-sql", file, std::to_string(sizes_.LongRuns)},
                                     {"load-sql-qt", file, std::to_string(sizes_.LongRuns)});
    Add({"Load a " + size + " .sql file into the editor vs QFile + setPlainText",
         Duration(load.Figure("seconds")), Duration(loadQt.Figure("seconds")),
         Ratio(load.Figure("seconds") / loadQt.Figure("seconds")), "", "", Mebibytes(load.PeakRss),
         Mebibytes(loadQt.PeakRss)});
    // The plain editor stands in the first place here, so the ratio below divides the second
    // result by the first.
    const auto [plain, highlighted] =
        Pair({"load-sql", file, std::to_string(sizes_.LongRuns), "plain"},
             {"load-sql", file, std::to_string(sizes_.LongRuns)});
    const double loadRatio = highlighted.Figure("seconds") / plain.Figure("seconds");
    Add({"Load a " + size + " .sql file: the editor highlighting vs not",
         Duration(highlighted.Figure("seconds")), Duration(plain.Figure("seconds")),
         Ratio(loadRatio), "≤ 1.3×", Within(loadRatio, 1.3), Mebibytes(highlighted.PeakRss),
         Mebibytes(plain.PeakRss)});
    const auto [typedPlain, typed] =
        Pair({"type-at-end", file, std::to_string(sizes_.QuickRuns), "plain"},
             {"type-at-end", file, std::to_string(sizes_.QuickRuns)});
    const double typeRatio = typed.Figure("seconds") / typedPlain.Figure("seconds");
    // The ratio is shown for information; what is checked is the time itself, 0.001 seconds for a
    // key, because a ratio of two tiny times says little about a delay one could notice.
    Add({"A key typed at the end of a " + size + " text, until drawn: highlighting vs not",
         Duration(typed.Figure("seconds")), Duration(typedPlain.Figure("seconds")),
         Ratio(typeRatio), "≤ 1 ms (no delay)", Within(typed.Figure("seconds"), 0.001), "", ""});

    const std::string big = SqlFile(sizes_.BigSqlFileBytes);
    // One process each: a load of 100 MB takes seconds, and a process holds one at a time.
    const auto [loadBig, loadBigQt] = Pair({"load-sql", big, "1"}, {"load-sql-qt", big, "1"}, 1);
    Add({"Load a " + Megabytes(sizes_.BigSqlFileBytes) +
             " .sql file into the editor vs QFile + setPlainText",
         Duration(loadBig.Figure("seconds")), Duration(loadBigQt.Figure("seconds")),
         Ratio(loadBig.Figure("seconds") / loadBigQt.Figure("seconds")), "≤ 1.2×",
         Within(loadBig.Figure("seconds") / loadBigQt.Figure("seconds"), 1.2),
         Mebibytes(loadBig.PeakRss), Mebibytes(loadBigQt.PeakRss)});

    // The two cases differ only in the number of history lines, so a ratio near 1 means that
    // adding a block costs the same however long the history already is.
    const TCaseRun full =
        Case({"history", std::to_string(sizes_.HistoryLines), std::to_string(sizes_.QuickRuns)});
    const TCaseRun empty = Case({"history", "0", std::to_string(sizes_.QuickRuns)});
    const double ratio = full.Figure("seconds") / empty.Figure("seconds");
    Add({"Open + history block at " + Count(sizes_.HistoryLines) +
             " history lines vs at a few lines",
         Duration(full.Figure("seconds")), Duration(empty.Figure("seconds")), Ratio(ratio),
         "≤ 1.5× (no growth)", Within(ratio, 1.5), Mebibytes(full.PeakRss),
         Mebibytes(empty.PeakRss)});
}

void TSuite::ExportFigures() {
    const std::string alias = std::string("S").append(std::to_string(sizes_.ScrollPower));
    const std::string file = (data_ / TableFile(sizes_.ScrollPower)).string();
    const std::string runs = std::to_string(sizes_.LongRuns);
    const auto [copy, raw] = Pair({"grid-copy", alias, runs}, {"sqlite-copy", file, runs});
    // Counts of cells and values must agree before the times are compared; otherwise a copy that
    // skipped something would look fast.
    if (copy.Figure("cells") != raw.Figure("cells") ||
        copy.Figure("values") != raw.Figure("values"))
        throw std::runtime_error("the grid copied other values than the engine holds");
    const double copyRatio = copy.Figure("seconds") / raw.Figure("seconds");
    Add({"Copy all rows to the clipboard (Open, select all, copy), SQLite, " +
             Power(sizes_.ScrollPower) + " rows × 8, vs a loop writing the same text",
         Duration(copy.Figure("seconds")), Duration(raw.Figure("seconds")), Ratio(copyRatio), "",
         "", Mebibytes(copy.PeakRss), Mebibytes(raw.PeakRss)});

    const auto [csv, shell] = Pair({"grid-csv", alias, (run_ / "grid.csv").string(), runs},
                                   {"sqlite3-csv", file, (run_ / "shell.csv").string(), runs});
    const double csvRatio = csv.Figure("seconds") / shell.Figure("seconds");
    // The baseline's memory is taken from child_rss, since the sqlite3 shell runs as a child of
    // the case and the case's own peak would not show it.
    Add({"Save as CSV (Open, read to the end, write), SQLite, " + Power(sizes_.ScrollPower) +
             " rows × 8, vs sqlite3 -csv",
         Duration(csv.Figure("seconds")), Duration(shell.Figure("seconds")), Ratio(csvRatio),
         "≤ 1.5×", Within(csvRatio, 1.5), Mebibytes(csv.PeakRss),
         Mebibytes(shell.Figure("child_rss"))});
    // The rows the grid holds are what scrolling to the end grows by; saving may add one block.
    const TCaseRun scroll = Case({"grid-scroll", alias, runs});
    // Both growths start from the memory before opening, so what is left is the rows held. If
    // scrolling grows by 200 MiB and saving by 203, the ratio is 1.015, within the 1.02 allowed.
    const double saved = csv.PeakRss - csv.Figure("rss_before");
    const double held = scroll.PeakRss - scroll.Figure("rss_before");
    Add({"Memory while saving as CSV: peak growth vs scrolling to the end (the grid's rows)",
         Mebibytes(saved), Mebibytes(held), Ratio(saved / held), "≤ 1.02× (one block; RSS noise)",
         Within(saved / held, 1.02), "", ""});
    // The exported files hold the whole table twice over, so they are removed now and not left to
    // fill the temporary directory during the server figures.
    fs::remove(run_ / "grid.csv");
    fs::remove(run_ / "shell.csv");
}

// Writes a Markdown table whose eight columns follow the order of TRow's fields; a new field needs
// its column in the heading, the rule line and the loop.
void TSuite::PrintTable() const {
    std::cout
        << "\n| Figure | VEDRUN | Baseline | Ratio | Target | Met | Peak RSS VEDRUN | Peak RSS "
           "baseline |\n|---|---|---|---|---|---|---|---|\n";
    for (const TRow& row : rows_)
        std::cout << "| " << row.Figure << " | " << row.Ours << " | " << row.Baseline << " | "
                  << row.Ratio << " | " << row.Target << " | " << row.Met << " | " << row.OurPeak
                  << " | " << row.BasePeak << " |\n";
    std::cout << std::flush;
}

// MakeData goes first because the figures read its files, and Floors comes before ScriptFigures,
// the first to need consoleFloor_. The server groups come last, since they replace the extra
// aliases. An exception from any step skips the closing table.
void TSuite::Run() {
    Machine();
    MakeData();
    Floors();
    SqliteFigures();
    StartFigures();
    ScriptFigures();
    ConsoleFigures();
    ExportFigures();
    PostgresFigures();
    MariaDbFigures();
    PrintTable();
}
} // namespace

// Returns 0 once all figures have run; a missed target shows only in the printed text. Leaving the
// function destroys the suite and with it the temporary directory.
int RunSuite(const fs::path& data, const TSizes& sizes) {
    TSuite suite(data, sizes);
    suite.Run();
    return 0;
}
