// Standard input, output and error as the program may be started with them: closed, or a pipe
// nobody reads any more. Only the layer's .cpp files see it.
#pragma once

// Opens each of descriptors 0-2 that is closed on /dev/null, so that the first file or socket
// opened cannot take its number and receive what is written to standard error; and makes a write
// to a pipe without a reader fail instead of ending the program.
void GuardStandardStreams();
