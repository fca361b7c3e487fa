// The English titles and names the indicators show, registered for the ids
// the string table does not hold (a loaded resource table keeps its own,
// translated texts).
#pragma once

void RegisterIndicatorTexts();
