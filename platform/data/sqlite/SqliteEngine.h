#pragma once

// Sets the engine up once for the process, before its first connection: it then keeps no
// statistics of its memory. It counted every allocation under a lock of the whole process, for
// figures that nobody reads, and with the engine on a thread of its own that lock is taken with
// an atomic operation each time: a tenth of the time a statement takes to compile.
void SetUpSqliteEngine();
