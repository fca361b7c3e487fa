// CBrowserAddressBar: the 34-pixel bar of the browser page: back, forward,
// stop, refresh and favourites buttons and the address box with its
// history.
#pragma once

#include <QtWidgets/QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pages/browser/browser_page.h"

class CCorvantiViewBrowser;
class CIconButton;
class QComboBox;
class QMenu;

class CBrowserAddressBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;
  static constexpr int kBoxLeft = 114;
  static constexpr int kBoxTop = 6;
  static constexpr int kBoxDropHeight = 154;
  enum ECommand : int {
    kCmdAddressBox = 22,
    kCmdForward = 24,
    kCmdBack = 26,
    kCmdStop = 28,
    kCmdRefresh = 30,
    kCmdFavorites = 32,
    kCmdAddFavorite = 5632,
  };
  enum EString : int {
    kIdsBackward = 34110,
    kIdsForward = 34111,
    kIdsStop = 34112,
    kIdsRefresh = 34113,
    kIdsFavorite = 34114,
    kIdsAddToFavorite = 34115,
  };

  explicit CBrowserAddressBar(QWidget* parent = nullptr);

  // Makes the buttons and the address box (holding `saved`, in order) and
  // reads the favourites from `favorites`.
  void CreateBar(CCorvantiViewBrowser* page, const std::vector<std::string>& saved,
                 const std::filesystem::path& favorites);
  // Shows the text, lists its normalised form unless the text is listed,
  // and navigates there.
  void SetAddress(const std::string& text);
  int FindInHistory(int start, const std::string& text) const { return m_history.FindInHistory(start, text); }
  std::string GetHistoryEntry(int index) const { return m_history.GetHistoryEntry(index); }
  const CBrowserHistory& History() const { return m_history; }
  void ResizeAddressBox(int pageWidth);
  // Rebuilds the favourites menu from the kept folder.
  void BuildFavorites();

  // ---- commands ----
  void OnBrowseCommand(int id);
  void OnAddToFavorites();
  void OnFavorite(int index);
  void OnAddressEnter();
  void OnHistorySelected(int index);

  QComboBox* AddressBox() const { return m_box; }
  QMenu* FavoritesMenu() const { return m_menu; }
  CIconButton* Button(int id) const;
  const CFavorites& Favorites() const { return m_favorites; }

  static void RegisterStrings();

  // The name question of "Add to Favorite...": `name` starts as the page's
  // title; false when the user cancels. A line-edit dialog unless a test
  // puts its own answer in place (null puts the dialog back).
  using NameQuestion = std::function<bool(QWidget* parent, const QString& caption, QString& name)>;
  static void SetNameQuestion(NameQuestion question);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The box's entries from the history.
  void FillBox();
  void FillMenu(QMenu* menu, const CFavoriteMenu& level);
  void NavigateTo(const std::string& address);

  CCorvantiViewBrowser* m_page = nullptr;
  std::array<CIconButton*, 5> m_buttons{};
  QComboBox* m_box = nullptr;
  QMenu* m_menu = nullptr;
  CBrowserHistory m_history;
  CFavorites m_favorites;
  std::filesystem::path m_folder;
};
