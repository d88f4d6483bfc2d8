#pragma once
#include "DatabaseError.h"
#include "ScriptPart.h"

#include <libpq-fe.h>

#include <functional>
#include <string_view>

// The client's part of a COPY … FROM STDIN whose data a script holds.

// Streams the data to the server in pieces straight from the text (or from the file's pieces), so
// no copy of a whole COPY's data is made, then ends the COPY; once cancelled, ends it with an error
// instead, which the server rolls back. A connection that fails meanwhile shows in the COPY's
// result.
void SendCopyData(PGconn* conn, const TCopyData& data, const std::function<bool()>& cancelled);

// The COPY's failure, or its cancel, with the data row that the server named ("COPY t, line n"
// in its CONTEXT)
// placed in the user's text: the row's line added to the message, its start as the position
// where the text in hand holds the row.
EDatabaseError CopyRowFailure(const EDatabaseError& error, const TCopyData& data);
