// The project tree: project, program, page, region and item nodes, and the
// small objects they hold (file sources, effect sets, multi-picture info,
// background audio).
//
// Every object is reference counted. An object handed out through an out
// pointer carries one reference the caller gives back with Release (hold it in
// lt::ComPtr). A container holds each child by a counted reference in an
// ordered list; a child's parent link is weak. Removing a child from its list
// clears its parent link, and a container that is destroyed clears the links
// of the children it still held, so a parent link never dangles.
//
// No operation takes a lock: reference counts may be changed on any thread,
// all other state belongs to the thread that edits or plays the tree.
// Attribute setters store what they are given without checks.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>

#include "lt/compat.h"
#include "lt/guid.h"
#include "lt/hresult.h"
#include "lt/unknown.h"

// Node types answered by IPrjNode::GetType.
enum : int32_t {
    PRJ_NODE_PROJECT = 1,
    PRJ_NODE_PROGRAM = 2,
    PRJ_NODE_PAGE = 3,
    PRJ_NODE_REGION = 4,
    PRJ_NODE_ITEM = 5,
};

LT_DEFINE_GUID(IID_IPrjNode, 0x74FB0C09, 0x90B7, 0x41D3, 0xB7, 0x90, 0x31, 0x61, 0x56, 0x5A, 0x7D, 0xFF);
LT_DEFINE_GUID(IID_IProject, 0xD96C7D33, 0x45A6, 0x48CF, 0x9A, 0x66, 0xA4, 0x7C, 0xC7, 0xE9, 0x87, 0x97);
LT_DEFINE_GUID(IID_IProgram, 0x1BBB7009, 0xC80D, 0x4022, 0xB1, 0x0F, 0x01, 0x0B, 0x76, 0xEB, 0x2C, 0x3D);
LT_DEFINE_GUID(IID_IPage, 0x1C89F8B8, 0x4DBF, 0x43FE, 0xB9, 0xFB, 0xEA, 0x3C, 0x3E, 0xF6, 0xD0, 0x26);
LT_DEFINE_GUID(IID_IRegion, 0x17D9756E, 0x2ACA, 0x4A48, 0xBF, 0xD3, 0x48, 0xF9, 0xF1, 0x25, 0x68, 0x95);
LT_DEFINE_GUID(IID_IItem, 0x0EE9A761, 0x15E9, 0x4185, 0xAF, 0xAF, 0x3B, 0x76, 0x47, 0x12, 0x38, 0x49);
LT_DEFINE_GUID(IID_INotifyData, 0xC4C1FC1E, 0x7F06, 0x48AB, 0xBF, 0x6D, 0x02, 0x99, 0xEB, 0x24, 0xE9, 0x36);
LT_DEFINE_GUID(IID_IScoreData, 0x2A0D2796, 0x4B0D, 0x46FC, 0x8A, 0x14, 0xC0, 0xD3, 0xE2, 0x11, 0x3F, 0x5E);
LT_DEFINE_GUID(IID_IFileItem, 0xB3B3D528, 0xE566, 0x4582, 0x94, 0x03, 0xE9, 0x88, 0x79, 0xF7, 0xC7, 0x07);
LT_DEFINE_GUID(IID_IFileSource, 0x7F1958C6, 0x582C, 0x4697, 0x94, 0x9D, 0xF5, 0x49, 0x7B, 0x9D, 0xBC, 0x19);
LT_DEFINE_GUID(IID_IMultiPic, 0x4B8AD39E, 0x8F39, 0x4D79, 0xA5, 0x9B, 0x0C, 0x71, 0x43, 0x47, 0xDD, 0x03);
LT_DEFINE_GUID(IID_IAudio, 0x6D45812C, 0x3997, 0x4FBF, 0x88, 0x58, 0x59, 0xED, 0xA3, 0xB8, 0x88, 0xF1);
LT_DEFINE_GUID(IID_IEffect, 0x93AEFD37, 0x6019, 0x4BA0, 0xB8, 0xDF, 0xEB, 0x7B, 0x9B, 0x68, 0x47, 0xEB);
LT_DEFINE_GUID(IID_IEnumPrjFile, 0x51AD900F, 0x3FAD, 0x4D64, 0x94, 0x9E, 0x86, 0xBE, 0x8F, 0x11, 0xA9, 0xDD);

