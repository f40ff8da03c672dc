#pragma once
// The program Ethernet_Update: command line, console mode, window mode.
namespace fabrello::ui {

// Ethernet_Update [--console] [--handoff FILE] [--screenshots DIR]
//   --console         progress as lines on the terminal, no window
//   --handoff FILE    the hand-off file (default: Ethernet_Update.xml beside the program)
//   --screenshots DIR save the window during and after the transfer into DIR
// Returns the exit status of updater/ExitStatus.h.
int Run_Updater(int argc, char** argv);

} // namespace fabrello::ui
