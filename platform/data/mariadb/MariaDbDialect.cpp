#include "SqlDialect.h"

// MariaDB's and MySQL's reading of a text, whichever way reaches the server.
const TSqlDialect& MariaDbDialect() {
    static const TSqlDialect dialect{.BackslashEscapes = true,
                                     .HashComments = true,
                                     .DashBlank = true,
                                     .CodeComments = true,
                                     .CompoundBodies = true,
                                     .ControlBlocks = true,
                                     .BacktickNames = true,
                                     .MariaDbScripts = true};
    return dialect;
}
