#include "platform/notify/ObservableObject.h"

#include <gtest/gtest.h>

#include <set>

using namespace tarnovel::platform;

namespace tarnovel::platform {
void PrintTo(const PropertyValue& value, std::ostream* out) {
  *out << value.description();
}
}  // namespace tarnovel::platform

namespace {

class Panel : public ObservableObject {
 public:
  explicit Panel(std::string name = {}) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void setName(std::string name) { changeProperty("name", name_, std::move(name)); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description =
        ObservableClass::describe<Panel>("Panel").property("name", &Panel::name, &Panel::setName);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::string name_;
};

class Canvas : public ObservableObject {
 public:
  std::shared_ptr<Panel> controlPanel() const { return controlPanel_; }
  void setControlPanel(std::shared_ptr<Panel> panel) {
    changeProperty("controlPanel", controlPanel_, std::move(panel));
  }

  static const ObservableClass& staticClass() {
    static const ObservableClass description = ObservableClass::describe<Canvas>("Canvas").property(
        "controlPanel", &Canvas::controlPanel, &Canvas::setControlPanel);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::shared_ptr<Panel> controlPanel_;
};

enum class Shape : std::uint8_t { square = 1, round = 2 };

class Item : public ObservableObject {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { changeProperty("title", title_, std::move(title)); }
  int size() const { return size_; }
  void setSize(int size) { changeProperty("size", size_, size); }
  std::uint8_t channel() const { return channel_; }
  void setChannel(std::uint8_t channel) { changeProperty("channel", channel_, channel); }
  Shape shape() const { return shape_; }
  void setShape(Shape shape) { changeProperty("shape", shape_, shape); }
  Rect frame() const { return frame_; }
  void setFrame(Rect frame) { changeProperty("frame", frame_, frame); }
  const std::optional<std::string>& note() const { return note_; }
  void setNote(std::optional<std::string> note) { changeProperty("note", note_, std::move(note)); }
  std::shared_ptr<Canvas> canvas() const { return canvas_; }
  void setCanvas(std::shared_ptr<Canvas> canvas) { changeProperty("canvas", canvas_, std::move(canvas)); }
  std::string displayTitle() const { return "Item " + title_; }
  std::string panelName() const {
    return canvas_ && canvas_->controlPanel() ? canvas_->controlPanel()->name() : std::string();
  }

  const std::vector<std::string>& tags() const { return tags_; }
  bool insertTag(std::string tag, std::size_t index) {
    return insertIntoArray("tags", tags_, index, std::move(tag));
  }
  bool insertTags(std::vector<std::string> tags, const IndexSet& indexes) {
    return insertIntoArray("tags", tags_, indexes, std::move(tags));
  }
  bool removeTags(const IndexSet& indexes) { return removeFromArray("tags", tags_, indexes); }
  bool replaceTag(std::size_t index, std::string tag) {
    return replaceInArray("tags", tags_, index, std::move(tag));
  }

  const std::set<int>& channels() const { return channels_; }
  void addChannels(const std::set<int>& more) {
    const auto objects = PropertyValue::from(more);
    willChangeSet("channels", SetMutationKind::unionSet, *objects.array());
    channels_.insert(more.begin(), more.end());
    didChangeSet("channels", SetMutationKind::unionSet, *objects.array());
  }

  // A cleared size becomes 1.
  std::expected<void, Error> setNilValueForKey(std::string_view key) override {
    if (key == "size") {
      setSize(1);
      return {};
    }
    return ObservableObject::setNilValueForKey(key);
  }

