// Writes the seed inputs of the fuzz targets: small valid files made by our
// own writers (built-in profiles, a gobo archive of two images, archives of
// colours, curves, effects and stores, of fixtures, universes and cuelist and
// preset trees, cuelist nodes, cues and capabilities as the pasteboard holds
// them, cues with the preset list, property lists and JSON of every value
// kind, strings tables, MIDI streams). Seeds go to <corpus folder>/<target>/seed-<what>;
// the corpus folders are kept in the repository, so this runs only when a
// format changes:
//
//   fuzz_seeds fuzz/corpus

#include "FPStorage/ArchivedClasses.h"
#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPStore.h"
#include "TarnovelBase/ArchivedClasses.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "TarnovelBase/ZQGoboArchive.h"
#include "app/canvas/GraphicalCanvasItem.h"
#include "app/document/ArchivedClasses.h"
#include "app/document/CurrentProject.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/HueFixture.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/PresetList.h"
#include "app/document/Universe.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "app/effects/EffectTemplate.h"
#include "app/effects/values/MovementPath.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "app/playback/Cue.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetExportImportModel.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "app/stage/ImageCanvasItem.h"
#include "app/stage/ShapeCanvasItems.h"
#include "app/stage/Stage.h"
#include "fuzz/support/FuzzProject.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/coding/Coding.h"
#include "platform/coding/Serialization.h"
#include "platform/files/Files.h"
#include "platform/midi/MIDICommand.h"
#include "platform/plist/PropertyList.h"
#include "profiles/ArchivedClasses.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQCapability.h"
#include "profiles/ZQFixtureProfileFileAccessor.h"
#include "profiles/ZQPersonality.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>

using namespace tarnovel;
namespace fs = std::filesystem;
namespace plist = platform::plist;

