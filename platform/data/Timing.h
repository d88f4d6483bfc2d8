#pragma once
#include <chrono>

// Every length of time that a database call, its wait and its cancel go by, from the call thread
// to the toolkit's wait (which includes this; the layer itself knows no window), so that each is
// read beside those it must fit with. The modification log's lock has its own retry pause in
// platform/system (AppendFile.cpp), below this layer. Tests never depend on these: they wait for
// what they look for.

// --- The wait for a call ---

// Most calls end within this: the waiting thread spins so long and then never sleeps.
inline constexpr std::chrono::microseconds kEndSpin{200};
// Calls come in runs (a result's close, then the next open), and waking a sleeping thread costs
// more than a short call: the call thread awaits the next call this long awake, and its caller
// the thread's way out of a call.
inline constexpr std::chrono::microseconds kLinger{1000};
// A call that ends this soon is waited for without an event loop: it costs no turn of the loop,
// and a pause this short is not seen.
inline constexpr std::chrono::milliseconds kQuiet{2};
// "Izvajanje" shows for a call that outlasts this: a shorter one would only flash.
inline constexpr std::chrono::milliseconds kRunningWindowAfter{500};
// How often "Izvajanje" shows the time and the statement.
inline constexpr std::chrono::milliseconds kRunningWindowTick{200};
// A window closed while a message box is up closes once the box is gone, looked at this often.
inline constexpr std::chrono::milliseconds kCloseRetry{50};

// --- A cancel ---

// How long a cancel may go unanswered before the connection may be dropped under the call
// ("Prekini povezavo", or a close of the window): a server that answers takes a cancel within a
// moment.
inline constexpr std::chrono::seconds kCancelAnswerTime{3};
// How often a close asked for during a cancel looks whether the connection may now be dropped.
inline constexpr std::chrono::milliseconds kDropCheck{200};
// How long PostgreSQL's cancel request is awaited before the next statement goes, so that a
// cancel asked for one statement does not land on the next; also the wait of a half-read result's
// close. Below kCancelAnswerTime: a request that takes longer is one the server does not answer.
inline constexpr std::chrono::seconds kPgCancelAnswer{2};
// The same for MariaDB's KILL QUERY, which goes over a second connection: its connect and each
// of its reads and writes are bounded too, so a kill that cannot get through ends by itself.
inline constexpr std::chrono::seconds kMariaDbKillAnswer{2};
inline constexpr std::chrono::seconds kMariaDbKillConnect{10};
inline constexpr std::chrono::seconds kMariaDbKillIo{5};

// --- A connect ---

// How long a driver has to end a connect on its own after a cancel, and past the alias's limit,
// before the layer gives it up and leaves it to its thread (TCallThread::Connect).
inline constexpr std::chrono::milliseconds kCancelGrace{500};
inline constexpr std::chrono::seconds kLimitGrace{2};
// How often the connect's watch looks at the call and the clock: the graces above are kept to
// within this.
inline constexpr std::chrono::milliseconds kWatchStep{50};
// How long the program's end waits for a connect it gave up on that is still inside its driver:
// one whose server went away returns within a moment; one still waiting on a server that never
// answers is not waited for, and the process ends at once, before the driver's library goes.
inline constexpr std::chrono::seconds kAbandonedAtExit{2};
// The pauses between the attempts of a retried connect grow from the first to the longest: long
// enough that a refused connect does not spin, short enough that a promoted standby is found
// within a second of taking writes.
inline constexpr std::chrono::milliseconds kRetryFirstPause{100};
inline constexpr std::chrono::milliseconds kRetryLongestPause{1000};

// --- Results and scripts ---

// How often the grid takes the rows read in the background while they come: often enough to
// look continuous, seldom enough to cost the reading nothing.
inline constexpr std::chrono::milliseconds kArrivalsLook{40};
// Within a run of plain INSERTs, PostgreSQL's pipeline has the server hand back its results at
// least this often (and every 64 statements), so that the statement counted as running is near
// the one the server runs.
inline constexpr std::chrono::milliseconds kFlushSpacing{20};
// How long an SQLite statement waits for another writer's lock before it fails with "database is
// locked".
inline constexpr std::chrono::milliseconds kSqliteBusyTimeout{2000};
