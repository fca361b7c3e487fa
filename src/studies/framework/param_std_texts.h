// The English texts of the parameter pages' labels and lists, registered
// for the ids the string table does not hold yet (a loaded resource table
// keeps its own, translated texts).
#pragma once

void RegisterStudyParamTexts();
