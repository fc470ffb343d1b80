// The user-interface halves of the base layer: images by model value, key
// equivalents, alert widths, view and window helpers, drawing scopes.

#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/GoboImage.h"
#include "TarnovelBase/ZQGobo.h"
#include "TarnovelBase/ui/AlertWidths.h"
#include "TarnovelBase/ui/BaseImages.h"
#include "TarnovelBase/ui/GraphicsContext.h"
#include "TarnovelBase/ui/KeyEquivalent.h"
#include "TarnovelBase/ui/ViewHelpers.h"
#include "platform/log/Log.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tarnovel {
namespace {

using platform::ui::Event;
using platform::ui::EventType;
using platform::ui::Image;
using platform::ui::ModifierFlags;

class BaseUiTests : public test::UiTest {};

TEST_F(BaseUiTests, ModelValuesGiveTheirPicturesFromTheCatalogue) {
  // The wheels of one kind share an icon; the shutter and the colour have their own.
  const Image gobo1 = capabilityIcon(Feature(StandardFeature::goboWheel0));
  EXPECT_EQ(gobo1.name(), "Capabilities/GoboWheel");
  EXPECT_EQ(capabilityIcon(Feature(StandardFeature::goboWheel1)).name(), gobo1.name());
  EXPECT_EQ(capabilityIcon(Feature(StandardFeature::shutter)).name(), "Capabilities/Strobe");
  EXPECT_EQ(capabilityIcon(Feature(StandardFeature::color)).name(), "Capabilities/ColorComponent");
  for (StandardFeature feature : EnumCases<StandardFeature>::values)
    EXPECT_FALSE(capabilityIcon(Feature(feature)).isNull()) << stringValue(feature);

  EXPECT_EQ(templateImage(EffectClass::curve).name(), "EffectChooser-WaveTemplate");
  EXPECT_TRUE(templateImage(EffectClass::pattern).isTemplate());
  EXPECT_TRUE(templateImage(EffectClass::fanning).isNull());

  // Fixture pictures are in colour and kept once found.
  const Image head = fixtureImageForType(2);
  EXPECT_EQ(head.name(), "Fixtures/MovingHead");
  EXPECT_FALSE(head.isTemplate());
  EXPECT_TRUE(fixtureImageForType(2) == head);
  for (std::int64_t type = 0; type <= 80; ++type) EXPECT_FALSE(fixtureImageForType(type).isNull()) << type;
  EXPECT_EQ(fixtureImageForType(4).name(), "Fixtures/Unknown");

  for (std::int64_t prism : {0, 2, 3, 4, 5, 6, 8, 10, 16, 103, 104, 105, 106, 999, 7})
    EXPECT_FALSE(imageForPrismType(prism).isNull()) << prism;
  EXPECT_EQ(imageForPrismType(3).name(), "Prism-ThreeFacetTemplate");
  EXPECT_EQ(imageForPrismType(999).name(), "Capabilities/Frost");
  EXPECT_EQ(imageForRotationMode(3).name(), "Design/Bounce");
  EXPECT_EQ(imageForRotationMode(0).name(), "Design/RotateCW");
  EXPECT_EQ(imageForTransformation(1).name(), "FED-DecreasingTemplate");
  EXPECT_TRUE(imageForTransformation(2).isNull());
}

TEST_F(BaseUiTests, ADrawingsBitmapIsRenderedOnceAndABitmapIsItsOwn) {
  const Image drawing = Image::named("Capabilities/Iris");
  EXPECT_TRUE(drawing.bitmap().isNull());
  const QImage rendered = drawing.bitmapRepresentation();
  ASSERT_FALSE(rendered.isNull());
  EXPECT_EQ(rendered.deviceIndependentSize(), drawing.size());
  EXPECT_EQ(drawing.bitmapRepresentation().cacheKey(), rendered.cacheKey());

  QImage pixels(3, 2, QImage::Format_ARGB32);
  pixels.fill(Qt::red);
  const Image bitmap = Image::fromImage(pixels);
  EXPECT_EQ(bitmap.bitmap().cacheKey(), bitmap.bitmapRepresentation().cacheKey());
}

TEST_F(BaseUiTests, TheNumberOfANumericGoboIsDrawnInItsTextBox) {
  const auto gobo = ZQGobo::numericGoboWithIdentifier(ZQGobo::numericGoboIdentifierWithNumber(7));
  ASSERT_TRUE(gobo && gobo->image());
  const QImage image = gobo->image()->bitmap().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(100, 100));
  // The box (0, 25, 100, 54) with y up is rows 21 to 75 from the top.
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (qAlpha(image.pixel(x, y)) > 128) ++(y >= 21 && y < 75 ? inside : outside);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

class GoTarget final : public platform::ui::Responder {
 public:
  explicit GoTarget(std::function<void()> go) {
    registerAction("go:", [go = std::move(go)](platform::ui::UserInterfaceItem*) { go(); });
  }
};

TEST_F(BaseUiTests, EnterAndBackTabAreKeyEquivalentsOfMenuItems) {
  EXPECT_EQ(KeyEquivalent::enterKey().character, "\x03");
  EXPECT_EQ(KeyEquivalent::backTabKey().character, "\x19");
  EXPECT_EQ(allModifierKeys().bits, 0x1E0000u);

  auto menu = platform::ui::Menu::make("Cues");
  auto go = menu->addItem(platform::ui::MenuItem::make("Go", "go:", KeyEquivalent::enterKey().character));
  go->setKeyEquivalentModifierMask(ModifierFlags::command);
  auto back =
      menu->addItem(platform::ui::MenuItem::make("Back", "back:", KeyEquivalent::backTabKey().character));
  back->setKeyEquivalentModifierMask(0);
  EXPECT_FALSE(go->keyEquivalentDisplayText().empty());
  EXPECT_FALSE(back->keyEquivalentDisplayText().empty());
  EXPECT_NE(go->keyEquivalentDisplayText(), back->keyEquivalentDisplayText());

  int sent = 0;
  GoTarget target([&] { ++sent; });
  go->setTarget(&target);
  EXPECT_TRUE(menu->performKeyEquivalent(Event::key(EventType::keyDown, 0x4c, {ModifierFlags::command})));
  EXPECT_EQ(sent, 1);
}

TEST_F(BaseUiTests, AlertWidthsByLanguage) {
  struct Case {
    const char* language;
    double width;
  };
  for (const Case& c : {Case{"de", 297}, Case{"it", 292}, Case{"en", 260}, Case{"fr", 260}, Case{"", 260}})
    EXPECT_EQ(alertWidthForLanguage(c.language), c.width) << c.language;
}

TEST_F(BaseUiTests, ViewWalksFindEnclosingViewsAndVisitDepthFirst) {
  QWidget root;
  auto* a = new platform::ui::View(&root);
  a->setObjectName("a");
  auto* a1 = new QLabel(a);
  a1->setObjectName("a1");
  auto* a2 = new QWidget(a);
  a2->setObjectName("a2");
  auto* b = new QWidget(&root);
  b->setObjectName("b");

  EXPECT_EQ(enclosingViewOfType<platform::ui::View>(a1), a);
  EXPECT_EQ(superviewOfClass<platform::ui::View>(a), a);
  EXPECT_EQ(enclosingViewOfType<QLabel>(b), nullptr);

  std::vector<std::string> visited;
  zq_enumerateSubviewHierarchy(
      &root, [&](QWidget* view, bool&) { visited.push_back(view->objectName().toStdString()); });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1", "a2", "b"}));
  visited.clear();
  zq_enumerateSubviewHierarchy(&root, [&](QWidget* view, bool& stop) {
    visited.push_back(view->objectName().toStdString());
    stop = view == a1;
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"a", "a1"}));

