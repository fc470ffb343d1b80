#include "TarnovelBase/NumberFormatter.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Controllers.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UndoSupport.h"
#include "platform/ui/ValueTransformer.h"
#include "platform/ui/WidgetBindings.h"
#include "platform/ui/Window.h"
#include "platform/undo/UndoManager.h"
#include "tests/ui/UiTest.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace tarnovel::platform::ui {
namespace {

// A model object that registers its own undo, as the model does.
class Cue final : public ObservableObject {
 public:
  Cue(UndoManager& undo, double level, std::string name = "Cue")
      : undo_(undo), level_(level), name_(std::move(name)) {}
  double level() const { return level_; }
  void setLevel(double level) {
    const double old = level_;
    changeProperty("level", level_, level);
    undo_.registerUndo(this, [this, old] { setLevel(old); });
    undo_.setActionName("Change Level");
  }
  const std::string& name() const { return name_; }
  void setName(std::string name) { changeProperty("name", name_, std::move(name)); }

  static const ObservableClass& staticClass() {
    static const ObservableClass description = ObservableClass::describe<Cue>("Cue")
                                                   .property("level", &Cue::level, &Cue::setLevel)
                                                   .property("name", &Cue::name, &Cue::setName);
    return description;
  }
  const ObservableClass& observableClass() const override { return staticClass(); }

 private:
  UndoManager& undo_;
  double level_;
  std::string name_;
};

// Levels are kept as 0...255 and shown as fractions 0...1.
class DMXToFraction final : public ValueTransformer {
 public:
  PropertyValue transformedValue(const PropertyValue& value) const override {
    if (auto n = value.as<double>()) return *n / 255.0;
    return {};
  }
  PropertyValue reverseTransformedValue(const PropertyValue& value) const override {
    if (auto n = value.as<double>()) return *n * 255.0;
    return {};
  }
  bool allowsReverseTransformation() const override { return true; }
};

class Delegate final : public WindowDelegate {
 public:
  explicit Delegate(UndoManager& undo) : undo_(undo) {}
  UndoManager* windowWillReturnUndoManager(Window&) override { return &undo_; }

 private:
  UndoManager& undo_;
};

class BindingTests : public test::UiTest {
 protected:
  BindingTests() : undo(notifications()), delegate(undo) {
    grouping = groupUndoByTurn(undo);
    ValueTransformer::setValueTransformer(std::make_shared<DMXToFraction>(), "DMXToFraction");
    auto mainMenu = Menu::make();
    auto edit = Menu::make("Edit");
    undoItem = edit->addItem(MenuItem::make("Undo", "undo:", "z"));
    redoItem = edit->addItem(MenuItem::make("Redo", "redo:", "Z"));
    mainMenu->addItem(MenuItem::withSubmenu(edit));
    editMenu = edit;
    Application::shared()->setMainMenu(mainMenu);
    window = makeWindow();
    window->setDelegate(&delegate);
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    field = new QLineEdit();
    other = new QLineEdit();
    layout->addWidget(field);
    layout->addWidget(other);
    window->setContentView(content);
    processEvents();
  }
  ~BindingTests() override { ValueTransformer::setValueTransformer(nullptr, "DMXToFraction"); }

  std::shared_ptr<const NumberFormatter> percent() {
    auto formatter = std::make_shared<NumberFormatter>();
    formatter->style = NumberFormatter::Style::percent;
    formatter->maximumFractionDigits = 0;
    formatter->minimum = 0.0;
    formatter->maximum = 1.0;
    formatter->decimalSeparator = ".";
    return formatter;
  }

  void typeInto(QLineEdit* target, const QString& text) {
    target->setFocus();
    processEvents();
    target->selectAll();
    typeText(target, text);
    keyClick(target, Qt::Key_Return);
  }

