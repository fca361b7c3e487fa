// The user and the main frame as a monitor page's rules reach them, shared
// by the page and its floating copies (each passes its own view).
#pragma once

#include <string>

#include "pages/monitor/ui/monitor_view.h"

class CCorvantiView;
class QWidget;

// An error box with OK over `parent`.
void ShowMonitorError(QWidget* parent, const std::string& text);
// A symbol was typed offline: unless a connection is up or under way, asks
// whether to connect (string 10278) and starts connecting on Yes, through
// the page's host.
bool OfferMonitorConnect(QWidget* parent, CCorvantiViewMonitor::IHost& host);
// A notice for the marquee (kind 69) and the status bar.
void PostMonitorNotice(CCorvantiView& view, const std::string& text);
// The alert sound; with `updateSound` only when the update-sound setting is on.
void PlayMonitorSound(CCorvantiView& view, bool updateSound);
