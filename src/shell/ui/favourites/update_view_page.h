// "My Favorites": the page in which the user edits the favourite page files
// of the favourites bar. It works on a copy and hands it back only on Apply,
// so cancelling the sheet leaves the caller's list as it was.
#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QListWidget;
class QPushButton;

class CUpdateViewPage : public QWidget {
  Q_OBJECT

 public:
  enum : int { kListId = 1333, kAddId = 297, kRemoveId = 298 };

  explicit CUpdateViewPage(QWidget* parent = nullptr);

  // Copies the caller's list (full paths) and remembers it for Apply.
  void SetList(std::vector<std::string>* list);
  // Fills the list box from the working copy.
  void OnInitDialog();
  void OnAdd();
  void OnRemove();
  // Gives the working copy back to the caller's list, when one was set.
  void OnApply();

  const std::vector<std::string>& WorkingCopy() const { return m_files; }
  QListWidget* List() const { return m_pList; }

 private:
  QListWidget* m_pList = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pRemove = nullptr;
  std::vector<std::string> m_files;
  std::vector<std::string>* m_pCallerList = nullptr;
};

// The property sheet of the page: true when closed with OK (the list was
// updated), false when cancelled. `run` shows the sheet (tests answer it).
bool RunFavouritesSheet(QWidget* parent, std::vector<std::string>& list,
                        const std::function<int(QDialog&)>& run = nullptr);