  int calls = 0;
  zq_enumerateSubviewHierarchy(a1, [&](QWidget*, bool&) { ++calls; });
  EXPECT_EQ(calls, 0);
  platform::LogCapture log;
  zq_enumerateSubviewHierarchy(&root, {});
  EXPECT_TRUE(log.contains("Assertion failed: zq_enumerateSubviewHierarchy was given no block"));
}

class OneItemToolbar final : public platform::ui::ToolbarDelegate {
 public:
  std::vector<std::string> defaultItemIdentifiers(platform::ui::Toolbar&) override { return {"blind"}; }
  std::shared_ptr<platform::ui::ToolbarItem> itemForIdentifier(platform::ui::Toolbar&,
                                                               const std::string& identifier, bool) override {
    auto item = platform::ui::ToolbarItem::make(identifier);
    item->setLabel("Blind");
    return item;
  }
};

TEST_F(BaseUiTests, WindowsTellTheirToolbarHeightPopoversAndFullScreen) {
  auto* window = makeWindow(QSize(500, 300));
  EXPECT_EQ(toolbarHeight(*window), std::nullopt);
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  auto* anchor = new QLabel("Anchor");
  layout->addWidget(anchor);
  window->setContentView(content);
  processEvents();
  EXPECT_EQ(toolbarHeight(*window), 0);

  OneItemToolbar delegate;
  auto toolbar = platform::ui::Toolbar::make("Main");
  toolbar->setDelegate(&delegate);
  window->setToolbar(toolbar);
  processEvents();
  const std::optional<double> height = toolbarHeight(*window);
  ASSERT_TRUE(height.has_value());
  EXPECT_GT(*height, 10);
  EXPECT_LT(*height, 100);

  auto popover = platform::ui::Popover::make();
  auto* inside = new QWidget();
  auto* deep = new QLabel("Deep", inside);
  popover->setContentView(inside);
  popover->show(anchor->rect(), anchor, platform::ui::Popover::Edge::bottom);
  processEvents();
  EXPECT_EQ(enclosingPopover(deep), popover);
  EXPECT_EQ(enclosingPopover(anchor), nullptr);
  popover->close();

  EXPECT_TRUE(enterFullScreen(*window));
  EXPECT_FALSE(enterFullScreen(*window));
  EXPECT_TRUE(exitFullScreen(*window));
  EXPECT_FALSE(exitFullScreen(*window));
}

