// The OS-specific steps of the test helper program.
#pragma once

namespace marovela::testing {

// Starts a copy of this program (at `self`) that sleeps `milliseconds` and inherits
// this program's standard streams. Answers false when it can't.
bool start_sleeping_copy(const char* self, int milliseconds);

// Makes standard output and standard error pass bytes unchanged (no CR added).
void use_binary_streams();

}  // namespace marovela::testing