struct IProject;
struct IProgram;
struct IPage;
struct IRegion;
struct IItem;

// ---------------------------------------------------------------------------
// Small records.

// One entrance or exit effect of an item. Type 0 is no effect, 1 a random
// transition, 2..50 a transition by its calculator; IsTran marks a
// transition between consecutive items of a region.
struct SEffectInfo {
    int32_t Type = 0;
    int32_t Time = 500;  // ms
    int32_t repeatX = 1;
    int32_t repeatY = 1;
    int32_t IsTran = 0;
    friend bool operator==(const SEffectInfo&, const SEffectInfo&) = default;
};

// Position and size in pixels (regions, desktop areas, web pages).
struct SRegionRect {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const SRegionRect&, const SRegionRect&) = default;
};

// Lives inside a program; IProgram::GetInfo hands out a pointer to it.
struct SProgramInfo {
    int32_t Width = 0;
    int32_t Height = 0;
    float Duration = 0;  // ms, rewritten by every IProgram::GetDuration
    QString Description;
    QString Creator;
    FILETIME CreateTime;
    FILETIME LastModifyTime;
};

// ---------------------------------------------------------------------------
// Objects that are not nodes.

// A file an item or page refers to. Stored paths keep their text as written
// (projects made elsewhere carry "\" and ".\x.files\..."); they are turned
// into native paths only when a file is opened.
struct IFileSource : IUnknown {
    LT_INTERFACE_ID(IID_IFileSource)
    // Relative source: base folder and path joined, "." and ".." resolved,
    // with the base folder's separator; absolute source: the path. Empty
    // when the join gives nothing.
    virtual QString GetFullPath(const QString& baseFolder) = 0;
    virtual QString GetFilePath() = 0;
    virtual int32_t IsRelative() = 0;
    virtual QString GetMD5() = 0;
    virtual void SetRelativePath(const QString& path) = 0;  // relative flag becomes 1
    virtual void SetFilePath(const QString& path) = 0;      // relative flag becomes 0
    virtual void SetRelative(int32_t flag) = 0;
    virtual void SetMD5(const QString& md5) = 0;
    // A new, unshared copy queried for iid; E_PARAM for a null out pointer.
    virtual HRESULT Clone(REFIID iid, void** out) = 0;
};

// Generated page pictures of an item: the path names the page-picture cache.
struct IMultiPic : IFileSource {
    LT_INTERFACE_ID(IID_IMultiPic)
    virtual int32_t GetSource() = 0;
    virtual int32_t GetPicCount() = 0;
    virtual int32_t GetOnePicDuration() = 0;
    virtual void SetSource(int32_t v) = 0;
    virtual void SetPicCount(int32_t v) = 0;
    virtual void SetOnePicDuration(int32_t ms) = 0;
};

// Entrance, stay and exit effects of one item.
struct IEffect : IUnknown {
    LT_INTERFACE_ID(IID_IEffect)
    virtual int32_t GetIsStatic() = 0;
    virtual int32_t GetStayType() = 0;
    // Pointers into the set, valid while it lives; callers read and change
    // the records through them.
    virtual SEffectInfo* GetInEffect() = 0;
    virtual SEffectInfo* GetOutEffect() = 0;
    // Entrance Time when its Type is set, plus exit Time when its Type is set.
    virtual int32_t GetEffectTime() = 0;
    virtual void SetIsStatic(int32_t v) = 0;
    virtual void SetStayType(int32_t v) = 0;
    virtual void SetInEffect(const SEffectInfo& e) = 0;
    virtual void SetOutEffect(const SEffectInfo& e) = 0;
    virtual HRESULT ClearEffects() = 0;
    // Maps a stored effect type onto the effect library's numbering.
    virtual int32_t MapEffectType(int32_t type) = 0;
    virtual HRESULT Clone(IEffect** out) = 0;
    virtual HRESULT CopyFrom(IEffect* other) = 0;
};

