// The single-instance rule: one running terminal per user and program
// folder. The first start listens on a local socket in the user's runtime
// folder; a second start sends it kActivateMessage and ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The only message the running terminal accepts on its socket.
inline constexpr std::string_view kActivateMessage = "activate";

// The socket's file name: the user's id and a hash of the program folder,
// so that a test's temporary program folder never reaches the user's own
// running terminal.
std::string SingleInstanceSocketName(unsigned userId, const std::filesystem::path& programFolder);
