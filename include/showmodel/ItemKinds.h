// Data interfaces of the item kinds. Each item answers IItem and the data
// interface of its kind (file-backed kinds also IFileItem) from one object;
// the kind classes hold data only: they draw nothing, open no media and take
// no locks. Getters of strings return copies; font getters copy into the
// caller's record and return it; setters take any value.
#pragma once

#include "showmodel/PrjNode.h"

// Item kind numbers (IItem::GetKind).
enum : int32_t {
    // The values are written out and leave gaps, with no kind at 10 or at 18 to 20, so an
    // enumerator added without a value would silently take the previous number plus one: 10 after
    // ITEM_CLOCK, 29 after ITEM_SMOKE. Give a new kind an explicit unused number and leave the
    // existing ones alone, because callers of GetKind compare against them.
    ITEM_PICTURE = 2,
    ITEM_VIDEO = 3,
    ITEM_SINGLELINETEXT = 4,
    ITEM_MULTILINETEXT = 5,
    ITEM_GIF = 6,
    ITEM_FLASH = 7,
    ITEM_TV = 8,
    ITEM_CLOCK = 9,
    ITEM_WORD = 11,
    ITEM_EXCEL = 12,
    ITEM_POWERPOINT = 13,
    ITEM_WEATHER = 14,
    ITEM_CALCTIME = 15,
    ITEM_TABLE = 16,
    ITEM_DATABASE = 17,
    ITEM_HUMIDITY = 21,
    ITEM_TEMPERATURE = 22,
    ITEM_NOISE = 23,
    ITEM_AIRPOLLUTION = 24,
    ITEM_CAPTURECARD = 25,
    ITEM_DESKTOPAREA = 26,
    ITEM_WEBPAGE = 27,
    ITEM_SMOKE = 28,
    ITEM_EXE = 65,
    ITEM_SCORE = 99,
    // This number and the next stand apart because their items, IBufItem and IOneOfMultiPic, are
    // made while a program plays. Code that saves a project must not meet them.
    ITEM_BUFFER = 100,        // run time only
    ITEM_ONEOFMULTIPIC = 101  // run time only
};

// Each id below belongs to one interface, which names it again in its LT_INTERFACE_ID line. The id
// stands for an exact list of methods in an exact order: reordering, inserting or removing a
// virtual method while keeping the id lets a caller built against the old list call the wrong
// slot.
LT_DEFINE_GUID(IID_IPic, 0x489A18BF, 0x0CAB, 0x4E69, 0xA2, 0xA7, 0x71, 0xE5, 0x7E, 0x4C, 0xBB, 0x63);
LT_DEFINE_GUID(IID_IVideo, 0x49A8F041, 0x79A7, 0x413A, 0xB5, 0xA4, 0x08, 0x78, 0xA2, 0x74, 0x1C, 0x96);
LT_DEFINE_GUID(IID_ISingleLineText, 0x349E5D71, 0x03CB, 0x4A28, 0x8D, 0x0E, 0xCE, 0x2B, 0xF5, 0x68, 0x9D,
               0xDC);
LT_DEFINE_GUID(IID_IMultiLineText, 0x734398A8, 0x06AF, 0x4C3C, 0xBE, 0x55, 0x38, 0x01, 0xD0, 0x60, 0x1B,
               0x7E);
LT_DEFINE_GUID(IID_IGif, 0x239CAE80, 0xCCE6, 0x41D7, 0xB1, 0x21, 0x15, 0x54, 0xD5, 0x67, 0xC9, 0xB3);
LT_DEFINE_GUID(IID_IFlash, 0x8E58ED0A, 0x1893, 0x4558, 0xAC, 0x95, 0xF4, 0x5F, 0xA6, 0xD4, 0xFF, 0x3C);
LT_DEFINE_GUID(IID_ITV, 0xFE4E1FC8, 0x9655, 0x49C3, 0xB9, 0x30, 0x92, 0xB3, 0xC5, 0x11, 0x20, 0xC3);
LT_DEFINE_GUID(IID_IClock, 0x44627F4B, 0x39C4, 0x4ACE, 0x91, 0x44, 0xDE, 0x3C, 0xD1, 0xE6, 0x6C, 0xAC);
LT_DEFINE_GUID(IID_IWord, 0x0AF33969, 0xC2D4, 0x40F1, 0x8B, 0xE1, 0xB7, 0xD9, 0xD9, 0xD6, 0xFF, 0x18);
LT_DEFINE_GUID(IID_IExcel, 0xA2442397, 0x7CAA, 0x4046, 0x94, 0xEF, 0xAF, 0x05, 0xE5, 0xC9, 0xC4, 0x27);
LT_DEFINE_GUID(IID_IPowerPoint, 0xC8AC9357, 0xA816, 0x4900, 0xB7, 0xA6, 0x11, 0x32, 0x3A, 0xD0, 0x65, 0x82);
LT_DEFINE_GUID(IID_IWeather, 0xAA594042, 0x1060, 0x495E, 0xA7, 0x73, 0x95, 0xA9, 0x79, 0x0E, 0xF3, 0xD1);
LT_DEFINE_GUID(IID_ICalcTime, 0xE4D11C5F, 0xE6BF, 0x48DA, 0xBE, 0x52, 0x86, 0x43, 0x40, 0xC2, 0x77, 0x77);
LT_DEFINE_GUID(IID_ITable, 0xC19D55E8, 0x7750, 0x45D5, 0xA7, 0x5D, 0x31, 0xF8, 0x3B, 0x98, 0xB6, 0xF3);
LT_DEFINE_GUID(IID_IDatabase, 0x2CDB852E, 0x86E4, 0x4D30, 0xB0, 0x7A, 0x15, 0x80, 0xEE, 0xA5, 0x4C, 0x96);
LT_DEFINE_GUID(IID_IHumidity, 0x15CC3547, 0xBA06, 0x417D, 0x9F, 0xB7, 0xC0, 0x47, 0x81, 0x9A, 0xD0, 0x18);
LT_DEFINE_GUID(IID_ITemperature, 0xDA0865AE, 0xBF67, 0x4B24, 0xBF, 0x98, 0xF9, 0x4D, 0xC2, 0x3B, 0x40, 0x31);
LT_DEFINE_GUID(IID_INoise, 0x7354F6C5, 0x4E30, 0x4C63, 0xB8, 0xDF, 0x51, 0xC8, 0xBE, 0xBC, 0xC7, 0x5E);
LT_DEFINE_GUID(IID_IAirPollution, 0x8A1CA5CF, 0x5767, 0x4F08, 0x91, 0x1E, 0x2C, 0x3F, 0xBA, 0x90, 0x43, 0x6A);
// The double n is the interface's stored name.
LT_DEFINE_GUID(IID_I10MoonnsVCSeries, 0xCDB9A01F, 0x7EFF, 0x4DAE, 0x80, 0xF3, 0x27, 0x9E, 0xBA, 0xE5, 0x8B,
               0xF7);
