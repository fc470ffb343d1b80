#pragma once

// The display name of a project (its file's name as the document
// controller shows it). The document controller installs the provider;
// without one a project has no display name.
//
//   auto name = projectDisplayName(document.get());   // none without a project or a provider

#include "app/document/ServiceSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class Document;

class ProjectDisplayNameProvider {
 public:
  virtual ~ProjectDisplayNameProvider() = default;
  virtual std::optional<std::string> displayName(const Document& document) const = 0;
};

inline std::optional<std::string> projectDisplayName(const Document* document) {
  if (!document) return std::nullopt;
  auto provider = ServiceSlot<ProjectDisplayNameProvider>::current();
  return provider ? provider->displayName(*document) : std::nullopt;
}

}  // namespace tarnovel
