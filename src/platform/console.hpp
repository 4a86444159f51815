// Printing to the terminal that started the program. The Windows program is a GUI
// program, so the system gives it no console of its own; what it prints on the
// command line's behalf goes to its starter's console.
#pragma once

namespace marovela::platform {

// Makes standard output and standard error reach the console of the process that
// started this one, where they lead nowhere: a stream redirected to a file or a
// pipe is kept as it is, and without a parent console nothing changes. Only for
// output that answers the command line (the version text): a program attached to
// a console ends when that console is closed. Main thread, before printing.
void use_parent_console();

}  // namespace marovela::platform