// A page's background audio.
struct IAudio : IUnknown {
    LT_INTERFACE_ID(IID_IAudio)
    virtual HRESULT GetFileSource(IFileSource** out) = 0;
    virtual int32_t GetLength() = 0;      // ms
    virtual int32_t GetInOffset() = 0;    // ms
    virtual int32_t GetPlayLength() = 0;  // ms
    virtual float GetVolume() = 0;        // 1.0 full
    virtual int32_t GetLoop() = 0;
    // Null changes nothing; otherwise a clone of the source is kept.
    virtual void SetFileSource(IFileSource* src) = 0;
    virtual void SetLength(int32_t ms) = 0;
    virtual void SetInOffset(int32_t ms) = 0;
    virtual void SetPlayLength(int32_t ms) = 0;
    virtual void SetVolume(float v) = 0;
    virtual void SetLoop(int32_t v) = 0;
    // Always hands out an IAudio, whatever iid names.
    virtual HRESULT Clone(REFIID iid, void** out) = 0;
};

// The file reference of a file-backed item; each file kind's data interface
// derives from it.
struct IFileItem : IUnknown {
    LT_INTERFACE_ID(IID_IFileItem)
    // E_PARAM for a null out pointer, E_FAIL when the item holds no source.
    virtual HRESULT GetFileSource(IFileSource** out) = 0;
    // Null changes nothing; otherwise a clone of the source is kept, so the
    // caller's source is never shared.
    virtual void SetFileSource(IFileSource* src) = 0;
};

// ---------------------------------------------------------------------------
// Nodes.

struct IPrjNode : IUnknown {
    LT_INTERFACE_ID(IID_IPrjNode)
    virtual int32_t GetType() = 0;
    virtual GUID GetId() = 0;
    virtual QString GetName() = 0;
    // E_PARAM for a null out pointer, E_FAIL without a parent, else the
    // parent's QueryInterface.
    virtual HRESULT GetParent(REFIID iid, void** out) = 0;
    virtual HRESULT GetParentNode(IPrjNode** out) = 0;
    virtual void SetType(int32_t type) = 0;
    virtual void SetId(const GUID& id) = 0;
    virtual void SetName(const QString& name) = 0;
    // Stores the link without a reference.
    virtual HRESULT SetParent(IPrjNode* parent) = 0;
    // This node when its id matches; else, when recursive is set, the first
    // child that finds it. E_FAIL when nothing is found.
    virtual HRESULT FindById(IPrjNode** out, const GUID& id, int32_t recursive) = 0;
    virtual HRESULT NewIds(int32_t recursive) = 0;
    // Deep copy of the subtree keeping every identifier, without parent.
    virtual HRESULT Clone(REFIID iid, void** out) = 0;
    // Type, id and name of another node; the parent link stays.
    virtual HRESULT CopyNodeFrom(IPrjNode* other) = 0;
    // 1 when children with ids a and b were found and exchanged, else 0.
    virtual HRESULT SwapChildren(const GUID& a, const GUID& b) = 0;
};

