#pragma once

class TCancelSignal;

// One wait of a non-blocking connect: until the client library's socket is ready for `events`
// (poll's), at most `milliseconds` (-1: no bound), unless the cancel is raised first, which
// gives the connect up (ConnectCancelled). The events that came; 0 when the time ran out. On the
// call thread.
short AwaitConnectSocket(int socket, short events, const TCancelSignal& cancel, int milliseconds);
