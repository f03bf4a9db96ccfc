/*
 * Keeps the pictures and videos as items of one model region that covers the screen, so the list
 * can be played, counted and saved as a region. New files are turned into items, filled in and
 * then appended; moves take an item out and insert it again. The region object is never replaced,
 * not even by Load, so pointers from Region() hold as long as the list does.
 */
#include "ResourceList.h"

#include "itempaint/IItemPaint.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

namespace lt::storage {

namespace {

// Lists are written on either system: the name follows either separator.
QString NameOf(const QString& path) {
    // The later separator wins: in "C:\pics/a.png" they stand at 2 and 7, so the name starts at 8.
    // With neither, both searches give -1 and the whole path is the name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

}  // namespace

CResourceList::CResourceList(int32_t screenWidth, int32_t screenHeight)
    : m_width(screenWidth), m_height(screenHeight) {
    Prj_CreateRegion(m_region.Put());
    m_region->SetRect(0, 0, m_width, m_height);
}

int32_t CResourceList::Count() const {
    return m_region->GetItemCount();
}

lt::ComPtr<IItem> CResourceList::At(int32_t index) const {
    lt::ComPtr<IItem> item;
    m_region->GetItem(item.Put(), index);
    return item;
}

void CResourceList::Append(IItem* item, const QString& path) {
    item->SetName(NameOf(path));
    lt::ComPtr<IFileItem> file = lt::ComPtr<IItem>(item).As<IFileItem>();
    lt::ComPtr<IFileSource> source;
    // An item without a file source is still added, with just its name. The add comes last, so the
    // item joins the region already complete.
    if (file && LT_SUCCEEDED(file->GetFileSource(source.Put())) && source) {
        source->SetFilePath(path);
        file->SetFileSource(source.Get());
    }
    m_region->AddItem(item);
}

lt::ComPtr<IItem> CResourceList::AddPicture(const QString& path) {
    lt::ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_PICTURE)) || !item) return {};
    int32_t width = 0, height = 0;
    // If the size cannot be read, the picture keeps the width and height it was created with and
    // is still added.
    if (LT_SUCCEEDED(GetPicSize(&width, &height, path))) {
        lt::ComPtr<IPic> pic = item.As<IPic>();
        pic->SetWidth(width);
        pic->SetHeight(height);
    }
    // A stored picture is one still frame: no transition to draw. Cleared
    // before the add, which links the list's neighbours to its exit.
    item->ClearEffects();
    Append(item.Get(), path);
    return item;
}

lt::ComPtr<IItem> CResourceList::AddVideo(const QString& path) {
    SVAInfo info;
    // The file is probed before an item is created, so a refused file leaves the list unchanged.
    if (LT_FAILED(IRGetVAInfo(&info, path)) || !info.hasVideo) return {};
    lt::ComPtr<IItem> item;
    if (LT_FAILED(Prj_CreateItem(item.Put(), ITEM_VIDEO)) || !item) return {};
    lt::ComPtr<IVideo> video = item.As<IVideo>();
    // Whole seconds: the settings pages edit seconds.
    const int32_t length = info.duration / 1000 * 1000;
    // The clip plays from its start for the whole rounded length, and the shown rectangle is the
    // full video frame, uncropped.
    video->SetIsSetPlayLen(1);
    video->SetLength(length);
    video->SetInOffset(0);
    video->SetPlayLength(length);
    video->SetVideoWidth(info.width);
    video->SetVideoHeight(info.height);
    video->SetShowX(0);
    video->SetShowY(0);
    video->SetShowWidth(info.width);
    video->SetShowHeight(info.height);
    Append(item.Get(), path);
    return item;
}

bool CResourceList::Move(IItem* item, int step) {
    const int32_t from = m_region->IndexOf(item);
    // The target is checked against the count before removal. With three items, moving index 1 by
    // +1 gives 2, which is the end of the two left after removal. An item not in the list has a
    // negative index and is refused.
    const int32_t to = from + step;
    if (from < 0 || to < 0 || to >= Count()) return false;
    lt::ComPtr<IItem> moved;
    // moved holds the item between removal and insertion, when the region no longer does.
    if (LT_FAILED(m_region->RemoveItemAt(moved.Put(), from)) || !moved) return false;
    return LT_SUCCEEDED(m_region->InsertItem(to, moved.Get()));
}

bool CResourceList::Remove(IItem* item) {
    if (!item) return false;
    lt::ComPtr<IItem> removed;
    return LT_SUCCEEDED(m_region->RemoveItemById(removed.Put(), item->GetId())) && removed;
}

bool CResourceList::Save(const QString& path) const {
    return LT_SUCCEEDED(SaveRegion2File(path, m_region.Get(), 0));
}

bool CResourceList::Load(const QString& path) {
    lt::ComPtr<IRegion> loaded;
    // Reading goes into a separate region, so a failure returns before m_region is touched.
    if (LT_FAILED(Prj_CreateRegion(loaded.Put())) || LT_FAILED(LoadRegionFromFile(path, loaded.Get())))
        return false;
    // The list object stays: its holders (the player, the tree) keep it.
    m_region->RemoveAllItems();
    // Taking index 0 each time keeps the file's order. A failed removal ends the loop, which would
    // otherwise never see the count fall.
    while (loaded->GetItemCount() > 0) {
        lt::ComPtr<IItem> item;
        if (LT_FAILED(loaded->RemoveItemAt(item.Put(), 0)) || !item) break;
        m_region->AddItem(item.Get());
    }
    // The list covers this screen, whatever size the loaded region had.
    m_region->SetRect(0, 0, m_width, m_height);
    return true;
}

}  // namespace lt::storage
