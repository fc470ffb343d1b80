#include "TarnovelBase/KeyValueExtensions.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using platform::ObservableClass;
using platform::ObservableObject;

namespace {

class Lamp : public ObservableObject {
 public:
  Lamp(std::string name = {}, bool enabled = false) : name_(std::move(name)), enabled_(enabled) {}
  const std::string& name() const { return name_; }
  void setName(std::string name) { changeProperty("name", name_, std::move(name)); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { changeProperty("enabled", enabled_, enabled); }
  double level() const { return level_; }
  void setLevel(double level) { changeProperty("level", level_, level); }
  std::int64_t channel() const { return channel_; }
  void setChannel(std::int64_t channel) { changeProperty("channel", channel_, channel); }
  std::shared_ptr<Lamp> partner() const { return partner_; }
  void setPartner(std::shared_ptr<Lamp> partner) { changeProperty("partner", partner_, std::move(partner)); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description = ObservableClass::describe<Lamp>("Lamp")
                                                   .property("name", &Lamp::name, &Lamp::setName)
                                                   .property("enabled", &Lamp::enabled, &Lamp::setEnabled)
                                                   .property("level", &Lamp::level, &Lamp::setLevel)
                                                   .property("channel", &Lamp::channel, &Lamp::setChannel)
                                                   .property("partner", &Lamp::partner, &Lamp::setPartner);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::string name_;
  bool enabled_ = false;
  double level_ = 0;
  std::int64_t channel_ = 0;
  std::shared_ptr<Lamp> partner_;
};

}  // namespace

TEST(KeyValueExtensions, TakeValuesKeyByKey) {
  auto source = std::make_shared<Lamp>("Front", true);
  source->setLevel(0.5);
  auto receiver = std::make_shared<Lamp>();
  const std::vector<std::string> keys{"name", "level"};
  ASSERT_TRUE(takeValuesForKeys(*receiver, keys, *source));
  EXPECT_EQ(receiver->name(), "Front");
  EXPECT_EQ(receiver->level(), 0.5);
  EXPECT_FALSE(receiver->enabled());

  // An unknown key stops the copy there.
  const std::vector<std::string> withUnknown{"enabled", "colour", "channel"};
  source->setChannel(7);
  EXPECT_FALSE(takeValuesForKeys(*receiver, withUnknown, *source));
  EXPECT_TRUE(receiver->enabled());
  EXPECT_EQ(receiver->channel(), 0);

  source->setPartner(std::make_shared<Lamp>("Back"));
  receiver->setPartner(std::make_shared<Lamp>());
  const std::vector<std::string> paths{"partner.name"};
  ASSERT_TRUE(takeValuesForKeyPaths(*receiver, paths, *source));
  EXPECT_EQ(receiver->partner()->name(), "Back");
}

TEST(KeyValueExtensions, ScalarReads) {
  Lamp lamp("42 lamps", true);
  lamp.setLevel(-3.9);
  lamp.setChannel(300);
  EXPECT_TRUE(boolValueForKeyPath(lamp, "enabled"));
  EXPECT_EQ(integerValueForKeyPath(lamp, "enabled"), 1);
  EXPECT_EQ(integerValueForKeyPath(lamp, "level"), -3);
  EXPECT_DOUBLE_EQ(doubleValueForKeyPath(lamp, "level"), -3.9);
  EXPECT_EQ(integerValueForKeyPath(lamp, "name"), 42);
  EXPECT_TRUE(boolValueForKeyPath(lamp, "name"));
  EXPECT_EQ(charValueForKeyPath(lamp, "channel"), 44);  // 300 wraps to 44
  // Absent: a missing key, a none on the way.
  EXPECT_FALSE(boolValueForKeyPath(lamp, "colour"));
  EXPECT_EQ(integerValueForKeyPath(lamp, "partner.channel"), 0);
  EXPECT_EQ(doubleValueForKeyPath(lamp, "partner.level"), 0);
  lamp.setLevel(1e300);
  EXPECT_EQ(integerValueForKeyPath(lamp, "level"), std::numeric_limits<std::int64_t>::max());

  const std::pair<const char*, bool> texts[] = {{"Yes", true}, {"true", true}, {"  007", true}, {"-0", false},
                                                {"no", false}, {"", false},    {"0.5", false}};
  for (auto [text, expected] : texts) {
    lamp.setName(text);
    EXPECT_EQ(boolValueForKeyPath(lamp, "name"), expected) << text;
  }
}

TEST(KeyValueExtensions, FilterByKeyPath) {
  std::vector<std::shared_ptr<Lamp>> lamps{std::make_shared<Lamp>("a", true),
                                           std::make_shared<Lamp>("b", false), nullptr,
                                           std::make_shared<Lamp>("c", true)};
  auto enabled = objectsFilteredByKeyPath(lamps, "enabled");
  ASSERT_EQ(enabled.size(), 2u);
  EXPECT_EQ(enabled[0]->name(), "a");
  EXPECT_EQ(enabled[1]->name(), "c");
  EXPECT_TRUE(objectsFilteredByKeyPath(lamps, "nothing").empty());
}