LT_DEFINE_GUID(IID_IDesktopArea, 0xA4107E58, 0x8AA0, 0x4632, 0xB5, 0xE5, 0xEA, 0xE9, 0x24, 0x5C, 0x7A, 0x57);
LT_DEFINE_GUID(IID_IWebpage, 0xF55AA31E, 0x8783, 0x4846, 0x85, 0x9F, 0xD5, 0x69, 0x2D, 0xE8, 0x3F, 0x05);
LT_DEFINE_GUID(IID_ISmoke, 0xFECDB61A, 0x9795, 0x4397, 0x8E, 0x0C, 0xB2, 0x14, 0x46, 0x49, 0x1E, 0x76);
LT_DEFINE_GUID(IID_IExeItem, 0xCCC2EBC4, 0xE54F, 0x467F, 0xB7, 0x88, 0x46, 0x53, 0xA2, 0xEA, 0xD0, 0x56);
LT_DEFINE_GUID(IID_IScore, 0x1FAAB32D, 0xEA20, 0x4403, 0xBD, 0xB3, 0x25, 0x40, 0x71, 0x92, 0x2F, 0x0F);
LT_DEFINE_GUID(IID_IBufItem, 0xE5345C35, 0x880D, 0x4C86, 0xA5, 0x74, 0x50, 0x03, 0xA2, 0xCD, 0xDE, 0xBA);
LT_DEFINE_GUID(IID_IOneOfMultiPic, 0x186659EB, 0x4826, 0x4AF0, 0xAA, 0x44, 0x29, 0x7C, 0x83, 0xEA, 0xC9,
               0xF1);

// ---------------------------------------------------------------------------
// File-backed media and document items.

struct IPic : IFileItem {
    // Ties the interface to its id. All the ids have the same type, so a wrong one pasted here
    // would not be noticed by the compiler, yet a query would then hand out a pointer to the wrong
    // interface.
    LT_INTERFACE_ID(IID_IPic)
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetReserveAS() = 0;
    virtual void SetWidth(int32_t v) = 0;
    virtual void SetHeight(int32_t v) = 0;
    virtual void SetReserveAS(int32_t v) = 0;
};

// Setting Length, PlayLength or IsSetPlayLen keeps the item's Duration on the
// length that is in force.
struct IVideo : IFileItem {
    LT_INTERFACE_ID(IID_IVideo)
    virtual int32_t GetVideoWidth() = 0;
    virtual int32_t GetVideoHeight() = 0;
    virtual int32_t GetShowX() = 0;
    virtual int32_t GetShowY() = 0;
    virtual int32_t GetShowWidth() = 0;
    virtual int32_t GetShowHeight() = 0;
    virtual int32_t GetLength() = 0;      // ms
    // Not among the setters that bring Duration up to date, so a caller that moves the start point
    // must not expect the item's time to change with it.
    virtual int32_t GetInOffset() = 0;    // ms
    virtual int32_t GetPlayLength() = 0;  // ms
    // The setter accepts any number, so code that passes the volume on to a player has to bring it
    // into the player's range itself.
    virtual float GetVolume() = 0;
    virtual int32_t GetLoop() = 0;
    virtual int32_t GetReserveAS() = 0;
    virtual int32_t GetIsSetShowRegion() = 0;
    // Decides which of the two lengths is in force. With Length 60000 and PlayLength 10000, a
    // non-zero flag puts Duration on 10000 and a flag of 0 puts it on 60000. Both lengths are kept
    // as separate values, so switching the flag back restores the other one.
    virtual int32_t GetIsSetPlayLen() = 0;
    virtual void SetVideoWidth(int32_t v) = 0;
    virtual void SetVideoHeight(int32_t v) = 0;
    virtual void SetShowX(int32_t v) = 0;
    virtual void SetShowY(int32_t v) = 0;
    virtual void SetShowWidth(int32_t v) = 0;
    virtual void SetShowHeight(int32_t v) = 0;
    virtual void SetLength(int32_t ms) = 0;
    virtual void SetInOffset(int32_t ms) = 0;
    virtual void SetPlayLength(int32_t ms) = 0;
    virtual void SetVolume(float v) = 0;
    virtual void SetLoop(int32_t v) = 0;
    virtual void SetReserveAS(int32_t v) = 0;
    virtual void SetIsSetShowRegion(int32_t v) = 0;
    virtual void SetIsSetPlayLen(int32_t v) = 0;
};

// "Heigth" is the stored name.
struct IGif : IFileItem {
    LT_INTERFACE_ID(IID_IGif)
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeigth() = 0;
    // Unlike the lengths of IVideo, this one has no stated effect on Duration; a caller that
    // changes it should set the item's time itself where that matters.
    virtual int32_t GetLength() = 0;
    virtual int32_t GetIsLoop() = 0;
    virtual int32_t GetIsReserveAS() = 0;
    virtual void SetWidth(int32_t v) = 0;
    virtual void SetHeigth(int32_t v) = 0;
    virtual void SetLength(int32_t v) = 0;
    virtual void SetIsLoop(int32_t v) = 0;
    virtual void SetIsReserveAS(int32_t v) = 0;
};

// "Heigth" and "SacleMode" are the stored names.
struct IFlash : IFileItem {
    // There is no length among these methods, unlike IGif and IVideo, so how long the item plays
    // has to come from the item's general data.
    LT_INTERFACE_ID(IID_IFlash)
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeigth() = 0;
    virtual int32_t GetIsLoop() = 0;
    virtual int32_t GetIsReserveAS() = 0;
    virtual int32_t GetSacleMode() = 0;
    virtual int32_t GetTransparent() = 0;
    virtual void SetWidth(int32_t v) = 0;
    virtual void SetHeigth(int32_t v) = 0;
    virtual void SetIsLoop(int32_t v) = 0;
    virtual void SetIsReserveAS(int32_t v) = 0;
    virtual void SetSacleMode(int32_t v) = 0;
    virtual void SetTransparent(int32_t v) = 0;
};