struct IItem : IPrjNode {
    LT_INTERFACE_ID(IID_IItem)
    virtual int32_t GetKind() = 0;
    virtual int32_t GetVersion() = 0;
    virtual uint32_t GetBackColor() = 0;  // 0xAARRGGBB
    virtual float GetAlpha() = 0;
    virtual int32_t GetAlphaByte() = 0;
    // Play time in ms: the larger of the set duration and the effect time;
    // for page pictures the pages' total less their exit overlaps.
    virtual int32_t GetDuration() = 0;
    virtual int32_t GetEnabled() = 0;
    virtual int32_t IsMultiPic() = 0;
    virtual int32_t GetBeGlaring() = 0;
    virtual HRESULT GetMultiPic(IMultiPic** out) = 0;
    virtual HRESULT GetEffect(IEffect** out) = 0;
    virtual int32_t GetFileSourceCount(int32_t reserved = 0) = 0;
    // E_NOFILEATINDEX where the item has no file at that index.
    virtual HRESULT GetFileSource(IFileSource** out, int32_t index, int32_t reserved = 0) = 0;
    virtual int32_t GetStayTime() = 0;
    virtual HRESULT SetStayTime(int32_t ms) = 0;
    // Fingerprint of the item's content; empty when there is none.
    virtual QString GetContentMD5(const QString& baseFolder) = 0;
    virtual int32_t GetNeedUpdate() = 0;
    virtual int32_t GetRecordPlay() = 0;
    virtual int32_t GetUpdateInterval() = 0;
    virtual int32_t GetMirrorOrHandstand() = 0;
    virtual void SetKind(int32_t kind) = 0;
    virtual void SetVersion(int32_t v) = 0;
    virtual void SetBackColor(uint32_t argb) = 0;
    virtual void SetAlpha(float a) = 0;
    virtual int32_t SetAlphaByte(int32_t v) = 0;  // returns v & 0xFF
    virtual void SetBeGlaring(int32_t v) = 0;
    // Page-picture items store the duration of one page instead.
    virtual HRESULT SetDuration(int32_t ms) = 0;
    virtual void SetEnabled(int32_t v) = 0;
    // Shares the given object (add-ref'd); null changes nothing.
    virtual void SetMultiPic(IMultiPic* mp) = 0;
    virtual void SetNeedUpdate(int32_t v) = 0;
    virtual void SetRecordPlay(int32_t v) = 0;
    virtual void SetUpdateInterval(int32_t ms) = 0;
    virtual void SetMirrorOrHandstand(int32_t v) = 0;
    // Makes next's entrance follow this item's exit transition.
    virtual void LinkTransitionTo(IItem* next) = 0;
    // E_TOOSHORTDURATION when the set duration is shorter than the effects.
    virtual HRESULT CheckDuration() = 0;
    virtual HRESULT ClearEffects() = 0;
    virtual void ResetEffectTypes() = 0;
    virtual int32_t HasEffect() = 0;
    virtual int32_t GetFrameCount(float frameTimeMs) = 0;
    // Names of project, program, page, region and item joined by "\".
    virtual QString GetFullName() = 0;
    virtual HRESULT AssignFrom(IItem* other) = 0;
};

struct IRegion : IPrjNode {
    LT_INTERFACE_ID(IID_IRegion)
    virtual int32_t GetRegionType() = 0;
    virtual SRegionRect GetRect() = 0;
    virtual int32_t GetLayer() = 0;
    virtual int32_t GetShow() = 0;
    // Enabled items one after the other, each overlapping the previous one by
    // that one's exit transition.
    virtual int32_t GetDuration() = 0;
    virtual int32_t GetBorderWidth() = 0;
    virtual uint32_t GetBorderColor() = 0;
    virtual int32_t GetLocked() = 0;
    // Start of the item at index within GetDuration; 0 outside the list.
    virtual int32_t GetItemStartTime(int32_t index) = 0;
    virtual int32_t GetFileCount() = 0;
    virtual void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void SetRegionType(int32_t v) = 0;
    virtual void SetLayer(int32_t v) = 0;  // the other regions' layers stay
    virtual void SetShow(int32_t v) = 0;
    virtual void SetBorderWidth(int32_t v) = 0;
    virtual void SetBorderColor(uint32_t argb) = 0;
    virtual void SetLocked(int32_t v) = 0;
    virtual int32_t GetItemCount() = 0;
    virtual int32_t GetEnabledItemCount() = 0;
    virtual HRESULT GetItem(IItem** out, int32_t index) = 0;
    virtual int32_t IndexOfId(const GUID& id) = 0;
    virtual int32_t IndexOf(IItem* item) = 0;  // by identifier; -1 for null
    // Each change of the item list relinks the transitions.
    virtual int32_t AddItem(IItem* item) = 0;  // index, -1 for null
    virtual HRESULT InsertItem(int32_t index, IItem* item) = 0;
    virtual HRESULT RemoveItemById(IItem** out, const GUID& id) = 0;
    virtual HRESULT RemoveItemAt(IItem** out, int32_t index) = 0;
    virtual HRESULT DeleteItemById(const GUID& id) = 0;  // 1 removed, 0 not
    virtual HRESULT DeleteItemAt(int32_t index) = 0;
    virtual void RemoveAllItems() = 0;      // the stored picture sources stay
    virtual HRESULT LinkTransitions() = 0;  // 1 for an empty region
    virtual void ApplyEffect(IEffect* effect) = 0;
    virtual int32_t IsSequential() = 0;
    virtual int32_t GetFrameCount(float frameTimeMs) = 0;
    virtual int32_t HasItemKind(int32_t kind) = 0;
    virtual int32_t NeedsUpdate() = 0;
    virtual HRESULT AssignFrom(IRegion* other) = 0;
    // Run-time list of refreshed page-picture items the region render has
    // replaced by their pages; never saved or copied.
    virtual HRESULT GetPicItem(int32_t index, IItem** out) = 0;
    virtual int32_t IndexOfPicItemId(const GUID& id) = 0;
    virtual int32_t AddPicItem(IItem* item) = 0;
    virtual int32_t GetPicItemCount() = 0;
    // Whether an item's effect edit spreads to every item of the region: 1
    // for a new region, copied by Clone and AssignFrom, never saved.
    virtual int32_t IsEffectShared() = 0;
    virtual void SetEffectShared(int32_t v) = 0;
};

