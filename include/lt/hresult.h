// Status codes shared by every deliverable.
//
// Operations return a 32-bit HRESULT: 0 success, 1 nothing done, negative
// failure. Callers test only for a non-negative value (LT_SUCCEEDED).
#pragma once

#include <cstdint>

using HRESULT = int32_t;

constexpr HRESULT LtCode(uint32_t value) {
    return static_cast<HRESULT>(value);
}

constexpr bool LT_SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool LT_FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT E_NOTIMPL = LtCode(0x80004001);
constexpr HRESULT E_NOINTERFACE = LtCode(0x80004002);
constexpr HRESULT E_POINTER = LtCode(0x80004003);
constexpr HRESULT E_ABORT = LtCode(0x80004004);
constexpr HRESULT E_FAIL = LtCode(0x80004005);
constexpr HRESULT E_UNEXPECTED = LtCode(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = LtCode(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = LtCode(0x8007000E);
constexpr HRESULT E_INVALIDARG = LtCode(0x80070057);

// The system's own family, 0xE083xxxx. Codes with a language key are listed
// with GetErrorDesp; the others are documented where they are returned.
namespace lt {
constexpr HRESULT E_UNKNOWN = LtCode(0xE0830001);
constexpr HRESULT E_PARAM = LtCode(0xE0830002);        // missing/invalid argument, null out pointer
constexpr HRESULT E_NULLPOINT = LtCode(0xE0830003);    // required object or handle is null
constexpr HRESULT E_NOIMPLEMENT = LtCode(0xE0830004);  // not implemented by this object
constexpr HRESULT E_UNSUPPORT = LtCode(0xE0830005);    // operation or kind not supported
constexpr HRESULT E_OUTOFMEMORY = LtCode(0xE0830006);
constexpr HRESULT E_CREATEFILE = LtCode(0xE0830007);
constexpr HRESULT E_OPENFILE = LtCode(0xE0830008);
constexpr HRESULT E_INVALIDFILE = LtCode(0xE0830009);
constexpr HRESULT E_READFILE = LtCode(0xE083000A);
constexpr HRESULT E_WRITEFILE = LtCode(0xE083000B);
constexpr HRESULT E_CHECKSUM = LtCode(0xE083000C);  // CRC or checksum mismatch
constexpr HRESULT E_CREATEWND = LtCode(0xE083000D);
constexpr HRESULT E_NOTINIT = LtCode(0xE083000E);
constexpr HRESULT E_FILENOTEXIST = LtCode(0xE083000F);
constexpr HRESULT E_CREATEDC = LtCode(0xE0830010);
constexpr HRESULT E_CREATERICHEDIT = LtCode(0xE0830011);
constexpr HRESULT E_NOPAGE = LtCode(0xE0830012);          // node has no property page
constexpr HRESULT E_FINGERPRINT = LtCode(0xE0830013);     // content fingerprint cannot be made
constexpr HRESULT E_BADENUMREQUEST = LtCode(0xE0830014);  // bad request to the file enumerator
constexpr HRESULT E_NOMOREFILES = LtCode(0xE0830015);
constexpr HRESULT E_EMPTYPROGRAMPATH = LtCode(0xE0830016);
constexpr HRESULT E_HOSTWINDOW = LtCode(0xE0830018);  // host window not created
constexpr HRESULT E_NOPROGRAMWINDOW = LtCode(0xE0830019);
constexpr HRESULT E_BUFFERTOOSMALL = LtCode(0xE083001A);
constexpr HRESULT E_CANCELLED = LtCode(0xE083001B);
constexpr HRESULT E_NOFILEATINDEX = LtCode(0xE083001C);
constexpr HRESULT E_INVALIDINDEX = LtCode(0xE083001D);
constexpr HRESULT E_BADSIGNATURE = LtCode(0xE083001E);
constexpr HRESULT E_BADVERSION = LtCode(0xE0830022);

// Sending engine: screens, adapters, answers.
constexpr HRESULT E_INVALIDNUMBER = LtCode(0xE0830200);
constexpr HRESULT E_INVALIDSCREEN = LtCode(0xE0830201);
constexpr HRESULT E_SCREENEXISTS = LtCode(0xE0830202);
constexpr HRESULT E_NOSCREENBUFPOOL = LtCode(0xE0830203);
constexpr HRESULT E_OPENNICFAILED = LtCode(0xE0830204);
constexpr HRESULT E_NOSCREEN = LtCode(0xE0830205);
constexpr HRESULT E_ADAPTERNOTEXIST = LtCode(0xE0830206);
constexpr HRESULT E_BUFFEROVERFLOW = LtCode(0xE0830207);
constexpr HRESULT E_0208 = LtCode(0xE0830208);
constexpr HRESULT E_NICNOTINIT = LtCode(0xE0830209);
constexpr HRESULT E_SENDTHREADNOTSTART = LtCode(0xE083020A);
constexpr HRESULT E_NONICDATA = LtCode(0xE083020B);
constexpr HRESULT E_NOTFROMRCV = LtCode(0xE083020C);
constexpr HRESULT E_NICREADTIMEOUT = LtCode(0xE083020D);
constexpr HRESULT E_VERIFYFAILED = LtCode(0xE083020E);
constexpr HRESULT E_NOCOEFFICIENTS = LtCode(0xE083020F);
// Serial link and sending card.
constexpr HRESULT E_SERIALOPEN = LtCode(0xE0830210);
constexpr HRESULT E_SERIALNOTOPEN = LtCode(0xE0830211);
constexpr HRESULT E_SERIALNOACK = LtCode(0xE0830212);
constexpr HRESULT E_NOTONETOONE = LtCode(0xE0830213);
constexpr HRESULT E_SERIAL0214 = LtCode(0xE0830214);
constexpr HRESULT E_SENDINGSTEP1 = LtCode(0xE0830500);
constexpr HRESULT E_SENDINGSTEP2 = LtCode(0xE0830501);
constexpr HRESULT E_SENDINGSTEP6 = LtCode(0xE0830502);

// Render and items.
constexpr HRESULT E_NORENDERTEXTURE = LtCode(0xE0830300);
constexpr HRESULT E_TOOSHORTDURATION = LtCode(0xE0830301);
constexpr HRESULT E_CREATEACAPDEV = LtCode(0xE0830302);
constexpr HRESULT E_CREATEVCAPDEV = LtCode(0xE0830303);
constexpr HRESULT E_EMPTYREGIONRECT = LtCode(0xE0830304);
constexpr HRESULT E_DBOPEN = LtCode(0xE0830305);
constexpr HRESULT E_DBODBCSOURCE = LtCode(0xE0830306);
constexpr HRESULT E_DBSQLSERVER = LtCode(0xE0830307);
constexpr HRESULT E_NOVIDEOPIN = LtCode(0xE0830308);
constexpr HRESULT E_CREATEWINDOWS = LtCode(0xE0830400);
constexpr HRESULT E_NOPPT = LtCode(0xE0830401);
constexpr HRESULT E_NOEXCEL = LtCode(0xE0830402);
constexpr HRESULT E_NOWORD = LtCode(0xE0830403);

// Player network.
constexpr HRESULT E_NOTCONNECTED = LtCode(0xE0830600);
constexpr HRESULT E_NOTLOGGEDON = LtCode(0xE0830601);

// The FTP engine's own family.
constexpr HRESULT E_FTPCONNECT = LtCode(0xE08000C9);      // control connection failed to open
constexpr HRESULT E_FTPLOGIN = LtCode(0xE08000CA);        // login refused
constexpr HRESULT E_FTPLISTCONNECT = LtCode(0xE08000CB);  // listing connection failed to open
constexpr HRESULT E_FTPLOCALFILE = LtCode(0xE080000B);    // local file failed to open
}  // namespace lt
