// Fuzz target: a full page of arbitrary bytes, read as a page file on its
// own and as a workspace's full-page section. A page that reads is written
// as a section; that section reads back and writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "pages/fullpage/page_file.h"
#include "platform/archive.h"
#include "shell/view/view_archive_block.h"

namespace {

CPageFileContext Context(CViewArchiveBlock& block) {
  CPageFileContext context;
  context.baseSection = [&block](CArchive& ar) {
    if (ar.IsStoring())
      WriteViewArchiveBlock(ar, block);
    else
      ReadViewArchiveBlock(ar, block);
  };
  context.baseWasLegacy = [&block] { return block.legacyLayout != 0; };
  return context;
}

std::string Section(const CFullPage& page, CViewArchiveBlock& block) {
  CArchive out;
  WritePageSection(out, page, Context(block));
  return out.TakeBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietHome();
  const std::string bytes(fuzz::AsText(data, size));
  for (const bool standalone : {true, false}) {
    CViewArchiveBlock block;
    CFullPage page;
    try {
      CArchive ar(bytes);
      if (standalone)
        ReadObjectPageFile(ar, page, Context(block));
      else
        ReadPageSection(ar, page, Context(block));
    } catch (const CArchiveException&) {
      continue;  // refused cleanly
    }
    FUZZ_CHECK(page.pageFileName.size() <= kMaxPageLine);
    FUZZ_CHECK(!standalone || page.layoutVersion == 9);
    const std::string written = Section(page, block);
    CViewArchiveBlock againBlock;
    CFullPage reread;
    bool read = true;
    try {
      CArchive again(written);
      ReadPageSection(again, reread, Context(againBlock));
      FUZZ_CHECK(again.AtEnd());
    } catch (const CArchiveException&) {
      read = false;
    }
    FUZZ_CHECK(read);
    FUZZ_CHECK(Section(reread, againBlock) == written);
  }
  return 0;
}