  UndoManager undo;
  std::shared_ptr<void> grouping;
  Delegate delegate;
  std::shared_ptr<Menu> editMenu;
  std::shared_ptr<MenuItem> undoItem, redoItem;
  Window* window = nullptr;
  QLineEdit* field = nullptr;
  QLineEdit* other = nullptr;
};

TEST_F(BindingTests, ATextFieldEditsTheModelThroughTransformerAndFormatterAndUndoRestoresIt) {
  auto cue = std::make_shared<Cue>(undo, 255.0);
  auto* bound = WidgetBindings::of(field);
  bound->setTextFormat(textFormatFrom(percent()));
  bound->bind(kValueBinding, cue, "level", {.valueTransformerName = "DMXToFraction"});
  EXPECT_EQ(field->text(), QStringLiteral("100%"));

  typeInto(field, "40");
  EXPECT_DOUBLE_EQ(cue->level(), 0.4 * 255);
  EXPECT_EQ(field->text(), QStringLiteral("40%"));
  EXPECT_EQ(undo.undoCount(), 1u);

  editMenu->update();
  EXPECT_TRUE(undoItem->isEnabled());
  EXPECT_EQ(undoItem->title(), "Undo Change Level");
  keyClick(window, Qt::Key_Z, Qt::ControlModifier);  // Edit > Undo
  EXPECT_DOUBLE_EQ(cue->level(), 255.0);
  EXPECT_EQ(field->text(), QStringLiteral("100%"));
  editMenu->update();
  EXPECT_EQ(redoItem->title(), "Redo Change Level");

  // A change of the model shows in the field.
  cue->setLevel(51.0);
  EXPECT_EQ(field->text(), QStringLiteral("20%"));

  // A text the formatter refuses (above the maximum) beeps and is put back.
  typeInto(field, "150");
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_DOUBLE_EQ(cue->level(), 51.0);
  EXPECT_EQ(field->text(), QStringLiteral("20%"));
  // Letters do not even get in.
  typeInto(field, "x");
  EXPECT_FALSE(field->text().contains(QLatin1Char('x')));
}

TEST_F(BindingTests, ThreeSelectedObjectsShowTheMultipleValuesPlaceholderAndAreWrittenAsOneUndoStep) {
  auto a = std::make_shared<Cue>(undo, 51.0), b = std::make_shared<Cue>(undo, 102.0),
       c = std::make_shared<Cue>(undo, 51.0);
  auto cues = std::make_shared<ArrayController>();
  cues->setUndoManager(&undo);
  cues->setContent({a, b, c});
  cues->setSelectionIndexes(IndexSet(IndexRange{0, 3}));
  auto* bound = WidgetBindings::of(field);
  bound->setTextFormat(textFormatFrom(percent()));
  bound->bind(kValueBinding, cues, "selection.level", {.valueTransformerName = "DMXToFraction"});
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Multiple Values"));

  typeInto(field, "60");
  for (const auto& cue : {a, b, c}) EXPECT_DOUBLE_EQ(cue->level(), 0.6 * 255);
  EXPECT_EQ(field->text(), QStringLiteral("60%"));
  EXPECT_EQ(undo.undoCount(), 1u);
  keyClick(window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(a->level(), 51.0);
  EXPECT_DOUBLE_EQ(b->level(), 102.0);
  EXPECT_DOUBLE_EQ(c->level(), 51.0);
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Multiple Values"));

  // Equal values show as the value; no selection as its placeholder.
  cues->setSelectionIndexes(IndexSet{0, 2});
  EXPECT_EQ(field->text(), QStringLiteral("20%"));
  cues->setSelectionIndexes({});
  EXPECT_EQ(field->placeholderText(), QStringLiteral("No Selection"));
  // The text binding of the names follows the same rules.
  WidgetBindings::of(other)->bind(kValueBinding, cues, "selection.name", {.noSelectionPlaceholder = "—"});
  EXPECT_EQ(other->placeholderText(), QStringLiteral("—"));
}

TEST_F(BindingTests, ACheckBoxBoundToAUserDefaultWritesItAndNoneBringsBackTheRegisteredValue) {
  defaults().registerDefaults({{"ShowGrid", DefaultsValue(true)}});
  auto* box = new QCheckBox("Show Grid");
  window->contentView()->layout()->addWidget(box);
  processEvents();
  WidgetBindings::of(box)->bind(kValueBinding, DefaultsController::shared(), "values.ShowGrid");
  EXPECT_TRUE(box->isChecked());

  click(box, QPoint(8, box->height() / 2));  // on the box itself
  EXPECT_FALSE(box->isChecked());
  ASSERT_TRUE(defaults().storedObjectForKey("ShowGrid"));
  EXPECT_FALSE(defaults().boolForKey("ShowGrid"));

  // The stored value goes; the registered one shows again.
  ASSERT_TRUE(DefaultsController::shared()->values()->setValueForKey("ShowGrid", PropertyValue()));
  EXPECT_FALSE(defaults().storedObjectForKey("ShowGrid"));
  EXPECT_TRUE(box->isChecked());

  // A change made elsewhere shows too.
  defaults().setBool("ShowGrid", false);
  EXPECT_FALSE(box->isChecked());
}

TEST_F(BindingTests, BindingInfoTellsWhatABindingIsTiedTo) {
  auto cue = std::make_shared<Cue>(undo, 10.0);
  auto* bound = WidgetBindings::of(field);
  bound->bind(kValueBinding, cue, "name", {.nullPlaceholder = "untitled", .continuouslyUpdatesValue = true});
  const BindingInfo* info = bound->infoForBinding(kValueBinding);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->observedObject, cue);
  EXPECT_EQ(info->keyPath, "name");
  EXPECT_TRUE(info->options.continuouslyUpdatesValue);
  // Continuous: each keystroke reaches the model.
  field->setFocus();
  field->selectAll();
  typeText(field, "Go");
  EXPECT_EQ(cue->name(), "Go");
  bound->unbind(kValueBinding);
  EXPECT_EQ(bound->infoForBinding(kValueBinding), nullptr);
  cue->setName("Later");
  EXPECT_EQ(field->text(), QStringLiteral("Go"));
}

TEST_F(BindingTests, AWriteThroughAOneWayTransformerGoesUntransformed) {
  class OneWay final : public ValueTransformer {
   public:
    PropertyValue transformedValue(const PropertyValue& value) const override { return value; }
  };
  auto cue = std::make_shared<Cue>(undo, 10.0);
  Bindings bindings([](const std::string&, const BoundValue&) {});
  bindings.bind(kDoubleValueBinding, cue, "level", {.valueTransformer = std::make_shared<OneWay>()});
  LogCapture log;
  ASSERT_TRUE(bindings.setModelValue(kDoubleValueBinding, PropertyValue(20.0)));
  EXPECT_DOUBLE_EQ(cue->level(), 20.0);
  EXPECT_TRUE(log.contains("cannot reverse"));
  // A value of the wrong kind is the model's error, and nothing changes.
  EXPECT_FALSE(bindings.setModelValue(kDoubleValueBinding, PropertyValue(std::string("loud"))));
  EXPECT_DOUBLE_EQ(cue->level(), 20.0);
}

TEST_F(BindingTests, SlidersAndComboBoxesFollowTheirBindings) {
  auto cue = std::make_shared<Cue>(undo, 10.0);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setRange(0, 255);
  auto* combo = new QComboBox();
  combo->addItem("Off", QVariant::fromValue<qlonglong>(0));
  combo->addItem("Ten", QVariant::fromValue<qlonglong>(10));
  combo->addItem("Full", QVariant::fromValue<qlonglong>(255));
  window->contentView()->layout()->addWidget(slider);
  window->contentView()->layout()->addWidget(combo);
  processEvents();
  WidgetBindings::of(slider)->bind(kDoubleValueBinding, cue, "level");
  WidgetBindings::of(combo)->bind(kSelectedTagBinding, cue, "level");
  EXPECT_EQ(slider->value(), 10);
  EXPECT_EQ(combo->currentIndex(), 1);
  slider->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_DOUBLE_EQ(cue->level(), 255.0);
  EXPECT_EQ(combo->currentIndex(), 2);
}

TEST(ValueTransformerTests, TheBuiltInTransformersAreRegistered) {
  auto negate = ValueTransformer::valueTransformerForName("NegateBoolean");
  ASSERT_TRUE(negate);
  EXPECT_EQ(negate->transformedValue(true), PropertyValue(false));
  EXPECT_EQ(negate->reverseTransformedValue(false), PropertyValue(true));
  EXPECT_EQ(ValueTransformer::valueTransformerForName("IsNil")->transformedValue({}), PropertyValue(true));
  EXPECT_EQ(ValueTransformer::valueTransformerForName("IsNotNil")->transformedValue(1), PropertyValue(true));
  EXPECT_FALSE(ValueTransformer::valueTransformerForName("NoSuchTransformer"));
}

}  // namespace
}  // namespace tarnovel::platform::ui
