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
class IViewHost;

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
  // Puts a factory in place of the class's current one (null removes the
  // class) and gives back the one it replaced, null when there was none.
  Factory Swap(const std::string& className, Factory factory);
  // The new view, or null with `error` telling which kind is missing.
  CCorvantiView* Create(const std::string& className, QWidget* parent, std::string* error = nullptr) const;
  std::vector<std::string> GetClassNames() const;

 private:
  std::map<std::string, Factory> m_factories;
};

// A class registered for a scope (a test, a hosted page): a class already
// registered is replaced while the scope lasts and put back after, so one
// scope's views never leak into the next.
class CScopedViewClass {
 public:
  CScopedViewClass(std::string className, CViewClassRegistry::Factory factory,
                   CViewClassRegistry& registry = CViewClassRegistry::Instance());
  ~CScopedViewClass();
  CScopedViewClass(const CScopedViewClass&) = delete;
  CScopedViewClass& operator=(const CScopedViewClass&) = delete;

  template <typename T>
  static CViewClassRegistry::Factory Make() {
    return [](QWidget* parent) -> CCorvantiView* { return new T(parent); };
  }
  // The views made ask `host` (which outlives them) what they ask of the
  // program that registered them.
  template <typename T>
  static CViewClassRegistry::Factory Make(IViewHost& host) {
    return [&host](QWidget* parent) -> CCorvantiView* {
      T* view = new T(parent);
      view->SetViewHost(host);
      return view;
    };
  }

 private:
  CViewClassRegistry& m_registry;
  std::string m_className;
  CViewClassRegistry::Factory m_previous;
};
