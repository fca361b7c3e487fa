// The objects of a connection and the global data managers that login makes,
// and the disconnect that deletes them again.
//
// Each global pointer below owns its object from the moment it is set until
// TearDownDataManagers deletes it (or the pointer is set again by hand).
#pragma once

// GetTickRequestManager / SetTickRequestManager live with their class.
#include "history/ticks/tick_request_manager.h"

class CCommPort;
class CLinkFramer;
class CPendingNewsBatches;

// The port and framer of the current connection, or null.
CCommPort* GetLinkPort();
void SetLinkPort(CCommPort* port);
CLinkFramer* GetLinkFramer();
void SetLinkFramer(CLinkFramer* framer);

// The headline and search batches being gathered (made at login).
CPendingNewsBatches* GetPendingNewsBatches();
void SetPendingNewsBatches(CPendingNewsBatches* batches);

// Makes the data managers of a connection in this order, each set as its
// global as soon as it exists (a failed allocation leaves that pointer null
// and the next one is still made): symbol directory, quote item table
// (4096 / 8192), horse odds, race data 0 and 1, pair odds, share table,
// field subscription table, news cache (only when none exists), pending
// news batches, news watch manager, tick request manager, history data
// cache, history manager, second history manager, live-bar manager, item
// recorder list. A manager that already exists is left as it is.
void CreateDataManagers();

// The disconnect, in this order: the keep-alive timer stops, the
// data-managers-ready flag is cleared, every connection-state watcher hears
// "offline", the marquee shows the connection-lost notice; then the access
// port manager, symbol directory, the four racing objects, share table,
// field subscription table, quote item table, history data cache, second
// history manager, pending news batches, news watch manager, tick request
// manager, quote client, framer, connection log window, port, live-bar
// manager, item recorder list and history manager are deleted and their
// pointers cleared. The news cache is kept.
void TearDownDataManagers();
