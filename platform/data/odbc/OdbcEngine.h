#pragma once
#include "SqlDialect.h"

#include <string>

// What the connection knows of the engine behind an ODBC driver, by the name the driver gives it
// (SQL_DBMS_NAME) or, before connecting, the driver's own name: how it quotes, whether it
// takes several statements as one batch, and how its driver reads comments and text.
struct TOdbcEngine {
    const TSqlDialect* Dialect = nullptr;
    // The engine takes a part of several statements as one batch (SQL Server's and Sybase's,
    // whose batches scope their variables); the others get one statement at a time.
    bool Batches = false;
    // The driver takes a ? or a ; inside a comment for a marker or a statement's end (SQLite's):
    // a statement goes to it without the comments around it.
    bool MisreadsComments = false;
    // The driver reports no result set for a statement made only of code comments (/*! … */)
    // and leaves the one the server sends unread, so the next statement crashes it (MariaDB's):
    // "Open" refuses such a statement, and "Start" one that may return rows, before anything of
    // the text is sent.
    bool HidesCodeResults = false;
    // The driver crashes when asked for a further result after a CREATE whose body holds
    // semicolons (MariaDB's, without the multi-statement option); such a statement has its one
    // result only, so none is asked for.
    bool FailsAfterBodies = false;
    // The engine places a syntax error as "near 'text' at line n" of the statement (MariaDB's):
    // the failure points there and shows the line, as the other engines' failures do.
    bool PlacesNearLine = false;
    // The driver hands the text of the narrow calls (SQLExecDirect) to the engine byte for byte
    // (psqlODBC's ANSI build, psqlodbca.so), so a file in any encoding, or with raw bytes, reaches
    // the engine as it stands. The others seen here do not, on a connection made through the wide
    // calls: psqlODBC's Unicode build and MariaDB's take the bytes for Latin-1 and send their
    // UTF-8.
    bool NarrowKeepsBytes = false;
};

// The engine's facts, with those of the driver's file as SQL_DRIVER_NAME gives it, where known.
TOdbcEngine OdbcEngine(const std::string& dbmsName, const std::string& driverFile = {});

// The statement that makes the engine's session refuse to change data, for an alias's
// READ ONLY = YES; empty where VEDRUN knows none for the engine.
std::string ReadOnlyStatement(const TOdbcEngine& engine);

// The session's setting that the driver sends and reads text by, which a file may change for
// what follows it (a pg_dump of a LATIN2 database sets client_encoding so); empty where none is
// known.
std::string TextSetting(const TOdbcEngine& engine);

// Whether the engine's driver only reads, though it does not say so (MDB Tools').
bool OnlyReads(const std::string& dbmsName);
