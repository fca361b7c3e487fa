// The rules a view class name read from a workspace, tab or page file must
// pass before it is looked up: the files can come from the server.
#pragma once

#include <string>
#include <string_view>

// Longest class name a file may name.
inline constexpr size_t kMaxViewClassName = 64;

// A C++ identifier of at most kMaxViewClassName bytes.
bool IsValidViewClassName(std::string_view name);

// The text that tells the user which kind of view could not be made.
std::string MissingViewClassMessage(std::string_view name);