struct IWord : IFileItem {
    LT_INTERFACE_ID(IID_IWord)
    virtual int32_t GetIsReversClr() = 0;
    virtual int32_t GetIsReversMargin() = 0;
    virtual int32_t GetIsFitWnd() = 0;
    virtual int32_t GetIsReversAS() = 0;
    virtual void SetIsReversClr(int32_t v) = 0;
    virtual void SetIsReversMargin(int32_t v) = 0;
    virtual void SetIsFitWnd(int32_t v) = 0;
    virtual void SetIsReversAS(int32_t v) = 0;
    // This pair stands behind the other setters, not beside the getters. Virtual methods take
    // their slots in the order of declaration, so moving it up for neatness would shift
    // SetIsReversClr and the setters after it for callers that are not rebuilt.
    virtual int32_t GetSwitchWay() = 0;
    virtual void SetSwitchWay(int32_t v) = 0;
};

struct IExcel : IFileItem {
    LT_INTERFACE_ID(IID_IExcel)
    virtual int32_t GetTotalRow() = 0;
    virtual int32_t GetTotalCol() = 0;
    // The setter takes any value, so code that works out pages from TotalRow must rule out 0
    // before it divides, and must round up: 25 rows at 10 a page need 3 pages, not 2.
    virtual int32_t GetPerPageRow() = 0;
    virtual int32_t GetInvertClr() = 0;
    virtual void SetTotalRow(int32_t v) = 0;
    virtual void SetTotalCol(int32_t v) = 0;
    virtual void SetPerPageRow(int32_t v) = 0;
    virtual void SetInvertClr(int32_t v) = 0;
};

// Adds no methods to IFileItem. It exists for its id: a query for it succeeds on a presentation
// and so tells that kind from the other file-backed items.
struct IPowerPoint : IFileItem {
    LT_INTERFACE_ID(IID_IPowerPoint)
};

// Here and in IDatabase the setters come before the getters, the reverse of the interfaces above.
// The order is part of the binary layout, so keep it when adding to either of them.
struct ITable : IFileItem {
    LT_INTERFACE_ID(IID_ITable)
    virtual void SetIsShowTableName(int32_t v) = 0;
    virtual void SetIsShowHead(int32_t v) = 0;
    virtual int32_t GetIsShowTableName() = 0;
    virtual int32_t GetIsShowHead() = 0;
};

struct IDatabase : IFileItem {
    LT_INTERFACE_ID(IID_IDatabase)
    virtual void SetShowTableName(int32_t v) = 0;
    virtual void SetShowHead(int32_t v) = 0;
    // RefreshTime and PageShowTime are separate intervals, both in milliseconds: 60000 reads the
    // data once a minute, while 5000 keeps a page up for five seconds. Neither setter refuses 0 or
    // a negative number, so a timer started from them needs its own lower limit.
    virtual void SetRefreshTime(int32_t ms) = 0;
    virtual void SetPageShowTime(int32_t ms) = 0;
    virtual int32_t GetShowTableName() = 0;
    virtual int32_t GetShowHead() = 0;
    virtual int32_t GetRefreshTime() = 0;
    virtual int32_t GetPageShowTime() = 0;
};

// ---------------------------------------------------------------------------
// Text items. Both show generated page pictures while they stand still;
// scrolling by time makes the item's Duration follow PlayLenth ("PlayLenth"
// is the stored name).

struct ISingleLineText : IFileItem {
    LT_INTERFACE_ID(IID_ISingleLineText)
    virtual LOGFONTW* GetLogFont(LOGFONTW* out) = 0;
    // Colours in these interfaces are 32-bit values with alpha in the top byte, then red, green
    // and blue: 0xFFFF0000 is opaque red. A value written without the top byte, such as
    // 0x00FF0000, has alpha 0 and is fully transparent wherever alpha is honoured.
    virtual uint32_t GetTextColor() = 0;
    virtual QString GetText() = 0;
    virtual int32_t GetIsFromFile() = 0;
    virtual int32_t GetIsScroll() = 0;
    virtual float GetSpeed() = 0;
    virtual int32_t GetIsHeadConnectTail() = 0;
    virtual int32_t GetRepeatCount() = 0;
    virtual int32_t GetWordSpacing() = 0;
    // The answer can differ from the value last set: after SetIsScrollByTime(0) a refreshing item
    // still answers 1. Copying an item through getters and setters therefore turns this forced 1
    // into a stored flag, which stays when the refreshing is later switched off.
    virtual int32_t GetIsScrollByTime() = 0;  // 1 whenever the item refreshes
    virtual int32_t GetPlayLenth() = 0;
    virtual int32_t GetMoveDir() = 0;
    // Has no setter, because the answer depends on other data of the item. To make it 0 for good,
    // change where the text comes from with SetIsFromFile.
    virtual int32_t GetNeedUpdate() = 0;  // only a text from a file refreshes
    // Goes with SpeedByFrame, which is kept beside Speed and not in place of it. A caller that
    // changes the way of scrolling should set this flag and the matching speed together, as
    // neither setter is said to touch the other value.
    virtual int32_t GetIfSpeedByFrame() = 0;
    virtual float GetSpeedByFrame() = 0;
    virtual int32_t GetWordType() = 0;
    // The font is passed by value, so the caller's record may be changed or dropped as soon as the
    // call returns. The getter works the other way round and fills a record that the caller owns,
    // which therefore must not be null.
    virtual void SetLogFont(LOGFONTW font) = 0;
    virtual void SetTextColor(uint32_t argb) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetIsFromFile(int32_t v) = 0;
    virtual void SetIsScroll(int32_t v) = 0;
    virtual void SetSpeed(float v) = 0;
    virtual void SetIsHeadConnectTail(int32_t v) = 0;
    virtual void SetRepeatCount(int32_t v) = 0;
    virtual void SetWordSpacing(int32_t v) = 0;
    virtual void SetIsScrollByTime(int32_t v) = 0;
    // While the text scrolls by time this also moves Duration: a value of 8000 makes the item last
    // 8 seconds. A Duration set by hand before this call is then overwritten.
    virtual void SetPlayLenth(int32_t ms) = 0;
    virtual void SetMoveDir(int32_t v) = 0;
    virtual void SetIfSpeedByFrame(int32_t v) = 0;
    virtual void SetSpeedByFrame(float v) = 0;
    virtual void SetWordType(int32_t v) = 0;
};

