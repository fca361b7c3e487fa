// The study sheets and the insert-study commands in the composed program:
// the sheets run as the studies make them, and a new study takes the
// indicators' parameters from its sheet.
#pragma once

class IStudySheetHost;
class IStudyCommandHost;

// Both outlive every window (they keep nothing of a composition).
IStudySheetHost& ProgramStudySheets();
IStudyCommandHost& ProgramStudyCommands();