  static const ObservableClass& staticClass() {
    static const ObservableClass description = ObservableClass::describe<Item>("Item")
                                                   .property("title", &Item::title, &Item::setTitle)
                                                   .property("size", &Item::size, &Item::setSize)
                                                   .property("channel", &Item::channel, &Item::setChannel)
                                                   .property("shape", &Item::shape, &Item::setShape)
                                                   .property("frame", &Item::frame, &Item::setFrame)
                                                   .property("note", &Item::note, &Item::setNote)
                                                   .property("canvas", &Item::canvas, &Item::setCanvas)
                                                   .readOnly("tags", &Item::tags)
                                                   .readOnly("channels", &Item::channels)
                                                   .readOnly("displayTitle", &Item::displayTitle)
                                                   .readOnly("panelName", &Item::panelName)
                                                   .dependsOn("displayTitle", {"title"})
                                                   .dependsOn("panelName", {"canvas.controlPanel.name"});
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  std::string title_;
  int size_ = 0;
  std::uint8_t channel_ = 0;
  Shape shape_ = Shape::square;
  Rect frame_;
  std::optional<std::string> note_;
  std::shared_ptr<Canvas> canvas_;
  std::vector<std::string> tags_;
  std::set<int> channels_;
};

// A subclass adds a key and inherits the others.
class LabelItem : public Item {
 public:
  bool bold() const { return bold_; }
  void setBold(bool bold) { changeProperty("bold", bold_, bold); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description = ObservableClass::describe<LabelItem, Item>("LabelItem")
                                                   .property("bold", &LabelItem::bold, &LabelItem::setBold);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  bool bold_ = false;
};

// Records every change it is given.
struct Recorder {
  std::vector<KeyValueChange> changes;
  std::vector<std::string> keyPaths;  // the views of the changes die with the call

