// Standard input, output and error as the program may be started with them: closed, a pipe
// nobody reads any more or one nobody reads yet, a file at its size limit; and the one line the
// program says on standard error. Only the layer's .cpp files see it.
#pragma once

#include <string_view>

// Opens each of descriptors 0-2 that is closed on /dev/null, so that the first file or socket
// opened cannot take its number and receive what is written to standard error; makes a write to
// a pipe without a reader, or to a file at its size limit, fail instead of ending the program;
// and makes a write to a full pipe on standard output or error fail instead of waiting.
void GuardStandardStreams();

// "smoothing: " then `problem` on standard error, then exit code 1 at once: the state that failed
// is not to be trusted with taking anything down.
[[noreturn]] void FailToRun(std::string_view problem);
// The same line for a problem the program goes on with.
void Tell(std::string_view problem);
