#include "app/document/ArchivedClasses.h"

#include "FPStorage/ArchivedClasses.h"
#include "app/document/BindingsStore.h"
#include "app/document/DMXFixture.h"
#include "app/document/Document.h"
#include "app/document/DocumentStores.h"
#include "app/document/HueFixture.h"
#include "app/document/LivePages.h"
#include "app/document/StageInterfaces.h"
#include "app/document/ZQAbstractPersistentFPContainer.h"
#include "app/document/ZQCanvas.h"
#include "app/document/ZQCueBase.h"
#include "app/document/ZQCuelistNode.h"
#include "app/document/ZQPresetListNode.h"
#include "app/effects/values/MovementPath.h"
#include "platform/archive/Archivable.h"
#include "platform/graphics/Font.h"
#include "profiles/ArchivedClasses.h"

namespace tarnovel {

void registerDocumentArchivedClasses() {
  registerFPStorageArchivedClasses();
  registerProfilesArchivedClasses();
  registerMovementPathArchivedClasses();
  platform::registerGraphicsArchivedClasses();
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<ZQTreeNode>("ZQTreeNode");
  registry.registerClass<ZQPresetListNode, ZQTreeNode>("ZQPresetListNode");
  registry.registerClass<ZQPresetGroup, ZQPresetListNode>("ZQPresetGroup");
  registry.registerClass<ZQRootPresetGroup, ZQPresetGroup>("ZQRootPresetGroup");
  registry.registerClass<ZQCuelistNode, ZQTreeNode>("ZQCuelistNode");
  registry.registerClass<ZQCueGroup, ZQCuelistNode>("ZQCueGroup");
  registry.registerClass<ZQCueNode, ZQCuelistNode>("ZQCueNode");
  registry.registerClass<ZQRootCueGroup, ZQCueGroup>("ZQRootCueGroup");
  // Abstract bases that later subsystems' classes register under, so that
  // reads can name them as allowed classes.
  registry.registerClass<ZQCueBase>("ZQCueBase");
  registry.registerClass<ZQLivePageBase>("ZQLivePageBase");
  registry.registerClass<ObsoleteCuelistInterface>("ObsoleteCuelistInterface");
  registry.registerClass<ZQCanvasItemBase>("ZQCanvasItemBase");
  registry.registerClass<CanvasItemGroupBase>("CanvasItemGroupBase");
  registry.registerClass<BindingsCategoryInterface>("BindingsCategoryInterface");
  registry.registerClass<EffectTemplateInterface>("EffectTemplateInterface");
  registry.registerClass<StageInterface>("StageInterface");
  // Fixtures and universes. The two bases are abstract: an archive that
  // names one of them makes nothing (the project reader maps the old
  // "ZQFixture" to the DMX fixture first).
  registry.registerClass<Fixture>("ZQFixture");
  registry.registerClass<DMXFixture, Fixture>("ZQDMXFixture");
  registry.registerClass<HueFixture, Fixture>("ZQHueFixture");
  registry.registerClass<Universe>("ZQUniverse");
  registry.registerClass<DMXUniverse, Universe>("ZQDMXUniverse");
  registry.registerClass<HueUniverse, Universe>("ZQHueUniverse");
  registry.registerClass<HueFixtureGroup>("Tarnovel.HueFixtureGroup");
  registerArchivedPayloadStoreClasses();
  Document::registerProjectDocumentType();
}

}  // namespace tarnovel
