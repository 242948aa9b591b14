// The standard descriptors made safe before anything else opens a file: a program started with
// descriptor 0, 1 or 2 closed would otherwise hand that number to the first file or socket it
// opens, and its messages would end up inside a trace, a picture or the X connection.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (reading on 0, writing on 1
// and 2). The first thing main does, before any file or socket is opened. False when one
// stays closed (no /dev/null): the caller then ends at once, as nothing it writes is safe.
bool OpenClosedStandardDescriptors();

// write(2) to an output, where a pipe or fifo whose reader has gone fails with EPIPE, which the
// output reports (status 2 and a message), instead of ending the process with SIGPIPE. The
// signal that write raises is taken back; one sent from outside still ends the process.
ssize_t WriteWithoutBrokenPipeSignal(int descriptor, const void* bytes, std::size_t size);

}  // namespace host
