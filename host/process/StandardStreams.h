#pragma once
// A program started with stdin, stdout or stderr closed (`>&-`, `2>&-`) would hand those numbers to
// the first files it opens, and its messages would land in them. Each program calls this first thing
// in main: a closed one is opened on /dev/null, and output meant for a closed stdout is known lost.
// On Windows the three are also made binary, stdout and stderr buffered, and the console shows output
// as UTF-8 until the program ends.
namespace virdanix::host::process {

void OpenClosedStandardStreams();

// Whether stdout was closed when the program started: what it was to receive is lost, a failure to say.
bool StdoutWasClosed();

}  // namespace virdanix::host::process
