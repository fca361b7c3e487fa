// A small captioned window with a list of transactions (time, volume,
// price, B/A) and a status line. The main frame makes it hidden at start;
// a full page that shows it can hide and clear it again.
#pragma once

#include <QtWidgets/QWidget>
#include <functional>

class CCVListCtrl;
class QLabel;

class CTodayTradesWnd : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kId = 699;

  CTodayTradesWnd();
  // Made over `parent`, hidden; false when a part could not be made.
  bool Create(QWidget* parent);
  // Empties the list and the status text.
  void Clear();
  // The owner's hide (its close box asks it); without one the close box
  // does nothing.
  void SetOwnerHide(std::function<void()> hide) { m_ownerHide = std::move(hide); }
  bool HasOwnerHide() const { return static_cast<bool>(m_ownerHide); }

  CCVListCtrl* List() const { return m_list; }
  QLabel* Status() const { return m_status; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  CCVListCtrl* m_list = nullptr;
  QLabel* m_status = nullptr;
  int m_nLineHeight = 20;
  std::function<void()> m_ownerHide;
};
