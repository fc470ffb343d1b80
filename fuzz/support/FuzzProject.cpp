#include "fuzz/support/FuzzProject.h"

#include "app/document/BindingsStore.h"
#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "app/playback/Cue.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"

namespace tarnovel::fuzz {

namespace {

class EmptyBindingsCategory final : public BindingsCategoryInterface {
 public:
  explicit EmptyBindingsCategory(std::string_view identifier) : identifier_(identifier) {}
  std::string identifier() const override { return identifier_; }
  std::vector<std::shared_ptr<BindingsConfigurationInterface>> configurations() const override { return {}; }
  std::shared_ptr<BindingsConfigurationInterface> currentConfiguration() const override { return nullptr; }
  std::shared_ptr<Document> document() const override { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) override { document_ = document; }
  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver&) override { return true; }

 private:
  std::string identifier_;
  std::weak_ptr<Document> document_;
};

class EmptyBindingsCategories final : public BindingsCategoryFactory {
 public:
  std::shared_ptr<BindingsCategoryInterface> makeCategory(std::string_view identifier) override {
    return std::make_shared<EmptyBindingsCategory>(identifier);
  }
};

}  // namespace

std::shared_ptr<Document> makeCurrentProject() {
  registerCueArchivedClasses();  // with presets and sequences
  registerCueDefaults();
  registerPresetDefaults();
  ServiceSlot<PresetFactory>::install(std::make_shared<PresetVariantsFactory>());
  ServiceSlot<BindingsCategoryFactory>::install(std::make_shared<EmptyBindingsCategories>());
  auto project = Document::makeNewProject();
  setCurrentProject(project);
  return project;
}

}  // namespace tarnovel::fuzz