  ObservationHandler handler() {
    return [this](const KeyValueChange& change) {
      changes.push_back(change);
      keyPaths.emplace_back(change.keyPath);
    };
  }
  // (isPrior, old, new) of each change.
  std::vector<std::tuple<bool, PropertyValue, PropertyValue>> summary() const {
    std::vector<std::tuple<bool, PropertyValue, PropertyValue>> result;
    for (const auto& change : changes) result.emplace_back(change.isPrior, change.oldValue, change.newValue);
    return result;
  }
};

constexpr auto kOldNew = ObservingOptions::oldValue | ObservingOptions::newValue;
using Row = std::tuple<bool, PropertyValue, PropertyValue>;

}  // namespace

TEST(ObservableObject, WillAndDidCarryOldAndNewValuesAndThePriorNotification) {
  auto item = std::make_shared<Item>();
  item->setTitle("A");
  Recorder withPrior, plain, newOnly;
  auto a = item->observe("title", kOldNew | ObservingOptions::prior, withPrior.handler());
  auto b = item->observe("title", kOldNew, plain.handler());
  auto c = item->observe("title", ObservingOptions::newValue | ObservingOptions::initial, newOnly.handler());

  item->setTitle("B");
  item->setTitle("B");  // an equal value is announced too
  EXPECT_EQ(withPrior.summary(),
            (std::vector<Row>{{true, "A", {}}, {false, "A", "B"}, {true, "B", {}}, {false, "B", "B"}}));
  EXPECT_EQ(plain.summary(), (std::vector<Row>{{false, "A", "B"}, {false, "B", "B"}}));
  EXPECT_EQ(newOnly.summary(), (std::vector<Row>{{false, {}, "A"}, {false, {}, "B"}, {false, {}, "B"}}));
  ASSERT_FALSE(plain.changes.empty());
  EXPECT_EQ(plain.changes[0].object, item.get());
  EXPECT_EQ(plain.changes[0].kind, KeyValueChangeKind::setting);
  EXPECT_EQ(plain.keyPaths[0], "title");

  b.invalidate();
  item->setSize(3);  // another key
  item->setTitle("C");
  EXPECT_EQ(plain.changes.size(), 2u);
  EXPECT_EQ(withPrior.changes.size(), 6u);
}

TEST(ObservableObject, DependentKeysFollowTheKeysTheyDependOn) {
  auto item = std::make_shared<Item>();
  item->setTitle("one");
  Recorder display;
  auto token = item->observe("displayTitle", kOldNew | ObservingOptions::prior, display.handler());
  item->setTitle("two");
  EXPECT_EQ(display.summary(), (std::vector<Row>{{true, "Item one", {}}, {false, "Item one", "Item two"}}));
  ASSERT_EQ(display.keyPaths.size(), 2u);
  EXPECT_EQ(display.keyPaths[1], "displayTitle");

  // A dependency on a key path: renaming the panel or replacing objects on the way.
  auto canvas = std::make_shared<Canvas>();
  auto panel = std::make_shared<Panel>("Live 1");
  canvas->setControlPanel(panel);
  Recorder panelName;
  auto panelToken = item->observe("panelName", kOldNew, panelName.handler());
  item->setCanvas(canvas);
  panel->setName("Live 2");
  canvas->setControlPanel(std::make_shared<Panel>("Other"));
  panel->setName("unseen");  // no longer on the path
  EXPECT_EQ(
      panelName.summary(),
      (std::vector<Row>{{false, "", "Live 1"}, {false, "Live 1", "Live 2"}, {false, "Live 2", "Other"}}));
}

TEST(ObservableObject, IndexedAndSetMutationsCarryTheirIndexesAndElements) {
  auto item = std::make_shared<Item>();
  Recorder tags;
  auto token = item->observe("tags", kOldNew, tags.handler());
  using Array = PropertyValue::Array;

  EXPECT_TRUE(item->insertTag("a", 0));
  EXPECT_TRUE(item->insertTags({"b", "d"}, IndexSet{1, 2}));
  EXPECT_TRUE(item->insertTag("c", 2));
  EXPECT_EQ(item->tags(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(item->removeTags(IndexSet{0, 2}));
  EXPECT_TRUE(item->replaceTag(1, "D"));
  EXPECT_FALSE(item->insertTag("x", 5));  // out of range: nothing changes, nothing is announced
  EXPECT_FALSE(item->removeTags(IndexSet{2}));
  EXPECT_FALSE(item->replaceTag(2, "x"));
  EXPECT_EQ(item->tags(), (std::vector<std::string>{"b", "D"}));

  struct Expected {
    KeyValueChangeKind kind;
    IndexSet indexes;
    PropertyValue oldValue, newValue;
  };
  const std::vector<Expected> expected{
      {KeyValueChangeKind::insertion, IndexSet{0}, {}, Array{"a"}},
      {KeyValueChangeKind::insertion, IndexSet{1, 2}, {}, Array{"b", "d"}},
      {KeyValueChangeKind::insertion, IndexSet{2}, {}, Array{"c"}},
      {KeyValueChangeKind::removal, IndexSet{0, 2}, Array{"a", "c"}, {}},
      {KeyValueChangeKind::replacement, IndexSet{1}, Array{"d"}, Array{"D"}},
  };
  ASSERT_EQ(tags.changes.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tags.changes[i].kind, expected[i].kind);
    EXPECT_EQ(tags.changes[i].indexes, expected[i].indexes);
    EXPECT_EQ(tags.changes[i].oldValue, expected[i].oldValue);
    EXPECT_EQ(tags.changes[i].newValue, expected[i].newValue);
  }

  // A set union reports only what it adds.
  item->addChannels({1, 2});
  Recorder channels;
  auto channelToken = item->observe("channels", kOldNew, channels.handler());
  item->addChannels({2, 3});
  ASSERT_EQ(channels.changes.size(), 1u);
  EXPECT_EQ(channels.changes[0].kind, KeyValueChangeKind::insertion);
  EXPECT_EQ(channels.changes[0].indexes, std::nullopt);
  EXPECT_EQ(channels.changes[0].newValue, PropertyValue(Array{3}));
}

TEST(ObservableObject, KeyPathObservationRebindsWhenAnObjectOnThePathChanges) {
  auto item = std::make_shared<Item>();
  auto canvas1 = std::make_shared<Canvas>();
  auto panelA = std::make_shared<Panel>("A");
  auto panelB = std::make_shared<Panel>("B");
  canvas1->setControlPanel(panelA);
  item->setCanvas(canvas1);

  Recorder path;
  auto token = item->observe("canvas.controlPanel.name", kOldNew | ObservingOptions::initial, path.handler());
  panelA->setName("A2");             // the end of the path
  canvas1->setControlPanel(panelB);  // the middle
  panelA->setName("A3");             // off the path now
  auto canvas2 = std::make_shared<Canvas>();
  canvas2->setControlPanel(std::make_shared<Panel>("C"));
  item->setCanvas(canvas2);          // the start
  canvas1->setControlPanel(panelA);  // off the path now
  panelB->setName("B2");             // off the path now
  item->setCanvas(nullptr);
  EXPECT_EQ(
      path.summary(),
      (std::vector<Row>{
          {false, {}, "A"}, {false, "A", "A2"}, {false, "A2", "B"}, {false, "B", "C"}, {false, "C", {}}}));
  for (const auto& keyPath : path.keyPaths) EXPECT_EQ(keyPath, "canvas.controlPanel.name");
  for (const auto& change : path.changes) EXPECT_EQ(change.object, item.get());
}

TEST(ObservableObject, ObservationsOfObjectsThatDieGoQuiet) {
  Recorder recorder;
  Observation direct, throughPath;
  auto canvas = std::make_shared<Canvas>();
  auto panel = std::make_shared<Panel>("P");
  canvas->setControlPanel(panel);
  {
    auto item = std::make_shared<Item>();
    item->setCanvas(canvas);
    direct = item->observe("title", kOldNew, recorder.handler());
    throughPath = item->observe("canvas.controlPanel.name", kOldNew, recorder.handler());
    item->setTitle("x");
  }
  // The root is gone; the objects further along the path live on.
  panel->setName("after");
  canvas->setControlPanel(nullptr);
  EXPECT_EQ(recorder.changes.size(), 1u);
  direct.invalidate();
  throughPath = Observation();

  // An object that was on the path dies; the observation goes on with the next one.
  auto item = std::make_shared<Item>();
  Observation token;
  {
    auto shortLived = std::make_shared<Canvas>();
    item->setCanvas(shortLived);
    token = item->observe("canvas.controlPanel", kOldNew, recorder.handler());
    item->setCanvas(nullptr);
  }
  auto next = std::make_shared<Canvas>();
  next->setControlPanel(panel);
  item->setCanvas(next);
  ASSERT_EQ(recorder.changes.size(), 3u);
  EXPECT_EQ(recorder.changes[2].newValue, PropertyValue(panel));
}

TEST(ObservableObject, HandlersMayEndObservationsDuringDelivery) {
  auto item = std::make_shared<Item>();
  std::vector<std::string> log;
  Observation first, second, third;
  first = item->observe("title", ObservingOptions::none, [&](const KeyValueChange&) {
    log.push_back("first");
    first.invalidate();  // itself
    third.invalidate();  // another one of the same change
  });
  second =
      item->observe("title", ObservingOptions::none, [&](const KeyValueChange&) { log.push_back("second"); });
  third =
      item->observe("title", ObservingOptions::none, [&](const KeyValueChange&) { log.push_back("third"); });
  item->setTitle("a");
  item->setTitle("b");
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
}

TEST(ObservableObject, TypedAccessByKeyRefusesValuesOfTheWrongType) {
  auto item = std::make_shared<LabelItem>();
  auto canvas = std::make_shared<Canvas>();
  canvas->setControlPanel(std::make_shared<Panel>("P"));

  EXPECT_TRUE(item->setValueForKey("title", "Hello"));
  EXPECT_TRUE(item->setValueForKey("size", 7));
  EXPECT_TRUE(item->setValueForKey("bold", true));  // the subclass's key
  EXPECT_TRUE(item->setValueForKey("shape", PropertyValue::from(Shape::round)));
  EXPECT_TRUE(item->setValueForKey("frame", Rect{{1, 2}, {3, 4}}));
  EXPECT_TRUE(item->setValueForKey("note", "n"));
  EXPECT_TRUE(item->setValue("canvas", canvas));
  EXPECT_TRUE(item->setValueForKeyPath("canvas.controlPanel.name", "Q"));
  EXPECT_EQ(item->title(), "Hello");
  EXPECT_EQ(item->size(), 7);
  EXPECT_TRUE(item->bold());
  EXPECT_EQ(item->shape(), Shape::round);
  EXPECT_EQ(item->frame(), (Rect{{1, 2}, {3, 4}}));
  EXPECT_EQ(item->note(), "n");
  EXPECT_EQ(item->value<std::string>("canvas.controlPanel.name"), "Q");
  EXPECT_EQ(item->value<std::shared_ptr<Canvas>>("canvas"), canvas);
  EXPECT_EQ(item->valueForKey("displayTitle"), PropertyValue("Item Hello"));

  struct Refusal {
    const char* keyPath;
    PropertyValue value;
    KeyValueCodingError code;
  };
  const std::vector<Refusal> refusals{
      {"title", 3, KeyValueCodingError::typeMismatch},
      {"size", "seven", KeyValueCodingError::typeMismatch},
      {"size", 7.5, KeyValueCodingError::typeMismatch},
      {"channel", 300, KeyValueCodingError::typeMismatch},  // does not fit 8 bits
      {"bold", 1, KeyValueCodingError::typeMismatch},
      {"canvas", std::make_shared<Panel>(), KeyValueCodingError::typeMismatch},
      {"frame", PropertyValue(), KeyValueCodingError::noneValue},
      {"displayTitle", "x", KeyValueCodingError::readOnlyKey},
      {"missing", 1, KeyValueCodingError::undefinedKey},
      {"title.length", 1, KeyValueCodingError::notAnObject},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.keyPath);
    auto result = item->setValueForKeyPath(refusal.keyPath, refusal.value);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, kKeyValueCodingErrorDomain);
    EXPECT_EQ(result.error().code, static_cast<std::int64_t>(refusal.code));
  }
  EXPECT_EQ(item->title(), "Hello");
  EXPECT_EQ(item->size(), 7);
  EXPECT_EQ(item->canvas(), canvas);
  EXPECT_FALSE(item->value<int>("title"));
  EXPECT_FALSE(item->valueForKey("missing"));

