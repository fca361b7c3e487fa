/*
 * Answers small questions for a page's commands from plain inputs: string tests, the halves of a
 * "title~file" entry, a caption, a print size. No function depends on an earlier call.
 */
#include "pages/fullpage/page_commands.h"

#include "platform/textconv.h"
#include "platform/trim.h"

bool ServiceGrants(std::string_view service, size_t position) {
  // The zero test comes first because position - 1 would wrap for 0. With service "01", position 2
  // is granted and position 3, past the end, is not.
  return position > 0 && service.size() >= position && service[position - 1] == '1';
}

std::string ContextMenuSymbol(const std::string& contextSymbol) {
  if (GadgetTextToLong(contextSymbol) > 0) return "H" + contextSymbol;
  return contextSymbol;
}

std::string RelatedPageTitle(const std::string& entry) { return entry.substr(0, entry.find('~')); }

std::string RelatedPageFile(const std::string& entry) {
  const size_t tilde = entry.find('~');
  return tilde == std::string::npos ? entry : entry.substr(tilde + 1);
}

std::string PageCaptionFor(const CPageCaptionInput& in) {
  if (in.warrantPage) {
    // The Chinese name of warrants, in Big5.
    static const std::string kWarrants = "\xBB{\xAA\xD1\xC3\xD2";
    if (in.uiLanguage == 1) return "WT";
    return in.gbSystem ? Big5ToGB(kWarrants) : kWarrants;
  }
  const std::string chineseShown = in.gbSystem ? Big5ToGB(in.chineseTitle) : in.chineseTitle;
  const std::string& tab = in.tabTitle;
  const auto named = [&tab](const std::string& name) { return !name.empty() && tab == name; };
  // An empty name never matches, even against an empty tab title. The Chinese title is tried both
  // as stored and as GB.
  if (named(in.pageFileName) || named(in.englishTitle) || named(in.chineseTitle) || named(Big5ToGB(in.chineseTitle)))
    return in.uiLanguage == 1 ? in.englishTitle : chineseShown;
  if (!in.currentSymbol.empty()) return std::string(TrimRight(in.currentSymbol));
  return tab;
}

CGadgetSize PrintLogicalSize(int pageWidth) {
  // Width 1016 gives 1024 by 768; a width between the bands, such as 900, falls to 640 by 480.
  if (pageWidth >= 1000 && pageWidth <= 1024) return {1024, 768};
  if (pageWidth >= 700 && pageWidth <= 800) return {800, 600};
  return {640, 480};
}

std::string SignalFileForMarket(std::string_view market) {
  if (GadgetEqualNoCase(market, "HK")) return "hkse_signal.dat";
  if (GadgetEqualNoCase(market, "KL")) return "klse_signal.dat";
  return {};
}
