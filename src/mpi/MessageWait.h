#pragma once

#include <mpi.h>

#include <functional>

// Blocking receives that do not busy-poll a core. Some MPI implementations
// spin inside a blocking receive; a process that waits for a message (the
// master between replies, an idle worker, a worker waiting for its incumbent
// answer) would then burn a whole core. Instead the message is probed for,
// with short sleeps in between that back off from a few microseconds to about
// a millisecond, and received only once it is there. Message order is that of
// a plain blocking receive.

// Waits until a message from `source` (a rank or MPI_ANY_SOURCE) with `tag`
// can be received, then receives `count` items of `type` into `buffer`.
// Returns the rank the message came from.
int receiveWhenReady(void* buffer, int count, MPI_Datatype type, int source, int tag);

int receiveInt(int source, int tag);
double receiveDouble(int source, int tag);

// Waits the same way until a message from `source` with `tag` is waiting,
// without receiving it, and calls `keepWaiting` after every probe that finds
// nothing (at least every millisecond or so): returns true once the message is
// there, false as soon as `keepWaiting` returns false.
bool awaitMessage(int source, int tag, const std::function<bool()>& keepWaiting);
