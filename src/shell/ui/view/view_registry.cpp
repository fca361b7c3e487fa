#include "shell/ui/view/view_registry.h"

#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/corvanti_view_message.h"
#include "shell/view/view_class_name.h"

CViewClassRegistry& CViewClassRegistry::Instance() {
  static CViewClassRegistry registry;
  return registry;
}

CViewClassRegistry::CViewClassRegistry() {
  Register<CCorvantiView>("CCorvantiView");
  Register<CCorvantiViewMessage>("CCorvantiViewMessage");
}

bool CViewClassRegistry::Register(const std::string& className, Factory factory) {
  if (!factory || !IsValidViewClassName(className)) return false;
  return m_factories.emplace(className, std::move(factory)).second;
}

CViewClassRegistry::Factory CViewClassRegistry::Swap(const std::string& className, Factory factory) {
  Factory previous;
  auto it = m_factories.find(className);
  if (it != m_factories.end()) {
    previous = std::move(it->second);
    m_factories.erase(it);
  }
  if (factory && IsValidViewClassName(className)) m_factories.emplace(className, std::move(factory));
  return previous;
}

CScopedViewClass::CScopedViewClass(std::string className, CViewClassRegistry::Factory factory,
                                   CViewClassRegistry& registry)
    : m_registry(registry), m_className(std::move(className)) {
  m_previous = m_registry.Swap(m_className, std::move(factory));
}

CScopedViewClass::~CScopedViewClass() { m_registry.Swap(m_className, std::move(m_previous)); }

bool CViewClassRegistry::IsRegistered(const std::string& className) const { return m_factories.count(className) != 0; }

CCorvantiView* CViewClassRegistry::Create(const std::string& className, QWidget* parent, std::string* error) const {
  // Class names compare exactly, as the files store them.
  auto it = IsValidViewClassName(className) ? m_factories.find(className) : m_factories.end();
  CCorvantiView* view = it != m_factories.end() ? it->second(parent) : nullptr;
  if (!view && error) *error = MissingViewClassMessage(className);
  return view;
}

std::vector<std::string> CViewClassRegistry::GetClassNames() const {
  std::vector<std::string> names;
  names.reserve(m_factories.size());
  for (const auto& [name, factory] : m_factories) names.push_back(name);
  return names;
}