namespace {

fs::path corpus;
int failures = 0;

void write(std::string_view target, std::string_view what, std::span<const std::uint8_t> bytes) {
  const fs::path folder = corpus / target;
  fs::create_directories(folder);
  std::ofstream file(folder / ("seed-" + std::string(what)), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    std::fprintf(stderr, "Cannot write the seed %s of %s.\n", std::string(what).c_str(),
                 std::string(target).c_str());
    ++failures;
  }
}

void writeText(std::string_view target, std::string_view what, std::string_view text) {
  write(target, what, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

template <class T, class E>
T check(std::expected<T, E> result, std::string_view what) {
  if (!result) {
    std::fprintf(stderr, "Cannot make the seed %s.\n", std::string(what).c_str());
    std::exit(1);
  }
  return std::move(*result);
}

plist::Node everyKind(bool withUids) {
  plist::Dict record{{"flag", true},
                     {"integer", std::int64_t{-42}},
                     {"large", std::uint64_t{1} << 63},
                     {"real", 2.5},
                     {"nan", std::numeric_limits<double>::quiet_NaN()},
                     {"text", "Spot \u00e9 \U0001F39B"},
                     {"data", platform::Data{0, 1, 2, 255}},
                     {"date", platform::Date{63113904000.5}},
                     {"list", plist::Array{std::int64_t{1}, "two", plist::Array{}, plist::Dict{}}}};
  if (withUids) record.emplace_back("reference", plist::Uid{3});
  return plist::Node(std::move(record));
}

std::string xmlOf(const plist::Node& node);

void appendXML(std::string& out, const plist::Node& node) {
  using Kind = plist::Node::Kind;
  switch (node.kind()) {
    case Kind::boolean:
      out += *node.get<bool>() ? "<true/>" : "<false/>";
      break;
    case Kind::integer:
      out += "<integer>" +
             (node.get<std::int64_t>() ? std::to_string(*node.get<std::int64_t>())
                                       : std::to_string(*node.get<std::uint64_t>())) +
             "</integer>";
      break;
    case Kind::real:
      out += "<real>" + std::to_string(*node.get<double>()) + "</real>";
      break;
    case Kind::string:
      out += "<string>" + *node.get<std::string>() + "</string>";
      break;
    case Kind::data:
      out += "<data>AAEC/w==</data>";
      break;
    case Kind::date:
      out += "<date>2003-01-01T00:00:00Z</date>";
      break;
    case Kind::uid:
      out += "<dict><key>CF$UID</key><integer>" + std::to_string(node.get<plist::Uid>()->value) +
             "</integer></dict>";
      break;
    case Kind::array:
      out += "<array>";
      for (const auto& element : *node.get<plist::Array>()) appendXML(out, element);
      out += "</array>";
      break;
    case Kind::dictionary:
      out += "<dict>";
      for (const auto& [key, element] : *node.get<plist::Dict>()) {
        out += "<key>" + key + "</key>";
        appendXML(out, element);
      }
      out += "</dict>";
      break;
    case Kind::null:
      break;
  }
}

std::string xmlOf(const plist::Node& node) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">";
  appendXML(out, node);
  return out + "</plist>\n";
}

std::shared_ptr<const ZQFixtureProfile> builtIn(std::string_view fileName) {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == fileName) return definition.make();
  std::fprintf(stderr, "No built-in profile %s.\n", std::string(fileName).c_str());
  std::exit(1);
}

std::shared_ptr<MutableEffect> sampleEffect() {
  return MutableEffect::make(
      EffectClass::pattern, Feature::intensity,
      {{"speed", platform::ArchiveValue(2.0)}, {"name", platform::ArchiveValue("Chase")}});
}

std::shared_ptr<PersistentFPStore> sampleStore() {
  const auto a = *platform::UUID::fromString("0F8FAD5B-D9CB-469F-A165-70867728950E");
  const auto b = *platform::UUID::fromString("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
  auto store = PersistentFPStore::make(true);
  store->matchFixtures({a, b});
  auto first = store->container(a);
  first->setDefined(true, Feature::focus);
  first->setDefined(true, Feature::intensity);
  first->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{0.5});
  first->node(FPCNodeSelector::segment(0)).setIntensityPayload(IntensityPayload{0.25});
  first->node(FPCNodeSelector::segment(1)).setIntensityPayload(IntensityPayload{0.75});
  auto second = store->container(b);
  second->setDefined(true, Feature::panTilt);
  second->node(FPCNodeSelector::fixture).setPanTiltPayload(PanTiltPayload{});
  store->addEffect(sampleEffect(), EffectExtent::allBeamsOfFixtures({a}));
  return store;
}

// A universe of two fixtures of built-in profiles (a flexible one sized 4 by 1).
std::shared_ptr<DMXUniverse> sampleDMXUniverse() {
  auto universe =
      DMXUniverse::initWithUUID(*platform::UUID::fromString("5B0E36A1-2A9C-4E5B-9C64-2C8F0D6A1E01"));
  universe->setIndex(1);
  universe->label = "Stage left";
  std::vector<std::shared_ptr<DMXFixture>> fixtures;
  for (const auto& [file, address, width] : {std::tuple{BuiltInFixtureProfiles::kMovingHead, 0, 1},
                                             std::tuple{BuiltInFixtureProfiles::kPixelBar, 40, 4}}) {
    DMXFixturePatchingDescriptor descriptor;
    descriptor.fixtureProfile = builtIn(file);
    descriptor.shortName = descriptor.fixtureProfile->name();
    descriptor.address = static_cast<std::uint64_t>(address);
    descriptor.flexWidth = descriptor.fixtureProfile->isFlexible() ? width : 1;
    auto fixture = DMXFixture::initWithPatchingDescriptor(descriptor);
    fixture->setDMXUniverse(universe);
    fixture->setUniverseUUID(universe->uuid());
    fixtures.push_back(fixture);
  }
  universe->setDMXFixtures(fixtures);
  return universe;
}

// A bridge with one room of one light.
std::shared_ptr<HueUniverse> sampleHueUniverse() {
  HueUniversePatchingDescriptor descriptor;
  descriptor.bridgeID = "ECB5FAFFFE0A1B2C";
  descriptor.modelID = "BSB002";
  descriptor.bridgeName = "Stage bridge";
  descriptor.lastKnownHostName = "192.0.2.10";
  descriptor.lastKnownPort = 443;
  descriptor.userName = "app-key";
  descriptor.clientKey = "0123456789ABCDEF";
  auto universe = HueUniverse::initCopying(descriptor);
  HueRoomPatchingDescriptor room;
  room.roomID = "r1";
  room.roomName = "Foyer";
  auto group = HueFixtureGroup::initCopying(room);
  HueFixturePatchingDescriptor light;
  light.shortName = "Foyer lamp";
  light.deviceID = "d1";
  light.deviceName = "Foyer lamp";
  light.productName = "Hue color lamp";
  light.modelID = "LCT015";
  light.archetype = "sultan_bulb";
  light.capabilities = platform::CodingDictionary{{"color", platform::CodingValue(true)}};
  auto fixture = HueFixture::initCopying(light);
  fixture->setFixtureGroup(group);
  group->setHueFixtures({fixture});
  universe->setFixtureGroups({group});
  return universe;
}

std::shared_ptr<ZQRootCueGroup> sampleCueTree() {
  auto root = ZQTreeNode::make<ZQRootCueGroup>();
  auto act = ZQTreeNode::make<ZQCueGroup>();
  act->setName("Act 1");
  root->insertChildNode(act, 0);
  auto scene = ZQTreeNode::make<ZQCueGroup>();
  scene->setName("Scene 2");
  act->insertChildNode(scene, 0);
  act->insertChildNode(ZQTreeNode::make<ZQCueNode>(), 1);
  root->insertChildNode(ZQTreeNode::make<ZQCueGroup>(), 1);
  return root;
}

std::shared_ptr<ZQRootPresetGroup> samplePresetTree() {
  auto root = ZQTreeNode::make<ZQRootPresetGroup>();
  root->setName("Root Preset Group");
  auto washes = ZQTreeNode::make<ZQPresetGroup>();
  washes->setName("Washes");
  root->insertChildNode(washes, 0);
  auto inner = ZQTreeNode::make<ZQPresetGroup>();
  inner->setName("Warm");
  washes->insertChildNode(inner, 0);
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
    return 2;
  }
  corpus = argv[1];
  registerProfilesArchivedClasses();
  registerFPStorageArchivedClasses();
  registerCurveArchivedClasses();
  registerDocumentArchivedClasses();
  registerStageArchivedClasses();
  registerEffectsArchivedClasses();
  registerExconModelArchivedClasses();

