// The full page's files: the context its stored forms are read and written
// in, asking the server for a newer copy of a page file the page list names,
// and what a page just read could not show.
#pragma once

#include <memory>
#include <string>

#include "pages/fullpage/page_file.h"

class CCorvantiView;
class CFullPageGadgetSite;

// The server's month and year once taken over, else the exchange's.
CFuturesDate ServerFuturesDate();

class CFullPageFiles {
 public:
  // `view` holds the base section and is where failures are said; `page`,
  // `language` and `editMode` are the view's, read at each use.
  CFullPageFiles(CCorvantiView& view, CFullPageGadgetSite& site, const std::unique_ptr<CFullPage>& page,
                 const int& language, const bool& editMode);
  CFullPageFiles(const CFullPageFiles&) = delete;
  CFullPageFiles& operator=(const CFullPageFiles&) = delete;

  // The context of a read or write of the page's section; `legacy`, when
  // given, is told whether the base section was in the older form.
  CPageFileContext MakeContext(const std::string& archiveName, bool* legacy);
  // Asks the server for a newer copy of a page file when the list says so.
  void CheckPageRevision(const std::string& fileName, bool fileFound);
  // The page took the file's name: it asks as a read does, unless a read
  // of this file asked already.
  void CheckTakenFileName(const std::string& name);
  // Pictures of bitmap gadgets that could not be read are named in the
  // status bar.
  void ReportPictureErrors();

 private:
  CCorvantiView& m_view;
  CFullPageGadgetSite& m_site;
  const std::unique_ptr<CFullPage>& m_page;
  const int& m_language;
  const bool& m_editMode;
  // The page last checked by a read, until the frame names the page's file.
  std::string m_revisionAsked;
  int m_requestCounter = 0;
};
