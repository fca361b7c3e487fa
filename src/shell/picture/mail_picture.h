// Names and texts of the page picture that is saved as PNG and mailed.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// The address stamped into every picture.
inline constexpr const char* kPictureAddress = "www.larkspire.net";

// The proposed file name: "<tab name>.PNG", or "CV32.PNG" for a view outside
// a tab. Characters a file name cannot hold become '_'.
std::string PictureFileName(const std::string& tabName);
// "[address] YYYY-MM-DD HH:MM:SS".
std::string PictureCaption(const std::string& address, const std::tm& localTime);

// The question after saving and the notice when no mail program exists, in
// the code page of the interface language (1 English, 2 Big5, 3 GB).
std::string MailQuestionText(int language);
std::string NoMailProgramText(int language);

// The desktop's mail handler, looked up in PATH; empty when there is none.
std::filesystem::path FindMailHandler(const std::string& pathVariable);
// Its arguments for a new message with the picture attached.
std::vector<std::string> MailHandlerArguments(const std::filesystem::path& picture);