struct IPage : IPrjNode {
    LT_INTERFACE_ID(IID_IPage)
    virtual uint32_t GetBgColor() = 0;
    // Longest region when LoopType is set, else AppointDuration.
    virtual int32_t GetDuration() = 0;
    virtual int32_t GetAppointDuration() = 0;
    virtual int32_t GetVisible() = 0;
    virtual int32_t GetLoopType() = 0;
    virtual void SetBgColor(uint32_t argb) = 0;
    virtual HRESULT GetBgAudio(IAudio** out) = 0;
    virtual HRESULT GetBgFile(IFileSource** out) = 0;
    virtual int32_t GetPlayOneTime() = 0;
    virtual void SetAppointDuration(int32_t ms) = 0;
    virtual void SetVisible(int32_t v) = 0;
    // Null leaves the page without a background file; otherwise a clone.
    virtual void SetBgFile(IFileSource* src) = 0;
    virtual void ClearBgAudio() = 0;
    virtual void SetLoopType(int32_t v) = 0;
    virtual void SetPlayOneTime(int32_t ms) = 0;
    virtual int32_t GetRegionCount() = 0;
    virtual HRESULT GetRegion(IRegion** out, int32_t index) = 0;
    virtual int32_t IndexOfId(const GUID& id) = 0;
    // Adding, inserting and removing keep the layers dense.
    virtual int32_t AddRegion(IRegion* region, int32_t onTop) = 0;
    virtual HRESULT InsertRegion(int32_t index, IRegion* region) = 0;
    virtual HRESULT RemoveRegionById(IRegion** out, const GUID& id) = 0;
    virtual HRESULT RemoveRegionAt(IRegion** out, int32_t index) = 0;
    virtual HRESULT DeleteRegionById(const GUID& id) = 0;
    virtual HRESULT DeleteRegionAt(int32_t index) = 0;
    virtual int32_t GetMaxRegionDuration() = 0;
    // Inserts the regions into the caller's list in ascending layer order
    // (equal layers in page order); each entry carries a reference.
    virtual void GetRegionsByLayer(QList<lt::ComPtr<IRegion>>& out) = 0;
    virtual int32_t GetFrameCount(float frameTimeMs) = 0;
    virtual int32_t HasItemKind(int32_t kind) = 0;
    virtual HRESULT AssignFrom(IPage* other) = 0;
};

