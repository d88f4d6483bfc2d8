#pragma once
#include "DatabaseError.h"

#include <sql.h>

// The handle's diagnostic records as the layer's error: their texts without the components'
// bracketed names, one record a line, and the first record's SQLSTATE.
EDatabaseError DiagnosticError(SQLSMALLINT type, SQLHANDLE handle);

// SQLSTATE class 08: the connection is gone (08S01 link failure, 08003 not open, …).
bool IsConnectionLoss(const EDatabaseError& error);

// How a driver refuses a part it lacks: a statement attribute (HY092 unknown, HYC00 not
// implemented) or a function (IM001).
bool LacksAttribute(const EDatabaseError& error);
bool LacksFunction(const EDatabaseError& error);
// SQLGetInfo of a type the driver does not know (HY096) or has not implemented (HYC00).
bool LacksInformation(const EDatabaseError& error);

// Whether the handle holds a diagnostic record: a driver may fail a call and say nothing.
bool HasDiagnostic(SQLSMALLINT type, SQLHANDLE handle);