class CursorView final : public platform::ui::View {
 public:
  void cursorUpdate(const Event& event) override { updates.push_back(event); }
  std::vector<Event> updates;
};

TEST_F(BaseUiTests, ACursorUpdateAskedForInCodeReachesTheViewOfTheArea) {
  auto* window = makeWindow(QSize(300, 200));
  auto* view = new CursorView();
  window->setContentView(view);
  const int area = view->addTrackingArea(QRectF(), platform::ui::View::TrackingArea::cursorUpdate |
                                                       platform::ui::View::TrackingArea::inVisibleRect);
  processEvents();
  Event at = Event::make(EventType::mouseMoved, {ModifierFlags::shift}, {12, 34});
  view->forceCursorUpdate(area, at);
  view->forceCursorUpdate(area + 100, at);  // no such area
  EXPECT_TRUE(view->updates.empty());       // delivered by the event loop, not at once
  processEvents();
  ASSERT_EQ(view->updates.size(), 1u);
  EXPECT_EQ(view->updates[0].type, EventType::cursorUpdate);
  EXPECT_EQ(view->updates[0].locationInWindow.y, 34);
  EXPECT_TRUE(view->updates[0].modifierFlags.has(ModifierFlags::shift));
}

TEST_F(BaseUiTests, DrawingScopesTurnYUpAndKeepCompositingInsideTheirLayer) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // y up: (0, 0, 10, 10) is the lower-left quarter.
    zq_drawInContext(painter, QRectF(0, 0, 20, 20), false,
                     [](QPainter& p) { p.fillRect(QRectF(0, 0, 10, 10), Qt::red); });
    // Source-atop inside a layer colours only what the layer drew.
    zq_withTransparencyLayerInRect(painter, QRectF(0, 0, 20, 20), [](QPainter& p) {
      p.fillRect(QRectF(10, 0, 10, 10), Qt::green);
      p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      p.fillRect(QRectF(0, 0, 20, 20), Qt::blue);
    });
    zq_doWithTransparencyLayer(painter, {});
  }
  EXPECT_EQ(image.pixelColor(5, 15), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
  EXPECT_EQ(image.pixelColor(15, 5), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(15, 15).alpha(), 0);
}

}  // namespace
}  // namespace tarnovel
