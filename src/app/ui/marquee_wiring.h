// The quote marquee in the composed program: its line in the ticker bar,
// the frame's step, notices and login clearing, and the symbol dialog.
#pragma once

class CMainFrame;
class CMarqueeBar;

// Makes the line in the frame's ticker bar and installs the frame's hooks.
CMarqueeBar* WireMarquee(CMainFrame& frame);
