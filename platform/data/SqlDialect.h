#pragma once

// How an engine quotes and comments, so that the layer sees its text as the engine does: what
// the parameter check skips, where a statement ends, what the editor colours as a string.
struct TSqlDialect {
    bool BackslashEscapes = false; // '…' and "…" take \' escapes (MariaDB, MySQL)
    bool EscapeStrings = false;    // E'…' takes backslash escapes (PostgreSQL)
    bool DollarQuotes = false;     // $tag$…$tag$ (PostgreSQL)
    bool NestedComments = false;   // /* /* */ */ (PostgreSQL, SQL Server)
    bool HashComments = false;     // # to the end of the line (MariaDB, MySQL)
    bool DashBlank = false;        // -- opens a comment only before a blank, a control character
                                   // or the end (MariaDB, MySQL): 5--1 is 5 - -1
    bool CodeComments = false;     // /*! … */ and /*M! … */ hold code the server runs (MariaDB,
                                   // MySQL)
    bool CompoundBodies = false;   // CREATE TRIGGER … BEGIN …; END: the body's semicolons end
                                   // nothing (SQLite, PostgreSQL's BEGIN ATOMIC, MariaDB)
    bool ControlBlocks = false;   // IF, LOOP, REPEAT, WHILE … END IF … in bodies, and BEGIN NOT
                                  // ATOMIC blocks (MariaDB)
    bool ArraySlices = false;     // a colon inside [ ] takes a slice, [1:2], [a:b] (PostgreSQL)
    bool BracketNames = false;    // [name] (SQLite, SQL Server, desktop-database files)
    bool BacktickNames = false;   // `name` (SQLite, MariaDB, MySQL)
    bool QuestionMarkers = false; // ? is a parameter marker the layer must refuse (ODBC)
    bool PsqlScripts = false;     // psql's backslash command lines, and COPY … FROM STDIN with
                                  // its data lines after it (PostgreSQL)
    bool MariaDbScripts = false;  // the mariadb client's lines: DELIMITER, the sandbox line and
                                  // its commands (MariaDB, MySQL)
    bool operator==(const TSqlDialect&) const = default;
};

// The dialects of the built-in drivers.
const TSqlDialect& SqliteDialect();
const TSqlDialect& PostgresDialect();
const TSqlDialect& MariaDbDialect();
