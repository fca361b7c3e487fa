/*
 * Holds the one line monitor of the program and lends its plain pointer to ports, which is why
 * stopping takes it off the current port before deleting it.
 */
#include "link/connect/line_trace.h"

#include <memory>

#include "link/client/data_managers.h"
#include "link/datalink/line_monitor.h"
#include "link/ports/comm_port.h"

namespace {

std::unique_ptr<CLineMonitor>& Monitor() {
  static std::unique_ptr<CLineMonitor> monitor;
  return monitor;
}

}  // namespace

CLineMonitor* GetLineMonitor() { return Monitor().get(); }

CLineMonitor& StartLineTrace() {
  if (!Monitor()) {
    Monitor() = std::make_unique<CLineMonitor>();
    if (CCommPort* port = GetLinkPort()) port->SetMonitor(Monitor().get());
  }
  return *Monitor();
}

void StopLineTrace() {
  if (!Monitor()) return;
  // A port that carries some other monitor keeps it.
  if (CCommPort* port = GetLinkPort(); port && port->GetMonitor() == Monitor().get()) port->SetMonitor(nullptr);
  Monitor().reset();
}

void AttachLineTrace(CCommPort& port) {
  if (Monitor()) port.SetMonitor(Monitor().get());
}
