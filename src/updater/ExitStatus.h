#pragma once
// The exit statuses of Ethernet_Update, for scripts.
namespace fabrello::updater {

enum ExitStatus : int {
    Exit_Success = 0,
    Exit_Failure = 1,          // anything else (a file that changed under us, an internal error)
    Exit_Usage = 2,            // wrong command line
    Exit_Bad_Hand_Off = 3,     // the hand-off file or a file it names is refused; nothing was sent
    Exit_Not_Answering = 4,    // the device does not answer
    Exit_Refused = 5,          // the device refused a request
    Exit_Verify_Mismatch = 6,  // read-back differs from the file
    Exit_Cancelled = 7,        // the user stopped the transfer
};

} // namespace fabrello::updater