struct IProgram : IPrjNode {
    LT_INTERFACE_ID(IID_IProgram)
    virtual int32_t GetVersion() = 0;
    // Sum of all pages, hidden ones included; also stored in the record.
    virtual int32_t GetDuration() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual SProgramInfo* GetInfo() = 0;  // no reference; valid while the program lives
    virtual void SetVersion(int32_t v) = 0;
    virtual void SetWidth(int32_t v) = 0;
    virtual void SetHeight(int32_t v) = 0;
    virtual int32_t GetPageCount() = 0;
    virtual int32_t GetVisiblePageCount() = 0;
    virtual HRESULT GetPageById(IPage** out, const GUID& id) = 0;
    virtual HRESULT GetPage(IPage** out, int32_t index) = 0;
    virtual int32_t IndexOfId(const GUID& id) = 0;
    virtual int32_t AddPage(IPage* page) = 0;
    virtual HRESULT InsertPage(int32_t index, IPage* page) = 0;
    virtual HRESULT RemovePageById(IPage** out, const GUID& id) = 0;
    virtual HRESULT RemovePageAt(IPage** out, int32_t index) = 0;
    virtual HRESULT DeletePageById(const GUID& id) = 0;
    virtual HRESULT DeletePageAt(int32_t index) = 0;
    virtual void RemoveAllPages() = 0;
    virtual int32_t GetFrameCount(float frameTimeMs) = 0;
    virtual int32_t HasItemKind(int32_t kind) = 0;
    virtual HRESULT AssignFrom(IProgram* other) = 0;
};

struct IProject : IPrjNode {
    LT_INTERFACE_ID(IID_IProject)
    virtual void SetBePacked(int32_t v) = 0;
    virtual void SetFrameTime(float ms) = 0;
    virtual int32_t GetBePacked() = 0;
    virtual float GetFrameTime() = 0;  // 40.0 by default
    virtual int32_t GetProgramCount() = 0;
    virtual HRESULT GetProgramById(IProgram** out, const GUID& id) = 0;
    virtual HRESULT GetProgram(IProgram** out, int32_t index) = 0;
    virtual int32_t IndexOfId(const GUID& id) = 0;
    virtual int32_t IndexOf(IProgram* program) = 0;
    virtual int32_t AddProgram(IProgram* program) = 0;
    virtual HRESULT InsertProgram(int32_t index, IProgram* program) = 0;
    virtual HRESULT RemoveProgramById(IProgram** out, const GUID& id) = 0;
    virtual HRESULT RemoveProgramAt(IProgram** out, int32_t index) = 0;
    virtual HRESULT DeleteProgramById(const GUID& id) = 0;
    virtual HRESULT DeleteProgramAt(int32_t index) = 0;
    virtual void RemoveAllPrograms() = 0;
    virtual HRESULT RenewId() = 0;
    // Releases every program and renews the id and name; the frame time and
    // packed flag stay.
    virtual HRESULT Clear() = 0;
    virtual int32_t HasItemKind(int32_t kind) = 0;
    virtual int32_t IsEmpty() = 0;  // 1 when no program holds a page
};

// ---------------------------------------------------------------------------
// Documents shown above a program's pages. Each is a region (type 100 or
// 101) with a second face; FindById and NewIds answer E_NOIMPLEMENT.

struct ISingleLineText;
struct IScore;

struct INotifyData : IUnknown {
    LT_INTERFACE_ID(IID_INotifyData)
    virtual void SetScreenNum(int32_t v) = 0;
    virtual int32_t GetScreenNum() = 0;
    // E_FAIL when the document holds no item.
    virtual HRESULT GetText(ISingleLineText** out) = 0;
};

struct IScoreData : IUnknown {
    LT_INTERFACE_ID(IID_IScoreData)
    virtual void SetScreenNum(int32_t v) = 0;
    virtual int32_t GetScreenNum() = 0;
    virtual int32_t GetPlayLength() = 0;  // ms
    virtual void SetPlayLength(int32_t ms) = 0;
    virtual HRESULT GetScore(IScore** out) = 0;
};
