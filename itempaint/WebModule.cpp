// The web module: web page and Flash items, both on QtWebEngine.
#include "FlashRender.h"
#include "Modules.h"
#include "WebpageRender.h"
#include "showmodel/ItemKinds.h"

namespace {

constexpr SItemPaintModuleMaker kMakers[] = {
    {ITEM_WEBPAGE, [] { return static_cast<CIRBase*>(new CWebpageRender); }},
    {ITEM_FLASH, [] { return static_cast<CIRBase*>(new CFlashRender); }},
};

const SItemPaintModule kWeb = ItemPaintModuleRow(EItemPaintModule::Web, kMakers);
[[maybe_unused]] const bool kRegistered = RegisterItemPaintModule(kWeb);

}  // namespace
