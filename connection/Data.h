#pragma once
#include "Database.h"

// The connection module: holds the program's one database connection, DB, with its settings.
// Created by the application after the console window and freed before it.
class TD {
public:
    TD();
    ~TD();
    TD(const TD&) = delete;
    TD& operator=(const TD&) = delete;
    TDatabase DB;

    // Asks for an alias and (re)opens DB on it; true when DB is connected afterwards.
    bool ConnectToAlias();
};

extern TD* D;
