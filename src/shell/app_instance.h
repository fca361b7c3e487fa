// The single-instance rule: one running terminal per user and program
// folder. The first start listens on a local socket in the user's runtime
// folder; a second start sends it kActivateMessage and ends. The socket
// lives only in a folder no other user can enter, and only a socket of this
// user counts as a running terminal: another user must not be able to stop
// the terminal from starting, nor hear what it says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The only message the running terminal accepts on its socket.
inline constexpr std::string_view kActivateMessage = "activate";

// The socket's file name: the user's id and a hash of the program folder,
// so that a test's temporary program folder never reaches the user's own
// running terminal.
std::string SingleInstanceSocketName(unsigned userId, const std::filesystem::path& programFolder);

// A real folder (not a link) of the effective user that gives group and
// others no rights at all.
bool IsPrivateFolder(const std::filesystem::path& folder);

// The folder of the single-instance socket: `runtimeFolder` (the user's
// runtime folder) when it is private; else the folder "run" below the
// settings folder, made with mode 0700 (ours with wider rights is narrowed
// to 0700). Never a shared folder: nullopt, with the reason in `why`, when
// neither can be had.
std::optional<std::filesystem::path> SingleInstanceFolder(const std::filesystem::path& runtimeFolder,
                                                          const std::filesystem::path& settingsFolder,
                                                          std::string* why = nullptr);

// Whether `path` is a socket of the effective user in a private folder: the
// only kind another running terminal of this user can have made.
bool IsOwnInstanceSocket(const std::filesystem::path& path);
