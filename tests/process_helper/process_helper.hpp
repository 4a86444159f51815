// The one OS-specific step of the test helper program.
#pragma once

namespace marovela::testing {

// Starts a copy of this program (at `self`) that sleeps `milliseconds` and inherits
// this program's standard streams. Answers false when it can't.
bool start_sleeping_copy(const char* self, int milliseconds);

}  // namespace marovela::testing