  // None clears optional and object values, and goes to setNilValueForKey for the others.
  EXPECT_TRUE(item->setValueForKey("note", PropertyValue()));
  EXPECT_TRUE(item->setValueForKey("canvas", PropertyValue()));
  EXPECT_TRUE(item->setValueForKey("size", PropertyValue()));
  EXPECT_EQ(item->note(), std::nullopt);
  EXPECT_EQ(item->canvas(), nullptr);
  EXPECT_EQ(item->size(), 1);
  EXPECT_EQ(item->valueForKeyPath("canvas.controlPanel.name"), PropertyValue());
  EXPECT_FALSE(item->setValueForKeyPath("canvas.controlPanel", std::make_shared<Panel>()));

  EXPECT_EQ(LabelItem::staticClass().propertyKeys(),
            (std::vector<std::string>{"bold", "canvas", "channel", "channels", "displayTitle", "frame",
                                      "note", "panelName", "shape", "size", "tags", "title"}));
}

namespace {

// Reads "parameters.<name>" key paths its own way, as effects do.
class Effect : public ObservableObject {
 public:
  using Parameters = std::map<std::string, double>;
  const Parameters& parameters() const { return parameters_; }
  void setParameter(const std::string& name, double value) {
    willChangeValueForKey("parameters");
    parameters_[name] = value;
    didChangeValueForKey("parameters");
  }

  std::expected<PropertyValue, Error> valueForKeyPath(std::string_view keyPath) const override {
    if (keyPath.starts_with("parameters.")) {
      auto it = parameters_.find(std::string(keyPath.substr(11)));
      return it == parameters_.end() ? PropertyValue() : PropertyValue(it->second);
    }
    return ObservableObject::valueForKeyPath(keyPath);
  }

  static const ObservableClass& staticClass() {
    static const ObservableClass description =
        ObservableClass::describe<Effect>("Effect").readOnly("parameters", &Effect::parameters);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  Parameters parameters_;
};

}  // namespace

TEST(ObservableObject, KeyPathsOfClassesThatReadThemTheirOwnWay) {
  auto effect = std::make_shared<Effect>();
  Recorder speed;
  auto token = effect->observe("parameters.speed", kOldNew, speed.handler());
  effect->setParameter("speed", 2);
  effect->setParameter("speed", 3);
  EXPECT_EQ(speed.summary(), (std::vector<Row>{{false, {}, 2.0}, {false, 2.0, 3.0}}));
  EXPECT_EQ(effect->value<Effect::Parameters>("parameters"), (Effect::Parameters{{"speed", 3.0}}));
}
