// Irregular ("hollow") screens: a region per screen, a list of sub-rectangles
// that are either the lit parts or the holes of the screen's rectangle, kept
// in the XML file "Allotype.cfg" in the program folder; single regions go to
// and come from region files of the same form.
//
// File form (every value the decimal text of a child element):
//   Regions / Region* / IsRectValid, Rects / Rect* / X, Y, width, height
// "Allotype.cfg" holds one Region per screen in screen order, a region file
// exactly one. Files are written atomically.
//
// Index errors answer null or "nothing done" (S_FALSE); nothing throws.
// Regions are used on one thread (the user interface's).
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common/AllotypeSender.h"
#include "zk4common/XMLHelper.h"
#include "zk4common_export.h"

class ZK4COMMON_EXPORT CAllotypeRegion {
public:
    CAllotypeRegion() = default;
    // Copies take the flag and deep copies of the rectangles.
    CAllotypeRegion(const CAllotypeRegion& other);
    CAllotypeRegion& operator=(const CAllotypeRegion& other);
    ~CAllotypeRegion();

    // Not 0: the sub-rectangles are the lit parts; 0: they are holes.
    int GetRectsValid() const { return m_rectsValid; }
    void SetRectsValid(int valid) { m_rectsValid = valid; }

    // Rectangles in insertion order: left, top, right, bottom in screen
    // pixels, right and bottom exclusive.
    int GetSubRectCount() const { return int(m_rects.size()); }
    // Still owned by the region; null for an index outside 0 … count − 1.
    RECT* GetSubRect(int index) const;
    // Appends and takes ownership (the rectangle comes from new); null is ignored.
    void AddSubRect(RECT* rect);
    // Deletes the rectangle and closes the gap; S_FALSE for a bad index.
    HRESULT DelSubRect(int index);
    void Clear();

    // Turns the region into bands of rows with their lit runs for a W x H
    // screen, appended to out (which the caller passes empty). type 1 mirrors
    // the rectangles left-right, 2 and 3 turn them (the rectangles stay
    // transformed); 0 and any other type keep them. Runs the steps below in
    // this order on out, then out->CutOverflow(W, H).
    void CalSenderRegion(int type, int width, int height, CAllotypeSenderRegion* out);

    // The steps of CalSenderRegion, working on the sender region it stored.
    // Row cuts: one empty band between each pair of neighbouring cuts of the
    // sorted list 0, H and every rectangle's top and bottom.
    void InitCdY();
    // Appends one empty band per pair of neighbouring rows.
    void CutY(const std::vector<int>& rows);
    // Adds topBottom[0] and topBottom[1] to the sorted rows unless present.
    static void InsertPartY(std::vector<int>& rows, const int* topBottom);
    // Each rectangle's run in every band that lies inside its rows.
    void InitCdXs();
    // Merges runs that overlap or touch.
    void MergeCdXs();
    // Holes to lit runs: with the flag 0 each band's runs become their
    // complement in 0 … W − 1.
    void Convert2ValidLine();

private:
    int m_width = 0;
    int m_height = 0;
    int m_rectsValid = 0;
    std::vector<std::unique_ptr<RECT>> m_rects;
    CAllotypeSenderRegion* m_senderRegion = nullptr;  // not owned
};

class ZK4COMMON_EXPORT CAllotypeData {
public:
    // The file's path: GetModuleFolder() + "Allotype.cfg".
    CAllotypeData();
    CAllotypeData(const CAllotypeData&) = delete;
    CAllotypeData& operator=(const CAllotypeData&) = delete;
    ~CAllotypeData();

    int GetRegionCount() const { return int(m_regions.size()); }
    // By screen index from 0; null outside 0 … count − 1.
    CAllotypeRegion* GetRegion(int index) const;
    // Appends and takes ownership; null is ignored.
    void Add(CAllotypeRegion* region);
    // Deletes the regions from index n on, or appends empty regions (flag 0)
    // up to n. A negative n: S_FALSE, nothing done.
    HRESULT ChangeScrnCount(int n);
    const QString& GetPath() const { return m_path; }

    // Reads "Allotype.cfg" and appends its regions; a Region that fails to
    // read is skipped. E_FAIL when the path is missing or a folder (nothing
    // changed); the XML helper's status for a file it cannot read.
    HRESULT Load();
    // Writes every region to "Allotype.cfg".
    HRESULT Save();
    // Replaces the region's rectangles (and its flag, when the file has one)
    // with the file's first Region. E_FAIL for a missing path or a folder,
    // 0xE0830002 for a null region.
    HRESULT LoadRegionFile(const QString& path, CAllotypeRegion* region);
    HRESULT SaveRegionFile(const QString& path, const CAllotypeRegion* region);

    // The element readers and writers, for callers that build their own
    // documents with this object's helper. node is the Region or Rect element.
    // LoadRegion: E_POINTER when the Region has no Rects; LoadRect: the status
    // of "height" (a Rect is kept only on S_OK), E_FAIL for a rectangle whose
    // right or bottom lies outside 32 bits. Null arguments: 0xE0830002.
    HRESULT LoadRegion(CAllotypeRegion* region, XmlNode node);
    HRESULT SaveRegion(const CAllotypeRegion* region, XmlNode node);
    HRESULT LoadRect(RECT* rect, XmlNode node);
    HRESULT SaveRect(const RECT* rect, XmlNode node);

private:
    // Loads path into the helper after the file checks.
    HRESULT OpenDocument(const QString& path, XmlNode* root);
    HRESULT SaveDocument(const QString& path, const std::vector<const CAllotypeRegion*>& regions);

    std::vector<std::unique_ptr<CAllotypeRegion>> m_regions;
    CXMLHelper m_xml;
    QString m_path;
};
