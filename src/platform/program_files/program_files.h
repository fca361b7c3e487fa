// The program files that the terminal's update and the launcher hand over to
// each other: their names and the one folder both look in. The two programs
// share nothing else, and the launcher links this alone.
//
// The terminal keeps a verified new version of itself under
// NewVersionName(kMainProgram) in the program folder; the launcher, at its
// next start, puts it in place of kMainProgram there (keeping the former one
// under OldVersionName) and starts it.
#pragma once

#include <array>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace programfiles {

// The program files of the three editions, in the order the launcher swaps
// them. Only the first, the terminal itself, is ever started.
inline constexpr std::array<std::string_view, 3> kEditions{"Cv32", "Cv32-E", "Cv32-C"};
inline constexpr std::string_view kMainProgram = kEditions[0];
inline constexpr std::string_view kLauncher = "Cv32Launcher";

// A new version waiting for the launcher...
std::string NewVersionName(std::string_view program);
// ...the previous version the launcher keeps...
std::string OldVersionName(std::string_view program);
// ...and a download still in progress.
std::string LeftoverName(std::string_view program);

// True for any name the launcher acts on or starts: an edition's program, its
// waiting, kept or partly downloaded version, and the launcher itself. A
// file under such a name may only come from the terminal's checked update.
bool IsProgramFileName(std::string_view name);

// The last-modified time of the program file running now (the kernel's own
// name of it, not a path that may lead elsewhere); nothing when it cannot be
// read. With a system-wide install this is the installed terminal's.
std::optional<std::time_t> RunningProgramTime();

// The program folder: $CORVANTI_HOME when set, else $XDG_DATA_HOME/corvanti
// (only an absolute value counts), else ~/.local/share/corvanti. Nothing is
// created here.
std::filesystem::path ProgramFolderPath();
// The settings folder by the same rule: $CORVANTI_HOME, else
// $XDG_CONFIG_HOME/corvanti, else ~/.config/corvanti.
std::filesystem::path SettingsFolderPath();

}  // namespace programfiles
