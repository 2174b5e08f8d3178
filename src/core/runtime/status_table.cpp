/*
 * Holds the message texts for the runtime's own codes and the range index through which
 * find_message in status.cpp reaches them. A look-up finds the range that contains the code, then
 * walks that table from the top until the code matches or the closing row ends it. The texts are
 * templates filled in by expand, not by printf: a "%" and one letter take the next argument, while
 * a width as in "%5d" would be copied literally. Reordering the directives of a text therefore
 * means reordering the arguments in the callers that pass them.
 */
#include "core/runtime/status.h"

// The runtime's message table, one table per class; each ends with code 0. The class follows
// from the code's range and never appears in a composed text.

namespace {

// KEM-E
const kem_message kem_errors[] = {
    {10002, "An entry already exists for the new name."},
    {10004, "Node %s has been disconnected, cannot synchronise\n"},
    {10006, "Command aborted because of timeout"},
    {10008, "Command aborted by operator (ctrl C)"},
    {10010, "Error reading command file"},
    {10012, "Syntax Error, command line is incomplete."},
    {10014, "Error writing extraction file"},
    {10016, "Syntax Error, No Command Verb or not fully specified."},
    {10018, "Ambiguous Command, specify more characters."},
    {10020, "Syntax Error, No Such Command"},
    {10022, "Command Dispatch Error, Invalid combination."},
    {10024, "Command aborted by unexpected event, report it."},
    {10026, "Communications message of %d bytes exceeds maximum (%d)\n"},
    {10028, "This command is disabled."},
    {10030, "This command is illegal at this time."},
    {10032, "Failed to load system map\n"},
    {10034, "Failed to store system map\n"},
    {10036, "Failed to reconfigure system map\n"},
    {10038, "Invalid Syntax for LAN address\n"},
    {10040, "Node %s has terminated, status %d\n"},
    {10042, "Application %s has terminated, status %d\n"},
    {10044, "File access error, %d, on %s (%s)\n"},
    {10046, "File access has timed out, implies disk failure.\n"},
    {10048, "File has invalid organisation\n"},
    {10050, "File %s has wrong record size, expected %d, got %d\n"},
    {10052, "File open error, insufficient memory\n"},
    {10054, "Primary and Shadow copies of file have different structures\n"},
    {10056, "All copies of the file %s are in error states\n"},
    {10058, "Invalid Date\n"},
    {10060, "Invalid Time\n"},
    {10062, "Primary or standby node must not be an end-node\n"},
    {10064, "Invalid Operator Console designation, not 1..12 \n"},
    {10066, "%s standby is taking over\n"},
    {10068, "Request Aborted, too many retransmissions.\n"},
    {10070, "Invalid message format, recvd id %d\n"},
    {10072, "System Map (or this allocation) is full"},
    {10074, "Failed to connect to node %s, status %d\n"},
    {10076, "Comms Medium is not available"},
    {10078, "File is not available"},
    {10080, "Broadcast Group is not defined"},
    {10082, "Memory Area is not available"},
    {10084, "Node is not available"},
    {10086, "Parameter is not defined"},
    {10088, "Application is not available"},
    {10090, "You are not attached to the monitor."},
    {10092, "Entity is already active"},
    {10094, "You are not connected to the monitor."},
    {10096, "Statistics gathering is not enabled for this entity\n"},
    {10098, "This command can only executed on a main node\n"},
    {10100, "Entity is executing on a different node\n"},
    {10102, "Entity is not currently executing\n"},
    {10104, "Application names must be unique to 13 chars.\n"},
    {10106, "Not Yet Supported\n"},
    {10108, "Map File Version is OLD.\n"},
    {10110, "Map File Version is NEWER.\n"},
    {10112, "Out of memory, unable to execute request."},
    {10114, "%s standby has taken over\n"},
    {10116, "Application %s has failed, status %d, restarting\n"},
    {10118, "Received wrong ack from %s %s, got %u, want %u\n"},
    {10120, "Continuing after wait\n"},
    {10122, "Re-gained Session with %s %s\n"},
    {10124, "Received unexpected message %u from %s,%u,%u\n"},
    {10126, "Lost Session with %s %s\n"},
    {10128, "Received unexpected ack from %s %s, got %u, last was %u\n"},
    {10130, "Output queue too long to %s %s, waiting\n"},
    {10132, "Unable to create thread, too many threads."},
    {10134, "Unexpected message %d from %s %d %d"},
    {10134, "Unexpected message %d from %s %d %d"}, // stands twice; look-ups find the first
    {0, nullptr},
};

// KEM-F
const kem_message kem_fatals[] = {
    {10138, "System parameter %s has invalid value\n"},
    {10140, "Application Bug Detected, Invalid Call.\n"},
    {10142, "IPC read error %d\n"},
    {10144, "%s, Internal memory area %s is corrupt\n"},
    {10146, "Network Monitor has terminated\n"},
    {10148, "File id %d has not been opened\n"},
    {10150, "File %s has no current record\n"},
    {10152, "File %s does not have a record locked\n"},
    {10154, "File %s is not open for write access\n"},
    {10156, "File %s is of wrong type (isam/direct) for operation\n"},
    {10158, "Mailbox %s unexpectedly already exists\n"},
    {10160, "Attempt to write to unmapped memory \n"},
    {10162, "Shared Memory Area %s is not defined \n"},
    {10164, "Write request of %d bytes is too big, max is %d \n"},
    {10166, "System Map file is inaccessible\n"},
    {10168, "KEM System monitor is NOT Available\n"},
    {10170, "Process is on the wrong node\n"},
    {10172, "System Map already open, is VIDEVA already running.\n"},
    {10174, "Lock Timeout\n"},
    {10176, "Map File Version is INVALID\n"},
    {10180, "KEM System NOT Installed.\n"},
    {10182, "KEM System Closed.\n"},
    {0, nullptr},
};

// KEM-I
const kem_message kem_infos[] = {
    {10186, "System Close Down\n"},
    {10188, "An Operator is already online\n"},
    {10190, "Throttle or Buffers too low, monitor has increased it.\n"},
    {0, nullptr},
};

// KEM-W
const kem_message kem_warnings[] = {
    {10194, "Unrecognised trace item %s\n"},
    {10196, "Command Parameter Unused, %s\n"},
    {10198, "Command Switch Unused, %s\n"},
    {0, nullptr},
};

// FM-E
const kem_message fm_errors[] = {
    {10202, "The form file is full, re-initialise.\n"},
    {10204, "Command disallowed during form edit.\n"},
    {10206, "No form has been selected.\n"},
    {10208, "Specified form(s) does not exist.\n"},
    {10210, "Error while writing to output file.\n"},
    {10212, "Form already exists.\n"},
    {0, nullptr},
};

// FM-F
const kem_message fm_fatals[] = {
    {10218, "Bugcheck, module already initialised\n"},
    {10220, "Bugcheck, no form has yet been selected\n"},
    {10222, "Form File has not been initialised\n"},
    {10224, "Cannot find named field %s to go to.\n"},
    {10226, "Error reading form file.\n"},
    {10228, "Error writing to form file.\n"},
    {10232, "The forms file is innaccessible.\n"},
    {10234, "The form file record chains are inconsistent.\n"},
    {10236, "Incompatible release number in form file\n"},
    {0, nullptr},
};

// FM-I
const kem_message fm_infos[] = {
    {10240, "The form file is empty.\n"},
    {0, nullptr},
};

// FM-W
const kem_message fm_warnings[] = {
    {10244, "The position/size is stupid, forced to hidden\n"},
    {0, nullptr},
};

} // namespace

// A row is found only if its code lies within its class's bounds here, so a new code beyond them
// needs the range widened, without overlapping a neighbour. Code 10144 skips the first range,
// matches 10137 to 10183 and is found in kem_fatals; 10184 lies between two ranges and gets the
// platform's text. The number of rows must equal KEM_MESSAGE_CLASSES: a missing row would be
// zero-filled, and code 0 would then match its range 0 to 0 and follow a null table. The extern
// declaration in status.h is what makes this const array visible to status.cpp.
const kem_message_range kem_message_table[KEM_MESSAGE_CLASSES] = {
    {10001, 10135, "KEM-E", kem_errors}, {10137, 10183, "KEM-F", kem_fatals},
    {10185, 10191, "KEM-I", kem_infos},  {10193, 10199, "KEM-W", kem_warnings},
    {10201, 10213, "FM-E", fm_errors},   {10215, 10237, "FM-F", fm_fatals},
    {10239, 10241, "FM-I", fm_infos},    {10243, 10247, "FM-W", fm_warnings},
};
