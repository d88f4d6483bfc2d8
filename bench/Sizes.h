#pragma once
#include <vector>

// How much the suite measures, and how often. The full sizes give the figures of README.md; the
// short ones run every figure on small data, once, so that CI sees the whole suite run through.
struct TSizes {
    int QuickRuns;           // runs in a case of a fraction of a second
    int LongRuns;            // runs in a case that scrolls to the end or loads the file
    int Rounds;              // processes of a figure, each in turn with its baseline's
    int StartUpRounds;       // start-up: processes of one run each
    std::vector<int> Powers; // the tables of 10^p rows, for the first-row figures
    int ScrollPower;         // the table scrolled, copied, saved and dumped
    int DumpPower;           // the rows of the dumps of INSERTs
    long long SqlFileBytes;
    long long BigSqlFileBytes;
    long long HistoryLines;
    long long ScriptStatements; // a dump's shape: INSERTs in one transaction
    long long SmallScriptStatements;
    long long OpenScriptStatements;
    long long FileScriptStatements; // run from the disk
    long long FileDumpRows;         // a pg_dump, run from the disk
    int ScriptRuns;                 // runs of "Start" on a dump in each process, after its warm-up
    int ScriptRounds; // processes of a "Start" figure, each in turn with its baseline's
};

inline const TSizes kFullSizes{.QuickRuns = 21,
                               .LongRuns = 5,
                               .Rounds = 5,
                               .StartUpRounds = 7,
                               .Powers = {4, 5, 6, 7},
                               .ScrollPower = 6,
                               .DumpPower = 5,
                               .SqlFileBytes = 10'000'000,
                               .BigSqlFileBytes = 100'000'000,
                               .HistoryLines = 100'000,
                               .ScriptStatements = 200'000,
                               .SmallScriptStatements = 20'000,
                               .OpenScriptStatements = 10'000,
                               .FileScriptStatements = 2'670'000, // 205 MiB
                               .FileDumpRows = 9'000'000,         // 1.1 GiB
                               .ScriptRuns = 2,
                               .ScriptRounds = 3};
// The script that ends in a SELECT needs the rows an open reads.
inline const TSizes kShortSizes{.QuickRuns = 3,
                                .LongRuns = 1,
                                .Rounds = 1,
                                .StartUpRounds = 1,
                                .Powers = {3, 4},
                                .ScrollPower = 4,
                                .DumpPower = 3,
                                .SqlFileBytes = 100'000,
                                .BigSqlFileBytes = 1'000'000,
                                .HistoryLines = 1'000,
                                .ScriptStatements = 2'000,
                                .SmallScriptStatements = 200,
                                .OpenScriptStatements = 1'000,
                                .FileScriptStatements = 20'000,
                                .FileDumpRows = 10'000,
                                .ScriptRuns = 1,
                                .ScriptRounds = 1};
