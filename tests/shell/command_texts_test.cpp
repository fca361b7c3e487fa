// The texts of the main frame's commands: the prompt/tooltip split, and the
// table's texts in the three languages.
#include "shell/command_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/strings.h"
#include "platform/textconv.h"

namespace CV_TEST_NS {

TEST(CommandTexts, PromptAndTipSplitAtTheFirstLineBreak) {
  const struct {
    const char* text;
    const char* prompt;
    const char* tip;
  } cases[] = {
      {"Connects or Disconnects to Network\nConnect or Disconnect", "Connects or Disconnects to Network",
       "Connect or Disconnect"},
      {"Edit Full Page\n Copy", "Edit Full Page", "Copy"},  // the blank after the break goes
      {"One text", "One text", "One text"},                 // no break: both
      {"a\nb\nc", "a", "b\nc"},                             // only the first break splits
      {"\nTip only", "", "Tip only"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const cmdtext::CPromptTip split = cmdtext::SplitPrompt(c.text);
    EXPECT_EQ(split.prompt, c.prompt) << c.text;
    EXPECT_EQ(split.tip, c.tip) << c.text;
  }
}

// Every command speaks every language: a menu text, a prompt and a tip, and
// in Chinese real Big5 or GB text that differs from the English one.
TEST(CommandTexts, EveryCommandHasItsTextsInTheThreeLanguages) {
  cmdtext::RegisterCommandTexts();
  const auto commands = cmdtext::Commands();
  ASSERT_GT(commands.size(), 100u);
  for (int command : commands) {
    const cmdtext::CPromptTip english = cmdtext::PromptTip(command, 1);
    for (int language : {1, 2, 3}) {
      const std::string menu = cmdtext::MenuText(command, language);
      const cmdtext::CPromptTip texts = cmdtext::PromptTip(command, language);
      EXPECT_FALSE(menu.empty()) << command << " " << language;
      EXPECT_FALSE(texts.prompt.empty()) << command << " " << language;
      EXPECT_FALSE(texts.tip.empty()) << command << " " << language;
      EXPECT_EQ(texts.tip.find("Command"), std::string::npos) << command;
      if (language == 1) continue;
      // Chinese prompts are Chinese (the tips of the split layouts, "2 X 1",
      // read the same in every language).
      EXPECT_NE(texts.prompt, english.prompt) << command << " " << language;
      const std::string utf8 = language == 2 ? ToUtf8FromBig5(texts.prompt) : ToUtf8FromGB(texts.prompt);
      EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << command << " is not valid in language " << language;
    }
  }
}

TEST(CommandTexts, KnownTextsAndFallbacks) {
  cmdtext::RegisterCommandTexts();
  // The connect button's string and the monitor page's menu texts.
  EXPECT_EQ(cmdtext::PromptTip(10640, 1).prompt, "Connects or Disconnects to Network");
  EXPECT_EQ(cmdtext::PromptTip(10640, 1).tip, "Connect or Disconnect");
  EXPECT_EQ(ToUtf8FromBig5(cmdtext::MenuText(11062, 2)), "刪除一列");
  EXPECT_EQ(ToUtf8FromGB(cmdtext::MenuText(11062, 3)), "删除一列");
  EXPECT_EQ(ToUtf8FromGB(cmdtext::MenuText(11101, 3)), "属性(&P)");
  EXPECT_EQ(cmdtext::PromptTip(33470, 1).prompt, "Show the fullpage for HongKong Stock");
  EXPECT_EQ(cmdtext::MenuText(33196, 2), " 2 X 2");
  // Any other language value is English; an unknown command has no texts.
  EXPECT_EQ(cmdtext::MenuText(10641, 0), "New workspace");
  EXPECT_EQ(cmdtext::MenuText(4242, 1), "");
  EXPECT_TRUE(cmdtext::PromptTip(4242, 1).tip.empty());
}

TEST(CommandTexts, MenuTitles) {
  EXPECT_EQ(cmdtext::MenuTitle(cmdtext::kMenuFile, 1), "&File");
  EXPECT_EQ(ToUtf8FromBig5(cmdtext::MenuTitle(cmdtext::kMenuHelp, 2)), "說明(&H)");
  EXPECT_EQ(ToUtf8FromGB(cmdtext::MenuTitle(cmdtext::kMenuWindow, 3)), "窗口(&W)");
  EXPECT_EQ(cmdtext::MenuTitle(cmdtext::kMenuTitleCount, 1), "");
}

}  // namespace CV_TEST_NS
