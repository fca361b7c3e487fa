// The chart data list's view of the studies: which rows a study lists, in
// which colours and under which labels, and the value of a line at a bar.
#pragma once

// Installs it for every chart view (the terminal does it at start-up).
void InstallStudyReadout();
