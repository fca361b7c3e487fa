// The column chooser's rules without its window: the two lists of column
// captions (what can still be added, and the page's columns in order), the
// buttons' states, and the page's new column list on OK.
//
// A line that came from the page's own columns keeps its field id: some
// fields share their caption with another field (the limit columns and the
// futures month), and mapping them back by caption would silently turn them
// into that other field. Lines added from the catalogue are mapped by their
// catalogue position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the chooser asks of the page about its column catalogue.
class IMonitorColumnSource {
 public:
  virtual ~IMonitorColumnSource() = default;
  // Whether catalogue position p can be added.
  virtual bool IsOfferedPosition(int position) const = 0;
  // The caption of field f.
  virtual std::string ColumnTitle(uint16_t field) const = 0;
  // The field of position code c (128 + position).
  virtual uint16_t FieldOfCode(uint16_t code) const = 0;
};

class CMonitorColumnChooser {
 public:
  // Lines a handler takes from a selection at most.
  static constexpr size_t kMaxSelected = 128;
  static constexpr int kAppend = -999;
  static constexpr uint16_t kStrikeField = 213;

  struct Line {
    std::string text;
    std::optional<uint16_t> field;  // set for the page's own columns
  };
  struct Buttons {
    bool add = false, addAll = false, remove = false, reset = false, up = false, down = false;
    friend bool operator==(const Buttons&, const Buttons&) = default;
  };

  // `catalogue`: the whole catalogue in catalogue order; `source` (which
  // outlives the chooser) says which positions are offered and what the
  // fields and codes are.
  CMonitorColumnChooser(std::vector<uint16_t> columns, std::vector<std::string> catalogue,
                        const IMonitorColumnSource& source, bool warrantPage);

  const std::vector<Line>& Available() const { return m_available; }
  const std::vector<Line>& Chosen() const { return m_chosen; }
  std::vector<std::string> AvailableTexts() const { return Texts(m_available); }
  std::vector<std::string> ChosenTexts() const { return Texts(m_chosen); }
  const std::vector<int>& AvailableSelection() const { return m_availableSel; }
  const std::vector<int>& ChosenSelection() const { return m_chosenSel; }
  const Buttons& GetButtons() const { return m_buttons; }
  int InsertionIndex() const { return m_insertAt; }

  // The lists' selections as the user made them (line numbers).
  void SelectAvailable(std::vector<int> lines);
  void SelectChosen(std::vector<int> lines);

  void Add();
  void AddAll();
  void Remove();
  void Reset();
  void Up();
  void Down();
  void DoubleClickAvailable();
  void DoubleClickChosen();
  void FocusAvailable();
  void FocusChosen();

  // OK: the new column list. False (with the message) when a warrant page
  // lost its strike column: the dialog stays open.
  bool Ok(std::string* message);
  const std::vector<uint16_t>& Columns() const { return m_columns; }
  static std::string WarrantStrikeMessage() { return "The Warrant Strike is necessary in warrant page!"; }

 private:
  static std::vector<std::string> Texts(const std::vector<Line>& lines);
  bool InAvailable(const std::string& text) const;
  // Back to the available list unless an equal line is there; a column the
  // chooser does not offer does not come back.
  void ReturnToAvailable(Line line);
  void InsertChosen(Line line);
  std::vector<int> Capped(const std::vector<int>& selection, size_t size) const;

  std::vector<uint16_t> m_columns;
  std::vector<std::string> m_catalogue;
  const IMonitorColumnSource& m_source;
  bool m_warrantPage;
  std::vector<Line> m_available;
  std::vector<Line> m_chosen;
  std::vector<int> m_availableSel;
  std::vector<int> m_chosenSel;
  Buttons m_buttons;
  int m_insertAt = kAppend;
};
