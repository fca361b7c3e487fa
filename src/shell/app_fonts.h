// Font names the program and its page files ask for, and the installed
// families that stand in for them on Linux (Liberation for the Latin faces
// whose widths it shares, DejaVu for the others, the WenQuanYi font for the
// Chinese ones, which also has the Latin letters).
// One table: the windows install it at start-up.
#pragma once

#include <string>
#include <vector>

struct FontSubstitution {
  const char* requested;
  std::vector<std::string> families;  // first choice first
};

const std::vector<FontSubstitution>& FontSubstitutionTable();