  // Property lists and the serialised forms' back ends.
  write("plist", "every-kind.bplist", check(plist::writeBinary(everyKind(true)), "plist"));
  writeText("plist", "every-kind.xml", xmlOf(everyKind(true)));
  write("coding", "every-kind.bplist", check(plist::writeBinary(everyKind(false)), "coding"));
  writeText("coding", "record.json",
            R"({"name": "Wash 1", "levels": [0, 0.5, 1e300, -2], "on": true, "none": null,
                "nested": {"text": "a \"quoted\" \u00e9 \ud83c\udf9b", "big": 18446744073709551615}})");

  // Strings tables and the scanner.
  writeText("strings_table", "table.strings",
            "/* A comment */\n\"Plain\" = \"Text\";\n// line comment\n\"Format\" = \"%1$@ has %2$ld of "
            "%3$.1f%%\";\n"
            "\"Escapes\" = \"\\\"q\\\" \\\\ \\n \\t \\U00e9 \\UD83C\\UDF9B\";\nUnquoted = value_1.2;\n"
            "\"Key only\";\n\"Widths\" = \"%5s|%-4d|%#x|%+.3e|%c\";\n");
  // A program of scans (step 16 scans an integer: NUL ends the program), a
  // NUL, then the text; sv literals, since the NUL is part of them.
  using namespace std::string_view_literals;
  writeText("scanner", "numbers",
            "\x10\x01\x02\x03\x05\x0e\x06\x07\x02\x0c\x04\x00 -12 +7 3.25e-2 0x1F ffff  abc\n12"sv);
  writeText("scanner", "separators", "\x09\x0b\x02\x0a\x08\x0f\x00 1,5;2,75 key=value\nnext"sv);

  // User defaults files.
  plist::Dict settings{{"BypassFixtureProfileVersionCheck", true},
                       {"LastOpened", "/home/user/show.tarnovel"},
                       {"Universes", std::int64_t{4}},
                       {"MasterLevel", 0.8},
                       {"Recent", plist::Array{"a", "b"}},
                       {"Window", plist::Dict{{"x", std::int64_t{10}}, {"y", "20"}}},
                       {"Stamp", platform::Date{600000000.0}},
                       {"Blob", platform::Data{1, 2, 3}}};
  write("defaults", "settings.bplist", check(plist::writeBinary(plist::Node(settings)), "defaults"));
  writeText("defaults", "settings.xml", xmlOf(plist::Node(settings)));

  // Fixture profiles: the small built-in ones, a flexible one and one of many channels.
  for (const auto& [file, what] : {std::pair{BuiltInFixtureProfiles::kDimmer, "dimmer"},
                                   std::pair{BuiltInFixtureProfiles::kRGBWPAR, "rgbw-par"},
                                   std::pair{BuiltInFixtureProfiles::kFogMachine, "fog-machine"},
                                   std::pair{BuiltInFixtureProfiles::kPixelBar, "pixel-bar"},
                                   std::pair{BuiltInFixtureProfiles::kMovingHead, "moving-head"}}) {
    const auto data =
        check(ZQFixtureProfileFileAccessor::archivedDataWithFixtureProfile(builtIn(file)), what);
    write("fixture_profile", std::string(what) + ".tarnovelfxt", data);
    if (std::string_view(what) == "pixel-bar")
      write("keyed_archive", std::string(what) + ".tarnovelfxt", data);
  }
  for (const auto& definition : builtInFixtureProfileDefinitions()) {
    if (!definition.make()->isFlexible()) continue;
    write("fixture_profile", "flexible.tarnovelfxt",
          check(ZQFixtureProfileFileAccessor::archivedDataWithFixtureProfile(definition.make()), "flexible"));
    break;
  }

  // A gobo archive of the two smallest built-in images.
  {
    const fs::path images = platform::generatedResourcesDirectory() / "Gobos";
    const fs::path archivePath = fs::temp_directory_path() / "tarnovel-seed-Gobos.data";
    auto archive = ZQGoboArchive::initWithArchiveURL(archivePath);
    if (!archive->encodeImagesWithFilenames({"Window.gif", "Cross.gif"}, images)) {
      std::fprintf(stderr, "Cannot write a gobo archive of %s (build the gobo resources first).\n",
                   images.c_str());
      return 1;
    }
    write("gobo_archive", "two-images.data", check(platform::readFile(archivePath), "gobo archive"));
    fs::remove(archivePath);
  }

  // Colours and curves as the pasteboard holds them.
  const std::vector<std::pair<std::string, std::shared_ptr<const ZQColor>>> colors{
      {"rgb", ZQColor::colorWithRed(1, 0.5, 0)},
      {"hsb", ZQColor::colorWithHue(0.3, 1, 0.5)},
      {"cmy", ZQColor::colorWithCyan(0.1, 0.2, 0.3)},
      {"gel", ZQColor::indexedColorWithManufacturer("Lee Filters", 106)},
      {"named", ZQColor::colorNamed("light-blue")},
      {"builtin", ZQColor::builtInColorWithName("Ultraviolet")},
      {"special", ZQColor::specialColorWithName("Rainbow CW")},
      {"numeric", ZQColor::numericColorWithNumber(7)},
      {"correction", ZQColor::correctionColorWithType(1, 3200)},
      {"split",
       ZQColor::splitColorWithColor1(ZQColor::colorWithRed(1, 0, 0), ZQColor::colorWithHue(0.6, 1, 1))},
  };
  for (const auto& [what, color] : colors) {
    if (!color) {
      std::fprintf(stderr, "No %s colour.\n", what.c_str());
      return 1;
    }
    for (const auto& type : color->writableTypesForPasteboard())
      if (auto data = color->pasteboardDataForType(type))
        write("color_pasteboard", what + (type == ZQColor::pasteboardType() ? ".plist" : ".platform"), *data);
    write("keyed_archive", "color-" + what, check(platform::KeyedArchiver::archivedData(color), what));
  }
  ZQExtendedColor::Fields fields;
  fields.color = ZQColor::colorWithRed(0.2, 0.4, 0.6);
  fields.amber = 0.5;
  fields.colorTemperature = 5600;
  auto extended = std::make_shared<ZQExtendedColor>(fields);
  write("color_pasteboard", "extended.plist",
        *extended->pasteboardDataForType(ZQExtendedColor::pasteboardType()));

  // The component colours' own forms (JSON) and the desktop's.
  for (const auto& [what, color] :
       {std::pair{"rgb", ComponentColor::rgb(1, 0.5, 0)}, std::pair{"hsb", ComponentColor::hsb(0.3, 1, 0.5)},
        std::pair{"cmy", ComponentColor::cmy(0.1, 0.2, 0.3)}}) {
    write("color_pasteboard", std::string("component-") + what + ".json",
          check(color.pasteboardData(), what));
    write("color_pasteboard", std::string("extended-component-") + what + ".json",
          check(ExtendedComponentColor(color, 0.25, 0.5).pasteboardData(), what));
  }

  auto curve = std::make_shared<WrappedCurve>(Curve::sine());
  write("curve_pasteboard", "sine", *curve->pasteboardPropertyListForType(WrappedCurve::pasteboardType()));
  write("curve_pasteboard", "flat",
        *std::make_shared<WrappedCurve>()->pasteboardPropertyListForType(WrappedCurve::pasteboardType()));
  write("keyed_archive", "curve", *curve->pasteboardPropertyListForType(WrappedCurve::pasteboardType()));
  write("keyed_archive", "gobo",
        check(platform::KeyedArchiver::archivedData(ZQGobo::numericGoboWithIdentifier("numeric.7")), "gobo"));

  // Stores and effects.
  auto store = sampleStore();
  write("persistent_store", "store.bplist", check(platform::encodeToPropertyList(store), "store"));
  auto immutable = PersistentFPStore::copy(store, false);
  write("persistent_store", "immutable-store.bplist",
        check(platform::encodeToPropertyList(immutable), "store"));
  auto effect = sampleEffect();
  write("effect", "effect.bplist",
        check(platform::encodeToPropertyList(std::shared_ptr<Effect>(effect)), "effect"));
  write("effect", "effect.archive", check(platform::KeyedArchiver::archivedData(effect), "effect"));
  write("keyed_archive", "effect", check(platform::KeyedArchiver::archivedData(effect), "effect"));

  // The project's fixtures, universes and trees.
  write("keyed_archive", "dmx-universe",
        check(platform::KeyedArchiver::archivedData(sampleDMXUniverse()), "dmx"));
  write("keyed_archive", "hue-universe",
        check(platform::KeyedArchiver::archivedData(sampleHueUniverse()), "hue"));
  auto cues = sampleCueTree();
  write("keyed_archive", "cue-tree", check(platform::KeyedArchiver::archivedData(cues), "cues"));
  write("keyed_archive", "preset-tree",
        check(platform::KeyedArchiver::archivedData(samplePresetTree()), "presets"));
  // Cuelist nodes as the pasteboard holds them.
  for (const auto& [what, node] :
       {std::pair<std::string, std::shared_ptr<ZQCuelistNode>>{"cue-group", cues},
        {"cue-node", std::static_pointer_cast<ZQCuelistNode>(cues->childNodes()[0]->childNodes()[1])}}) {
    auto list = node->pasteboardPropertyListForType(ZQCuelistNode::nodePasteboardType());
    if (!list) {
      std::fprintf(stderr, "No pasteboard form of the %s.\n", what.c_str());
      return 1;
    }
    write("cuelist_pasteboard", what, check(platform::writeBinaryPropertyList(*list), what));
  }

  // Preset exchange files: a group of two presets, a loose preset listed as
  // well inside the group, a sequence of one step, the fixtures of both
  // universes described; and the same written by a version before 5.3.
  {
    registerPresetArchivedClasses();
    const CopyOptions throwaway{{std::string(kCopyOptionThrowawayObjects), platform::PropertyValue(true)}};
    auto preset = [&](std::string name) {
      auto made = Preset::make(throwaway);
      made->setName(std::move(name));
      return made;
    };
    auto group = ZQTreeNode::make<ZQPresetGroup>(throwaway);
    group->setName("Washes");
    auto warm = preset("Warm");
    group->insertChildNode(warm, 0);
    group->insertChildNode(preset("Cold"), 1);
    auto sequence = Sequence::make(throwaway);
    sequence->setName("Chase");
    sequence->insertChildNode(preset("Step 1"), 0);
    std::vector<std::shared_ptr<Fixture>> fixtures = sampleDMXUniverse()->fixtures();
    for (const auto& light : sampleHueUniverse()->fixtures()) fixtures.push_back(light);
    const PresetExportImportModel::Nodes nodes{group, sequence, warm};
    write("preset_file", "groups-and-sequence.tarnovelpresets",
          check(PresetExportImportModel::encodeFile(nodes, fixtures), "preset file"));
    write("preset_file", "before-5.3.tarnovelpresets",
          check(PresetExportImportModel::encodeFile({group}, fixtures, "5.2"), "old preset file"));
  }
  // Stage shapes, effect templates, movement paths and bindings as projects hold them.
  auto shape = std::make_shared<GraphicalCanvasItem>();
  shape->setCenterUnrotatedSizeAngle({40, 30}, {80, 20}, 30);
  shape->setFillColor({0.2, 0.4, 0.6, 1});
  write("keyed_archive", "shape", check(platform::KeyedArchiver::archivedData(shape), "shape"));
  shape->trySetSplineKnots({{0, 0}, {50, 40}, {100, 0}, {150, 30}});
  write("keyed_archive", "spline", check(platform::KeyedArchiver::archivedData(shape), "spline"));
  auto arc = std::make_shared<ArcCanvasItem>();
  arc->configureForTemplateTag(CanvasItem::TemplateTag::curvedTruss);
  write("keyed_archive", "arc", check(platform::KeyedArchiver::archivedData(arc), "arc"));
  auto roundRect = std::make_shared<RoundRectCanvasItem>();
  roundRect->setCornerRadius(6);
  write("keyed_archive", "round-rect", check(platform::KeyedArchiver::archivedData(roundRect), "round rect"));
  auto picture = std::make_shared<ImageCanvasItem>();
  picture->setArtworkIdentifier("Artwork-Musicians-DrummerTemplate");
  auto stage = Stage::make();
  stage->canvas()->addItems({roundRect->copyItem(), picture});
  stage->setUserScaleFactor(2);
  write("keyed_archive", "stage", check(platform::KeyedArchiver::archivedData(stage), "stage"));
  auto effectTemplate = EffectTemplate::initWithEffect(*effect, "Template", true);
  write("keyed_archive", "effect-template",
        check(platform::KeyedArchiver::archivedData(effectTemplate), "effect template"));
  auto path = ZQMovementPath::initWithMovementPath({MovementPath::Identifier::user(platform::UUID::random()),
                                                    "Path",
                                                    MovementPath::InterpolationMethod::points,
                                                    {{0.1, 0.2}, {-0.3, -0.0}, {1, 1}}});
  write("keyed_archive", "movement-path",
        check(platform::KeyedArchiver::archivedData(path), "movement path"));
  auto category = BindingsCategory::initWithID(kMIDIBindingsCategoryID);
  category->current()->addBinding(
      Binding::make(MIDITrigger::initWithType(TriggerType::fader),
                    {{"type", platform::PropertyValue("TapBeat")},
                     {"presetUUID", platform::PropertyValue(platform::UUID::random())}}));
  category->addConfiguration(BindingsConfiguration::initWithCategoryID(std::string(kMIDIBindingsCategoryID)));
  write("keyed_archive", "bindings-category",
        check(platform::KeyedArchiver::archivedData(category), "bindings category"));
  // Bindings files: MIDI triggers of every kind with feedback, and keys.
  {
    auto midiFile = category->current()->copy();
    midiFile->setName("Controller");
    auto wheel = MIDITrigger::initWithType(TriggerType::wheel);
    wheel->setEndpointName("Controller");
    wheel->setCommandType(MIDICommandType::controlChange);
    wheel->setControllerNumber(16);
    auto button = MIDITrigger::initWithType(TriggerType::button);
    button->setNote(36);
    button->setFeedbackType(MIDIFeedbackType::noteOn);
    button->setActiveFeedbackSysExData(platform::Data{0xF0, 0x7E, 0xF7});
    midiFile->addBinding(Binding::make(wheel, {{"type", platform::PropertyValue("ChangeFixtureProperty")},
                                               {"property", platform::PropertyValue("intensity")}}));
    midiFile->addBinding(
        Binding::make(button, {{"type", platform::PropertyValue("ToggleCue")},
                               {"cueUUID", platform::PropertyValue("ZQAllCuesPlaceholderObject")},
                               {"activationBehavior", platform::PropertyValue(std::int64_t{1})}}));
    write("bindings_file", "midi.tarnovelbindings", check(midiFile->fileData(), "MIDI bindings file"));
    auto keyFile = BindingsConfiguration::initWithCategoryID(std::string(kKeyBindingsCategoryID));
    auto key = KeyTrigger::initWithType();
    key->setShortcut({.keyCode = 49,
                      .modifierFlags = kKeyModifierShift,
                      .characters = " ",
                      .charactersIgnoringModifiers = " "});
    keyFile->addBinding(Binding::make(key, {{"type", platform::PropertyValue("BlindMode")}}));
    auto dmxFile = BindingsConfiguration::initWithCategoryID(std::string(kDMXBindingsCategoryID));
    auto dmx = DMXTrigger::initWithType(TriggerType::fader);
    dmx->setChannel(12);
    dmx->setRange({0, 127});
    dmxFile->addBinding(Binding::make(dmx, {{"type", platform::PropertyValue("MasterIntensity")}}));
    write("bindings_file", "keys.tarnovelbindings", check(keyFile->fileData(), "key bindings file"));
    write("bindings_file", "dmx.tarnovelbindings", check(dmxFile->fileData(), "DMX bindings file"));
  }
  // Capabilities as the fixture editor copies them: every kind the moving
  // head's first mode has.
  {
    std::set<std::string> kinds;
    for (const auto& capability :
         builtIn(BuiltInFixtureProfiles::kMovingHead)->personalityAtIndex(0)->capabilities()) {
      const std::string kind = capability->capabilityClass().className();
      if (!kinds.insert(kind).second) continue;
      auto data = capability->pasteboardPropertyListForType(ZQCapability::pasteboardType());
      if (!data) {
        std::fprintf(stderr, "No pasteboard form of the %s.\n", kind.c_str());
        return 1;
      }
      write("capability_pasteboard", kind, *data);
    }
  }

  // A cue with a preset of its own, a preset and a sequence of the project's
  // list: as the pasteboard holds it, and archived with the list as the
  // project keeps them.
  {
    auto project = tarnovel::fuzz::makeCurrentProject();
    auto root = project->presetList()->rootPresetGroup();
    auto shared = Preset::make();
    shared->setName("Shared wash");
    root->insertChildNode(shared, 0);
    auto sequence = Sequence::make();
    sequence->setName("Chase");
    sequence->insertChildNode(Preset::make(), 0);
    sequence->insertChildNode(Preset::make(), 1);
    root->insertChildNode(sequence, 1);
    auto cue = Cue::make();
    cue->setName("Opening");
    auto own = cue->adHocPreset(true);
    own->setName("Own");
    cue->setContents({own, shared, sequence});
    auto list = cue->cuePropertyList();
    if (!list) {
      std::fprintf(stderr, "No pasteboard form of the cue.\n");
      return 1;
    }
    write("cue_pasteboard", "cue.bplist", check(platform::writeBinaryPropertyList(*list), "cue"));
    platform::KeyedArchiver archiver;
    archiver.encodeObject(root, "list");
    archiver.encodeObject(cue, "cue");
    const auto archived = check(archiver.finishEncoding(), "cue archive");
    write("cue_archive", "cue-with-list", archived);
    write("keyed_archive", "cue-with-list", archived);
    write("cue_archive", "bare-cue", check(platform::KeyedArchiver::archivedData(Cue::make()), "cue"));
    setCurrentProject(nullptr);
  }

  // MIDI streams (the first byte sets the size of the reads): every kind of
  // command, then running status, a 14-bit pair split by a real-time byte,
  // and an interrupted system-exclusive message.
  {
    using platform::MIDICommand;
    std::vector<std::uint8_t> every{3};
    for (const auto& command :
         {MIDICommand::noteOn(0, 36, 127), MIDICommand::noteOff(1, 36),
          MIDICommand::polyphonicKeyPressure(2, 40, 9), MIDICommand::controlChange(3, 64, 127),
          MIDICommand::controlChange14Bit(4, 7, 12800), MIDICommand::programChange(5, 12),
          MIDICommand::channelPressure(6, 33), MIDICommand::pitchWheel(7, 8192),
          *MIDICommand::systemExclusive(std::vector<std::uint8_t>{0x7E, 0x7F, 0x06, 0x01}),
          MIDICommand::system(platform::MIDIStatus::songPositionPointer, 4, 1),
          MIDICommand::system(platform::MIDIStatus::timingClock)})
      command.appendBytes(every);
    write("midi_bytes", "every-kind", every);
    write("midi_bytes", "running-status",
          std::vector<std::uint8_t>{16,   0x90, 60, 100,  62,   100, 64,  0,    0xB0, 1,
                                    2,    0xF8, 33, 5,    0xB0, 7,   100, 0xF0, 1,    2,
                                    0x91, 3,    4,  0xF7, 0x80, 60,  0,   0xF9, 0xF4, 5});
  }

  return failures == 0 ? 0 : 1;
}
