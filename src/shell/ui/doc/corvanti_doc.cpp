#include "shell/ui/doc/corvanti_doc.h"

CCorvantiDoc::CCorvantiDoc() = default;
CCorvantiDoc::~CCorvantiDoc() = default;
