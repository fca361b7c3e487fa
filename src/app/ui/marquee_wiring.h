// The quote marquee in the composed program: its line in the ticker bar.
// The frame reaches it through the program's frame services.
#pragma once

class CMainFrame;
class CMarqueeBar;

// Makes the line in the frame's ticker bar.
CMarqueeBar* WireMarquee(CMainFrame& frame);