// SourceType: 0 plain-text file, 1 rich-text file, 2 the item's Text.
struct IMultiLineText : IFileItem {
    LT_INTERFACE_ID(IID_IMultiLineText)
    virtual int32_t GetSourceType() = 0;
    virtual uint32_t GetTextColor() = 0;
    virtual LOGFONTW* GetLogFont(LOGFONTW* out) = 0;
    virtual int32_t GetIsScroll() = 0;
    virtual int32_t GetRepeatCount() = 0;
    virtual float GetSpeed() = 0;
    virtual int32_t GetIsScrollByTime() = 0;
    virtual int32_t GetPlayLenth() = 0;
    // Supplies the shown text for source type 2; with types 0 and 1 the content comes from the
    // file, so changing Text has no visible effect there.
    virtual QString GetText() = 0;
    virtual int32_t GetIfSpeedByFrame() = 0;
    virtual float GetSpeedByFrame() = 0;
    virtual int32_t GetCenteralAlign() = 0;
    // Any number is accepted and kept, so code that branches on the source type needs a branch for
    // values other than 0, 1 and 2.
    virtual void SetSourceType(int32_t v) = 0;
    virtual void SetTextColor(uint32_t argb) = 0;
    virtual void SetLogFont(LOGFONTW font) = 0;
    virtual void SetIsScroll(int32_t v) = 0;
    virtual void SetRepeatCount(int32_t v) = 0;
    virtual void SetSpeed(float v) = 0;
    virtual void SetIsScrollByTime(int32_t v) = 0;
    virtual void SetPlayLenth(int32_t ms) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetIfSpeedByFrame(int32_t v) = 0;
    virtual void SetSpeedByFrame(float v) = 0;
    virtual void SetCenteralAlign(int32_t v) = 0;
};

// ---------------------------------------------------------------------------
// Clock, timer and sensors. "Anolog", "Digtal" and the like are stored names.

struct SDigitalClockParam {
    // A value other than 1 is lost when the project is saved and loaded again, because a fresh
    // record starts from this default.
    int32_t DateStyle = 1;  // not stored in the project file
    uint32_t Flags = 0xA3F;
    // The array holds 32 units with the closing zero, so a font name may have at most 31; a longer
    // one must be cut before it is copied. The size matches the face name in LOGFONTW, and the
    // units behind the default name are zero.
    char16_t Name[32] = u"System";
    int32_t IsStrikeOut = 0;
    // 400 is the normal weight on the scale of the Windows font functions, where 700 is bold.
    // bBold below is a separate field, and this plain record does nothing to keep the two in step,
    // so whoever writes one must see to the other.
    int32_t Weight = 400;
    int32_t ftSize = 16;
    uint32_t ftColor = 0xFFFFFFFF;
    int32_t bItalic = 0;
    int32_t bUnderline = 0;
    int32_t bBold = 0;
    // 1 is DEFAULT_CHARSET in the Windows font functions. LOGFONTW keeps the character set in a
    // single byte, so a value above 255 would lose its upper bits on the way there.
    int32_t CharSet = 1;
};

