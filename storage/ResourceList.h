// The pictures and videos the picture and video recorder plays and records:
// a region of the project model over the whole screen, in the order the
// operator arranged it, kept in ".list" files.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/unknown.h"

struct IItem;
struct IRegion;

namespace lt::storage {

class CResourceList {
public:
    CResourceList(int32_t screenWidth, int32_t screenHeight);

    IRegion* Region() const { return m_region.Get(); }
    int32_t Count() const;
    lt::ComPtr<IItem> At(int32_t index) const;

    // The new item at the list's end.
    lt::ComPtr<IItem> AddPicture(const QString& path);
    // Null when the file cannot be read or has no video stream.
    lt::ComPtr<IItem> AddVideo(const QString& path);
    // One place up (step -1) or down (+1); false at either end.
    bool Move(IItem* item, int step);
    bool Remove(IItem* item);

    bool Save(const QString& path) const;
    // Replaces the list only when the whole file reads.
    bool Load(const QString& path);

private:
    void Append(IItem* item, const QString& path);

    int32_t m_width;
    int32_t m_height;
    lt::ComPtr<IRegion> m_region;
};

}  // namespace lt::storage
