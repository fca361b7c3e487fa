// The template commands read a file the user may have been given, so it is
// read within a bound and checked for its first value before the chart
// sees it; saving writes a temporary file and renames it.
#include "chart/chart_template_commands.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "chart/chart_template.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "shell/app_files.h"

namespace {

// Carries out the save and apply commands between the host's questions, the disk and the chart.
// Applying asks for a path, reads the file within the size bound, compares its first four bytes
// and only then passes the bytes to the chart. Saving goes from the chart's own bytes to an atomic
// write. Failures are told through the host or refused through the chart, but an unreadable
// default template is passed over silently.
constexpr const char* kDefaultTemplate = "default.tpl";
constexpr int kCmdSaveTemplate = 16606;
constexpr int kCmdApplyTemplate = 16607;

}  // namespace

// Without a host the shared null host answers, so callers use the result without a null test.
IChartTemplateHost& CChartTemplateCommands::Host() const {
  static CNullChartTemplateHost nobody;
  return m_host ? *m_host : nobody;
}

void CChartTemplateCommands::ApplyTemplate(const std::string& path) {
  IChartTemplateHost& host = Host();
  const bool chosen = !path.empty();
  const std::filesystem::path file = chosen ? std::filesystem::path(path) : GetProgramFolder() / kDefaultTemplate;
  ReadStatus status = ReadStatus::kOk;
  std::string error;
  const std::optional<std::string> bytes = ReadFileBounded(file, kTemplateMaxBytes, &status, &error);
  if (!bytes) {
    if (chosen) host.Tell("The template " + file.string() + " could not be read: " + error);
    return;
  }
  const auto* head = reinterpret_cast<const unsigned char*>(bytes->data());
  // Assembled low byte first, whatever the machine's byte order: the file must begin EF CD AB 97.
  // The size test comes first, so a shorter file is not read past its end.
  const bool magic = bytes->size() >= 4 &&
                     (static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                      static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24) == kTemplateMagic;
  if (!magic) {
    if (!chosen) {
      // The default template is the program's: put aside, never deleted.
      CheckChartTemplate(GetProgramFolder());
      return;
    }
    if (host.AskYesNo("Bad template file , do you want delete it?")) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    return;
  }
  try {
    m_chart->ApplyTemplateBytes(*bytes, chosen);
  } catch (const CArchiveException& e) {
    host.Tell("The template " + file.string() + " was not applied: " + e.what());
  }
}

void CChartTemplateCommands::OnSaveTemplate() {
  if (!m_chart->HasPriceChart()) {
    m_chart->RefuseCommand(kCmdSaveTemplate, "the chart has no price pane");
    return;
  }
  const std::optional<std::string> asked = Host().AskSavePath();
  // No value means that nobody could be asked; an empty path, below, ends the command without a
  // message.
  if (!asked) {
    m_chart->RefuseCommand(kCmdSaveTemplate, "not available in this version");
    return;
  }
  const std::string& path = *asked;
  if (path.empty()) return;
  std::string error;
  if (!AtomicWriteFile(path, m_chart->BuildTemplate(), &error))
    Host().Tell("The template " + path + " could not be saved: " + error + ". The file on disk was left as it was.");
}

void CChartTemplateCommands::OnApplyTemplate() {
  const std::optional<std::string> path = Host().AskApplyPath();
  if (!path) {
    m_chart->RefuseCommand(kCmdApplyTemplate, "not available in this version");
    return;
  }
  // An empty path must stop here, because ApplyTemplate would take it as the default template.
  if (!path->empty()) ApplyTemplate(*path);
}
