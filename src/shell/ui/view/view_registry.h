// The registry of view classes: the workspace, tab and page files name a
// view by its class name, and the view is made from here. A name that is not
// registered is reported to the caller, never a crash.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;
class CCorvantiView;

class CViewClassRegistry {
 public:
  using Factory = std::function<CCorvantiView*(QWidget* parent)>;

  // The program's registry; the base view "CCorvantiView" is always there.
  static CViewClassRegistry& Instance();

  CViewClassRegistry();
  // False for a name that is not a valid class name, a null factory or a
  // name already registered (the first registration stays).
  bool Register(const std::string& className, Factory factory);
  template <typename T>
  bool Register(const std::string& className) {
    return Register(className, [](QWidget* parent) -> CCorvantiView* { return new T(parent); });
  }
  bool IsRegistered(const std::string& className) const;
  // The new view, or null with `error` telling which kind is missing.
  CCorvantiView* Create(const std::string& className, QWidget* parent, std::string* error = nullptr) const;
  std::vector<std::string> GetClassNames() const;

 private:
  std::map<std::string, Factory> m_factories;
};