// Filled by position in SAnalogClockParam below, so the order of colour, shape, width and height
// matters. A field inserted in front would shift the numbers there without a compile error, since
// they all convert.
struct SClockScale {
    uint32_t Clr = 0;
    int32_t Shape = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The font fields resemble those of SDigitalClockParam but are in another order: IsStrikeOut
// follows ftColor here, while there it stands before Weight. Font settings must be carried from
// one record to the other field by field; a block copy would put the weight into the strike-out
// flag.
struct SAnalogClockParam {
    int32_t Shape = 0;
    uint32_t Flags = 0x50000;
    char16_t Name[32] = u"System";
    int32_t Weight = 400;
    int32_t ftSize = 16;
    uint32_t ftColor = 0xFFFFFFFF;
    int32_t IsStrikeOut = 0;
    int32_t bItalic = 0;
    int32_t bUnderline = 0;
    int32_t bBold = 0;
    int32_t CharSet = 1;
    // Read by position, this gives opaque red marks of shape 0, 4 wide and 4 high. The minute
    // marks below are green and half that size in both directions.
    SClockScale HhourScale{0xFFFF0000, 0, 4, 4};
    SClockScale MinuteScale{0xFF00FF00, 0, 2, 2};
    // The hour and minute hands start in the colours of their marks, red and green, and the second
    // hand in blue. These are independent fields, so recolouring the marks leaves the hands as
    // they were.
    uint32_t HourPinClr = 0xFFFF0000;
    uint32_t MinutePinClr = 0xFF00FF00;
    uint32_t SecondPinClr = 0xFF0000FF;
    int32_t TextOffset = 0;
    int32_t DateOffset = 0;
    int32_t LunarOffset = 0;
    int32_t WeekOffset = 0;
};

// Derives from IUnknown and not from IFileItem, as do the sensor, weather, score and live kinds
// below, so code that walks over items must not take for granted that an IFileItem can be had from
// each.
struct IClock : IUnknown {
    LT_INTERFACE_ID(IID_IClock)
    virtual int32_t GetIsAnolog() = 0;
    virtual int32_t GetOffset() = 0;  // seconds added to the current time
    virtual QString GetText() = 0;
    // Pointers to the item's own records, valid while the item lives.
    virtual SDigitalClockParam* GetDigitalClock() = 0;
    // Writing through this pointer changes the item at once without passing SetAnalogClock. No
    // lock guards the record, so a thread that draws the clock should work on its own copy of the
    // structure, taken while nothing writes to it.
    virtual SAnalogClockParam* GetAnalogClock() = 0;
    virtual void SetIsAnolog(int32_t v) = 0;
    // Signed, so a clock can run ahead or behind: at 14:00:00 an offset of 3600 gives 15:00:00 and
    // one of -3600 gives 13:00:00. Near midnight the date changes too, so the offset must be added
    // before date and weekday are derived.
    virtual void SetOffset(int32_t seconds) = 0;
    virtual void SetText(const QString& text) = 0;
    virtual void SetDigitalClock(const SDigitalClockParam& p) = 0;
    virtual void SetAnalogClock(const SAnalogClockParam& p) = 0;
};

// Count-down (BeToEndTime 1) or count-up timer against EndDateTime.
struct ICalcTime : IUnknown {
    LT_INTERFACE_ID(IID_ICalcTime)
    virtual int32_t GetStyle() = 0;
    virtual int32_t GetIsMultiLine() = 0;
    virtual QString GetPrefix() = 0;
    // SYSTEMTIME holds separate calendar fields and no time zone. Convert both times to a linear
    // count before taking the difference; subtracting field by field goes wrong as soon as a
    // minute, day or month boundary lies between them, as from 23:59 to 00:01. Compare it with a
    // clock of the same zone.
    virtual SYSTEMTIME GetEndDateTime() = 0;
    virtual int32_t GetShowFormat() = 0;
    virtual LOGFONTW* GetLogFont(LOGFONTW* out) = 0;
    virtual uint32_t GetTextColor() = 0;
    // With the end time 90 seconds ahead, a value of 1 shows 90 seconds left. In the other
    // direction the time elapsed since that moment is counted, so the same setting has nothing to
    // show until it has passed.
    virtual int32_t GetBeToEndTime() = 0;
    // Days, hours, minutes and seconds have their own flag and their own colour, apart from
    // TextColor. Changing TextColor alone therefore leaves the coloured numbers as they are.
    virtual int32_t GetIsShowDayCount() = 0;
    virtual uint32_t GetDayCountColor() = 0;
    virtual int32_t GetIsShowHourCount() = 0;
    virtual uint32_t GetHourCountColor() = 0;
    virtual int32_t GetIsShowMinuteCount() = 0;
    virtual uint32_t GetMinuteCountColor() = 0;
    virtual int32_t GetIsShowSecondCount() = 0;
    virtual uint32_t GetSecondCountColor() = 0;
    virtual void SetStyle(int32_t v) = 0;
    virtual void SetIsMultiLine(int32_t v) = 0;
    virtual void SetPrefix(const QString& v) = 0;
    virtual void SetEndDateTime(SYSTEMTIME t) = 0;
    virtual void SetShowFormat(int32_t v) = 0;
    virtual void SetLogFont(LOGFONTW font) = 0;
    virtual void SetTextColor(uint32_t argb) = 0;
    virtual void SetBeToEndTime(int32_t v) = 0;
    virtual void SetIsShowDayCount(int32_t v) = 0;
    virtual void SetDayCountColor(uint32_t argb) = 0;
    virtual void SetIsShowHourCount(int32_t v) = 0;
    virtual void SetHourCountColor(uint32_t argb) = 0;
    virtual void SetIsShowMinuteCount(int32_t v) = 0;
    virtual void SetMinuteCountColor(uint32_t argb) = 0;
    virtual void SetIsShowSecondCount(int32_t v) = 0;
    virtual void SetSecondCountColor(uint32_t argb) = 0;
};

// Text settings every sensor reading shares ("prevfix" is the stored name).
// Alignment: -1 left, 1 right, anything else centred.
#define LT_SENSOR_TEXT_GETTERS                    \
    virtual LOGFONTW* GetFont(LOGFONTW* out) = 0; \
    virtual uint32_t GetTextColor() = 0;          \
    virtual int32_t GetBTransparent() = 0;        \
    virtual QString GetPrevfix() = 0;             \
    virtual QString GetSuffix() = 0;
// Getters and setters are two macros so that a kind can put its own getters between them. The five
// sensor interfaces all expand both, so a line added, removed or moved here changes the slots of
// all five at once. Each line ends in its own semicolon, and the macros are therefore used without
// one.
#define LT_SENSOR_TEXT_SETTERS                     \
    virtual void SetFont(LOGFONTW font) = 0;       \
    virtual void SetTextColor(uint32_t argb) = 0;  \
    virtual void SetBTransparent(int32_t v) = 0;   \
    virtual void SetPrevfix(const QString& v) = 0; \
    virtual void SetSuffix(const QString& v) = 0;

// IHumidity, IAirPollution and ISmoke declare the same methods in the same order but are unrelated
// types. A wrong cast between them would seem to work, so pick the interface by its id or by the
// item kind.
struct IHumidity : IUnknown {
    LT_INTERFACE_ID(IID_IHumidity)
    LT_SENSOR_TEXT_GETTERS
    virtual int32_t GetAlignment() = 0;
    // GetAlignment stands before this block and SetAlignment after it, so they are the sixth and
    // the twelfth of the methods declared in this interface.
    LT_SENSOR_TEXT_SETTERS
    virtual void SetAlignment(int32_t v) = 0;
};

// Keep this list in step with IHumidity when a setting common to the simple sensors is added;
// apart from the shared macros nothing ties them together.
struct IAirPollution : IUnknown {
    LT_INTERFACE_ID(IID_IAirPollution)
    LT_SENSOR_TEXT_GETTERS
    virtual int32_t GetAlignment() = 0;
    LT_SENSOR_TEXT_SETTERS
    virtual void SetAlignment(int32_t v) = 0;
};

struct ISmoke : IUnknown {
    LT_INTERFACE_ID(IID_ISmoke)
    LT_SENSOR_TEXT_GETTERS
    virtual int32_t GetAlignment() = 0;
    LT_SENSOR_TEXT_SETTERS
    virtual void SetAlignment(int32_t v) = 0;
};

struct ITemperature : IUnknown {
    LT_INTERFACE_ID(IID_ITemperature)
    LT_SENSOR_TEXT_GETTERS
    virtual int32_t GetSourceType() = 0;
    virtual int32_t GetSourceIndex() = 0;
    // Concerns the display and not the source: a reading of 20 degrees Celsius becomes 20 * 9 / 5
    // + 32 = 68. Negative readings need signed arithmetic.
    virtual int32_t GetBShowAsFahrenheit() = 0;
    virtual int32_t GetAlignment() = 0;
    LT_SENSOR_TEXT_SETTERS
    virtual void SetSourceType(int32_t v) = 0;
    virtual void SetSourceIndex(int32_t v) = 0;
    virtual void SetBShowAsFahrenheit(int32_t v) = 0;
    virtual void SetAlignment(int32_t v) = 0;
};

// "ComNumt" is the stored name of the noise meter's serial port.
struct INoise : IUnknown {
    LT_INTERFACE_ID(IID_INoise)
    LT_SENSOR_TEXT_GETTERS
    virtual int32_t GetAlignment() = 0;
    // The port is kept as text and not as a number, so it must be checked before it is opened; an
    // empty or unknown name is accepted by the setter.
    virtual QString GetComNumt() = 0;
    // Longitude comes before latitude, and since both are float a swapped pair compiles. A float
    // near 114 degrees has steps of about 0.0000076 degrees, under a metre on the ground, which is
    // ample for a site but makes comparing for equality with a double unreliable.
    virtual float GetLongitude() = 0;
    virtual float GetLatitude() = 0;
    virtual int32_t GetBShowPic() = 0;
    virtual int32_t GetBShowText() = 0;
    virtual int32_t GetTextX() = 0;
    virtual int32_t GetTextY() = 0;
    LT_SENSOR_TEXT_SETTERS
    virtual void SetAlignment(int32_t v) = 0;
    virtual void SetComNumt(const QString& v) = 0;
    virtual void SetLongitude(float v) = 0;
    virtual void SetLatitude(float v) = 0;
    virtual void SetBShowPic(int32_t v) = 0;
    virtual void SetBShowText(int32_t v) = 0;
    virtual void SetTextX(int32_t v) = 0;
    virtual void SetTextY(int32_t v) = 0;
};

#undef LT_SENSOR_TEXT_GETTERS
#undef LT_SENSOR_TEXT_SETTERS

// ---------------------------------------------------------------------------
// Weather. serverType 0: signed JSON service by regionCode; 1: XML service by
// Language, latitude and longitud; anything else: the portal page by
// RegionName. The proxy password is a secret: never log or show it.

struct IWeather : IUnknown {
    LT_INTERFACE_ID(IID_IWeather)
    virtual LOGFONTW* GetLogFont(LOGFONTW* out) = 0;
    virtual uint32_t GetTextColor() = 0;
    virtual int32_t GetIsMultiLine() = 0;
    virtual int32_t GetMoveType() = 0;
    virtual int32_t GetMoveSpeed() = 0;
    virtual int32_t GetRemainTime() = 0;
    virtual QString GetRegionName() = 0;
    virtual int32_t GetIsShowWeather() = 0;
    virtual QString GetWeatherPrefix() = 0;
    virtual int32_t GetIsShowTemperature() = 0;
    virtual QString GetTemperaturePrefix() = 0;
    virtual int32_t GetIsShowWind() = 0;
    virtual QString GetWindPrefix() = 0;
    virtual int32_t GetIsShowAir() = 0;
    virtual QString GetAirPrefix() = 0;
    virtual int32_t GetIsShowUltraviolet() = 0;
    // From here on the names drop the word Prefix, but the pattern stays the same as above: a flag
    // that shows the line and a string that goes with it.
    virtual QString GetUltraviolet() = 0;
    virtual int32_t GetIsShowMovementIndex() = 0;
    virtual QString GetMovementIndex() = 0;
    virtual int32_t GetIsShowColdIndex() = 0;
    virtual QString GetColdIndex() = 0;
    virtual int32_t GetIsShowHumidity() = 0;
    virtual QString GetHumidity() = 0;
    virtual int32_t GetIsShowHeatstroke() = 0;
    virtual QString GetHeatstroke() = 0;
    // Decides which of the place settings counts: RegionCode for 0, Language with the two
    // coordinates for 1, RegionName for the rest. The others keep their values unused, so changing
    // the server type without filling its own fields leaves the request with stale or empty ones.
    virtual int32_t GetServerType() = 0;
    virtual QString GetRegionCode() = 0;
    virtual float GetLongitud() = 0;
    virtual float GetLatitude() = 0;
    virtual QString GetLanguage() = 0;
    // The server, port, user and password below matter while this flag is set. They are kept when
    // it is cleared, so the proxy can be switched off and on without entering them again.
    virtual int32_t GetUseproxy() = 0;
    virtual QString GetProxyServer() = 0;
    // Kept as a plain int32_t and not checked by the setter; a TCP port must lie in 1 to 65535,
    // and a cast to 16 bits would turn 65616 into 80 unnoticed.
    virtual int32_t GetProxyPort() = 0;
    virtual QString GetProxyUser() = 0;
    // Answers readable text, so a routine that dumps the settings of an item for diagnosis has to
    // leave this getter out.
    virtual QString GetProxyPsw() = 0;
    virtual void SetLogFont(LOGFONTW font) = 0;
    virtual void SetTextColor(uint32_t argb) = 0;
    virtual void SetIsMultiLine(int32_t v) = 0;
    virtual void SetMoveType(int32_t v) = 0;
    virtual void SetMoveSpeed(int32_t v) = 0;
    virtual void SetRemainTime(int32_t v) = 0;
    virtual void SetRegionName(const QString& v) = 0;
    virtual void SetIsShowWeather(int32_t v) = 0;
    virtual void SetWeatherPrefix(const QString& v) = 0;
    virtual void SetIsShowTemperature(int32_t v) = 0;
    virtual void SetTemperaturePrefix(const QString& v) = 0;
    virtual void SetIsShowWind(int32_t v) = 0;
    virtual void SetWindPrefix(const QString& v) = 0;
    virtual void SetIsShowAir(int32_t v) = 0;
    virtual void SetAirPrefix(const QString& v) = 0;
    virtual void SetIsShowUltraviolet(int32_t v) = 0;
    virtual void SetUltraviolet(const QString& v) = 0;
    virtual void SetIsShowMovementIndex(int32_t v) = 0;
    virtual void SetMovementIndex(const QString& v) = 0;
    virtual void SetIsShowColdIndex(int32_t v) = 0;
    virtual void SetColdIndex(const QString& v) = 0;
    virtual void SetIsShowHumidity(int32_t v) = 0;
    virtual void SetHumidity(const QString& v) = 0;
    virtual void SetIsShowHeatstroke(int32_t v) = 0;
    virtual void SetHeatstroke(const QString& v) = 0;
    virtual void SetServerType(int32_t v) = 0;
    virtual void SetRegionCode(const QString& v) = 0;
    virtual void SetLongitud(float v) = 0;
    virtual void SetLatitude(float v) = 0;
    virtual void SetLanguage(const QString& v) = 0;
    virtual void SetUseproxy(int32_t v) = 0;
    virtual void SetProxyServer(const QString& v) = 0;
    virtual void SetProxyPort(int32_t v) = 0;
    virtual void SetProxyUser(const QString& v) = 0;
    virtual void SetProxyPsw(const QString& v) = 0;
};

// ---------------------------------------------------------------------------
// Score board of two teams M and G. PassedTime and IsClockRunning are run-time
// values of the match clock and are never saved. FindById and NewIds answer
// E_NOIMPLEMENT on this kind. "FileSoureG" and "PicXHeightM" are stored names.

struct IScore : IUnknown {
    LT_INTERFACE_ID(IID_IScore)
    virtual int32_t GetBackTransparent() = 0;
    virtual int32_t GetTotalTime() = 0;  // seconds
    // Starts anew after a project is loaded, since it is not saved. The setter does not hold it
    // within TotalTime, so code that shows the remaining time must allow for a negative result.
    virtual int32_t GetPassedTime() = 0;
    virtual int32_t GetIsShowTime() = 0;
    virtual int32_t GetIsShowScore() = 0;
    // Changes how the clock is shown and not how it is kept. With TotalTime 2700 and PassedTime
    // 600, counting down shows 2100 seconds, or 35:00, and counting up shows 10:00.
    virtual int32_t GetIsCountDown() = 0;
    virtual int32_t GetIsPicBottomShow() = 0;
    virtual int32_t GetTimeX() = 0;
    virtual int32_t GetTimeY() = 0;
    virtual int32_t GetPicBottomY() = 0;
    virtual uint32_t GetTimeColor() = 0;
    virtual uint32_t GetScoreColorM() = 0;
    virtual uint32_t GetScoreColorG() = 0;
    virtual LOGFONTW* GetLogFontTime(LOGFONTW* out) = 0;
    virtual LOGFONTW* GetLogFontM(LOGFONTW* out) = 0;
    virtual LOGFONTW* GetLogFontG(LOGFONTW* out) = 0;
    virtual QString GetTextM1() = 0;
    virtual QString GetTextG1() = 0;
    virtual QString GetTextM2() = 0;
    virtual QString GetTextG2() = 0;
    virtual int32_t GetScoreM() = 0;
    // Text that stands between the two numeric scores: 3, a colon and 2 read as 3:2.
    virtual QString GetScoreMid() = 0;
    virtual int32_t GetScoreG() = 0;
    virtual int32_t GetTextDistance1() = 0;
    virtual int32_t GetTextDistance2() = 0;
    // E_PARAM for a null out pointer, E_FAIL when that side has no source.
    virtual HRESULT GetFileSourceM(IFileSource** out) = 0;
    // Follows the contract of the M side. A team without a picture is an ordinary case that
    // answers E_FAIL, so test the result before using the pointer and do not report it as an
    // error.
    virtual HRESULT GetFileSourceG(IFileSource** out) = 0;
    // A stored state, not a timer: the item holds data, so whoever drives the match has to advance
    // PassedTime while this is set and stop when it is cleared.
    virtual int32_t GetIsClockRunning() = 0;
    virtual int32_t GetScoreX() = 0;
    virtual int32_t GetScoreY() = 0;
    virtual int32_t GetIsShowPic() = 0;
    // Works in one direction, from M to G; there is no flag for the reverse. G still has its own
    // position and size fields, so code that places the pictures must look at this flag before
    // reading them.
    virtual int32_t GetIsPicSameAsM() = 0;
    virtual int32_t GetPicXM() = 0;
    virtual int32_t GetPicYM() = 0;
    virtual int32_t GetPicWidthM() = 0;
    // The height of the M picture, whose counterpart is GetPicHeightG. Code that builds accessor
    // names by swapping M for G misses this pair.
    virtual int32_t GetPicXHeightM() = 0;
    virtual int32_t GetPicXG() = 0;
    virtual int32_t GetPicYG() = 0;
    virtual int32_t GetPicWidthG() = 0;
    virtual int32_t GetPicHeightG() = 0;
    virtual void SetBackTransparent(int32_t v) = 0;
    virtual void SetTotalTime(int32_t seconds) = 0;
    virtual void SetPassedTime(int32_t seconds) = 0;
    virtual void SetIsShowTime(int32_t v) = 0;
    virtual void SetIsShowScore(int32_t v) = 0;
    virtual void SetIsCountDown(int32_t v) = 0;
    virtual void SetIsPicBottomShow(int32_t v) = 0;
    virtual void SetTimeX(int32_t v) = 0;
    virtual void SetTimeY(int32_t v) = 0;
    virtual void SetPicBottomY(int32_t v) = 0;
    virtual void SetTimeColor(uint32_t argb) = 0;
    virtual void SetScoreColorM(uint32_t argb) = 0;
    virtual void SetScoreColorG(uint32_t argb) = 0;
    virtual void SetLogFontTime(LOGFONTW font) = 0;
    virtual void SetLogFontM(LOGFONTW font) = 0;
    virtual void SetLogFontG(LOGFONTW font) = 0;
    virtual void SetTextM1(const QString& v) = 0;
    virtual void SetTextG1(const QString& v) = 0;
    virtual void SetTextM2(const QString& v) = 0;
    virtual void SetTextG2(const QString& v) = 0;
    virtual void SetScoreM(int32_t v) = 0;
    virtual void SetScoreMid(const QString& v) = 0;
    virtual void SetScoreG(int32_t v) = 0;
    virtual void SetTextDistance1(int32_t v) = 0;
    virtual void SetTextDistance2(int32_t v) = 0;
    // Null leaves that side without a picture source; otherwise a clone.
    virtual void SetFileSourceG(IFileSource* src) = 0;
    // The setters come as G then M, while the getters above come as M then G. Both take the same
    // parameter, so exchanging the two lines would still compile but would swap the teams'
    // pictures for callers that are not rebuilt. As the item keeps a clone, later changes to the
    // caller's source do not reach it until the setter is called again.
    virtual void SetFileSourceM(IFileSource* src) = 0;
    virtual void SetIsClockRunning(int32_t v) = 0;
    virtual void SetScoreX(int32_t v) = 0;
    virtual void SetScoreY(int32_t v) = 0;
    virtual void SetIsShowPic(int32_t v) = 0;
    virtual void SetIsPicSameAsM(int32_t v) = 0;
    virtual void SetPicXM(int32_t v) = 0;
    virtual void SetPicYM(int32_t v) = 0;
    virtual void SetPicWidthM(int32_t v) = 0;
    virtual void SetPicXHeightM(int32_t v) = 0;
    virtual void SetPicXG(int32_t v) = 0;
    virtual void SetPicYG(int32_t v) = 0;
    virtual void SetPicWidthG(int32_t v) = 0;
    virtual void SetPicHeightG(int32_t v) = 0;
};

// ---------------------------------------------------------------------------
// Live sources.

struct ITV : IUnknown {
    LT_INTERFACE_ID(IID_ITV)
    virtual void SetChannel(int32_t v) = 0;
    virtual void SetDeviceSource(int32_t v) = 0;
    virtual void SetCountryCode(int32_t v) = 0;
    virtual void SetInputType(int32_t v) = 0;
    // Audio and video devices are chosen by two separate indexes, so changing one leaves the other
    // on its old device. Neither setter checks that such a device is present; that has to be found
    // out when it is opened.
    virtual void SetAudioDeviceIndex(int32_t v) = 0;
    virtual void SetVideoDeviceIndex(int32_t v) = 0;
    virtual int32_t GetChannel() = 0;
    virtual int32_t GetDeviceSource() = 0;
    virtual int32_t GetCountryCode() = 0;
    virtual int32_t GetInputType() = 0;
    virtual int32_t GetAudioDeviceIndex() = 0;
    virtual int32_t GetVideoDeviceIndex() = 0;
};

// The four setters from device type to video standard choose an input, and the rest tune it. All
// take a plain int32_t, so two arguments mixed up between them are not caught by the compiler.
struct I10MoonnsVCSeries : IUnknown {
    LT_INTERFACE_ID(IID_I10MoonnsVCSeries)
    virtual void SetDeviceTypeIndex(int32_t v) = 0;
    virtual void SetDeviceNum(int32_t v) = 0;
    virtual void SetDeviceInputIndex(int32_t v) = 0;
    virtual void SetVideoStandard(int32_t v) = 0;
    virtual void SetCaptureFrameRate(int32_t v) = 0;
    virtual void SetBrightness(int32_t v) = 0;
    virtual void SetContrast(int32_t v) = 0;
    virtual void SetSaturation(int32_t v) = 0;
    virtual int32_t GetDeviceTypeIndex() = 0;
    virtual int32_t GetDeviceNum() = 0;
    virtual int32_t GetDeviceInputIndex() = 0;
    virtual int32_t GetVideoStandard() = 0;
    virtual int32_t GetCaptureFrameRate() = 0;
    virtual int32_t GetBrightness() = 0;
    virtual int32_t GetContrast() = 0;
    virtual int32_t GetSaturation() = 0;
};

struct IDesktopArea : IUnknown {
    LT_INTERFACE_ID(IID_IDesktopArea)
    virtual SRegionRect GetRect() = 0;
    virtual int32_t GetSameSizeAsDest() = 0;
    // The pause between two copies is 1000 divided by this value, so 25 gives 40 ms. The setter
    // does not refuse 0, which must be caught before the division, and above 1000 a whole-number
    // result becomes 0 ms.
    virtual int32_t GetCapFreq() = 0;  // copies per second
    // Takes width and height, not right and bottom: 100, 50, 640, 480 covers the columns 100 to
    // 739 and the rows 50 to 529. Negative positions are accepted, as screens left of or above the
    // main one have them on Windows.
    virtual void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void SetSameSizeAsDest(int32_t v) = 0;
    virtual void SetCapFreq(int32_t v) = 0;
};

struct IWebpage : IUnknown {
    LT_INTERFACE_ID(IID_IWebpage)
    virtual QString GetUrl() = 0;
    virtual SRegionRect GetRect() = 0;
    virtual int32_t GetSameSizeAsDest() = 0;
    virtual int32_t GetBlockPopup() = 0;
    virtual void SetUrl(const QString& url) = 0;
    // Four loose numbers go in, but GetRect returns them as one SRegionRect. The order is position
    // first, then size, as in IDesktopArea.
    virtual void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void SetSameSizeAsDest(int32_t v) = 0;
    virtual void SetBlockPopup(int32_t v) = 0;
};

struct IExeItem : IUnknown {
    LT_INTERFACE_ID(IID_IExeItem)
    virtual QString GetExePath() = 0;
    virtual QString GetExeParam() = 0;
    virtual QString GetSelWndTitle() = 0;
    // The four cuts are taken off the edges of the program's window: one 800 wide with a left cut
    // of 10 and a right cut of 20 leaves 770. Nothing here limits them, so their sum can exceed
    // the window and the remaining size must be tested for being above 0.
    virtual int32_t GetLeftCut() = 0;
    virtual int32_t GetTopCut() = 0;
    virtual int32_t GetRightCut() = 0;
    virtual int32_t GetBottomCut() = 0;
    virtual void SetExePath(const QString& v) = 0;
    virtual void SetExeParam(const QString& v) = 0;
    virtual void SetSelWndTitle(const QString& v) = 0;
    virtual void SetLeftCut(int32_t v) = 0;
    virtual void SetTopCut(int32_t v) = 0;
    virtual void SetRightCut(int32_t v) = 0;
    virtual void SetBottomCut(int32_t v) = 0;
};

// ---------------------------------------------------------------------------
// Run-time kinds; never saved. Pixel buffers hold width x height 32-bit
// pixels, are owned by the item and come from std::malloc: AttachBuffer takes
// over a buffer of that allocator.

struct IBufItem : IUnknown {
    LT_INTERFACE_ID(IID_IBufItem)
    // Keeps a buffer that is large enough, else allocates a new one (pixels
    // undefined); E_OUTOFMEMORY leaves the item without pixels.
    virtual HRESULT AllocBuffer(int32_t width, int32_t height) = 0;
    // The buffer needs width * height * 4 bytes, which is 8294400 for 1920 x 1080. Compute that in
    // size_t, since 32768 x 16384 pixels already exceed an int32_t. After the call the item owns
    // the memory: the caller must not free it, and memory from new[] or from the stack must not be
    // passed.
    virtual void AttachBuffer(uint8_t* pixels, int32_t width, int32_t height) = 0;
    // A default argument of a virtual function is taken from the static type of the caller's
    // pointer, so an implementation should repeat 0 and not choose another default.
    virtual int32_t GetFileSourceCount(int32_t reserved = 0) = 0;  // 1
    // A borrowed pointer that must not be freed. A later AllocBuffer or AttachBuffer may replace
    // the memory, so fetch it again after either, and test it for null in case an allocation
    // failed.
    virtual uint8_t* GetBuffer() = 0;
    // Rows follow each other at this width, not at that of a larger earlier picture. Going from
    // 800 x 600 to 400 x 300 can keep the block of 1920000 bytes, of which 480000 are then in use
    // with rows 1600 bytes apart.
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
};

// One generated page of a page-picture item.
struct IOneOfMultiPic : IUnknown {
    LT_INTERFACE_ID(IID_IOneOfMultiPic)
    virtual GUID GetSourceItemId() = 0;
    // Gives no size with it; the pixels must be read with PicWidth and PicHeight, which are
    // trustworthy only once both setters have run for this same buffer.
    virtual uint8_t* GetBuffer() = 0;
    virtual QString GetPicFile() = 0;
    virtual int32_t GetPicIndex() = 0;
    // Depends on the picture file and not on the buffer, so a page that lives in memory alone does
    // not count as having a source.
    virtual int32_t GetFileSourceCount(int32_t reserved = 0) = 0;  // 1 with a PicFile
    virtual int32_t GetSourceDuration() = 0;
    virtual int32_t GetRecordPlay() = 0;
    // Width and height are set apart from the pixels, so there is a moment when they do not match.
    // Set a smaller size before attaching a smaller buffer, and attach a larger buffer before
    // setting a larger size; otherwise a reader in between would run past the end, as with 640 x
    // 480 still set on a 320 x 240 buffer.
    virtual void SetPicWidth(int32_t v) = 0;
    virtual void SetPicHeight(int32_t v) = 0;
    virtual void SetSourceItemId(const GUID& id) = 0;
    // Takes over the buffer; the size fields stay (their setters set them).
    virtual void AttachBuffer(uint8_t* pixels) = 0;
    // Also changes what GetFileSourceCount answers, so set the path before the page is handed to
    // code that collects the files of an item.
    virtual void SetPicFile(const QString& path) = 0;
    virtual void SetPicIndex(int32_t v) = 0;
    virtual void SetSourceDuration(int32_t ms) = 0;
    virtual void SetRecordPlay(int32_t v) = 0;
    // The two size getters stand at the end, behind the setters, and must stay there for the same
    // reason of slot order.
    virtual int32_t GetPicWidth() = 0;
    virtual int32_t GetPicHeight() = 0;
};
