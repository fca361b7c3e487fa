// The line monitor of the connections: made when the user opens the line
// trace, attached to the connection's port and to every port a connect
// makes while it lives, and taken off the ports again when the trace ends,
// so nothing is traced while nobody looks.
#pragma once

class CCommPort;
class CLineMonitor;

// The running monitor, or null.
CLineMonitor* GetLineMonitor();
// Makes the monitor when there is none and attaches it to the current port.
CLineMonitor& StartLineTrace();
// Detaches the monitor from the current port and deletes it.
void StopLineTrace();
// A new port takes the running monitor (nothing when none runs).
void AttachLineTrace(CCommPort& port);
