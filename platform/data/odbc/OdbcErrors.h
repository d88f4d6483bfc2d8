#pragma once
#include "DatabaseError.h"

#include <sql.h>

// The handle's diagnostic records as the layer's error: their texts without the components'
// bracketed names, one record a line, and the first record's SQLSTATE.
EDatabaseError DiagnosticError(SQLSMALLINT type, SQLHANDLE handle);

// SQLSTATE class 08: the connection is gone (08S01 link failure, 08003 not open, …).
bool IsConnectionLoss(const EDatabaseError& error);
