// Blocking FTP client over libcurl: one object is one control connection
// (kept alive by the object's own curl multi handle), every data connection a
// handle the object opens and frees. Members return 1 for success and 0 for
// failure unless noted; the response then holds the server's reply line or a
// failure text. An object is used by one thread at a time.
//
// Commands that leave libcurl's view of the connection intact (USER/PASS
// aside) go through CURLOPT_QUOTE: SITE, MKD, CWD, RMD, CDUP, PWD, SYST, MDTM,
// DELE, RNFR/RNTO and raw lines. Transfer state (TYPE, REST, PASV/EPSV,
// PORT/EPRT, the transfer commands) is libcurl's alone, set per request.
#pragma once

#include <cstdint>

#include "walllink_export.h"

class CFtpxLib;
class CThrdControl;
class CThrdTransfer;

// One connection: the control connection or one data connection.
struct ftphandle;

class WALLLINK_EXPORT ftplib {
public:
    enum accesstype {
        dir = 1,         // NLST
        dirverbose = 2,  // LIST
        fileread = 3,    // RETR
        filewrite = 4,   // STOR, or APPE at a restart offset
        filereadappend = 5,
        filewriteappend = 6,
    };
    enum transfermode { ascii = 'A', image = 'I' };
    enum connmode { pasv = 1, port = 2 };
    enum fxpmethod { defaultfxp = 0, alternativefxp = 1 };

    using FtpCallbackXfer = int (*)(int64_t xfered, void* arg);
    using FtpCallbackIdle = int (*)(void* arg);
    // received: true for text from the server, false for commands sent.
    using FtpCallbackLog = void (*)(char* str, void* arg, bool received);

    ftplib();
    ~ftplib();
    ftplib(const ftplib&) = delete;
    ftplib& operator=(const ftplib&) = delete;

    // host, optionally ":port" or ":service"; the connection itself is made
    // by the first request, Login.
    int Connect(const char* host);
    int Login(const char* user, const char* pass);
    int Quit();
    int Site(const char* cmd);
    int Raw(const char* cmd);
    int SysType(char* buf, int max);
    int Mkdir(const char* path);
    int Chdir(const char* path);
    int Cdup();
    int Rmdir(const char* path);
    int Pwd(char* path, int max);
    int Nlst(const char* outputfile, const char* path);
    int Dir(const char* outputfile, const char* path);
    int Size(const char* path, int64_t* size, transfermode mode);
    int ModDate(const char* path, char* dt, int max);
    int Get(const char* outputfile, const char* path, transfermode mode, int64_t offset = 0);
    int Put(const char* inputfile, const char* path, transfermode mode, int64_t offset = 0);
    int Rename(const char* src, const char* dst);
    int Delete(const char* path);
    // -1 when TYPE, PASV or PORT fails, 0 when a transfer command fails.
    static int Fxp(ftplib* src, ftplib* dst, const char* pathSrc, const char* pathDst, transfermode mode,
                   fxpmethod method);

    ftphandle* RawOpen(const char* path, accesstype type, transfermode mode);
    ftphandle* RawOpenEx(const char* path, accesstype type, transfermode mode, int64_t offset);
    int RawRead(void* buf, int max, ftphandle* handle);
    int RawWrite(const void* buf, int len, ftphandle* handle);
    int RawClose(ftphandle* handle);
    // Bytes received from the idle control connection: 0 after four seconds
    // of silence, -1 on a socket error.
    int ReadCmdLine(char* buf, int max);

    char* GetResp();
    char* LastResponse();

    void SetCallbackIdleFunction(FtpCallbackIdle fn);
    void SetCallbackXferFunction(FtpCallbackXfer fn);
    void SetCallbackLogFunction(FtpCallbackLog fn);
    void SetCallbackArg(void* arg);
    void SetCallbackBytes(int64_t bytes);
    void SetCallbackIdletime(int ms);
    void SetConnmode(connmode mode);
    void SetCorrectPasv(bool on);

private:
    friend class CFtpxLib;
    friend class CThrdControl;
    friend class CThrdTransfer;

    void ClearHandle();
    int FtpSendCmd(const char* cmd, char expresp, ftphandle* control);
    int FtpAccess(const char* path, accesstype type, transfermode mode, ftphandle* control,
                  ftphandle** handle);
    int FtpClose(ftphandle* handle);
    int FtpRead(void* buf, int max, ftphandle* handle);
    int FtpWrite(const void* buf, int len, ftphandle* handle);
    int FtpXfer(const char* localfile, const char* path, ftphandle* control, accesstype type,
                transfermode mode);
    // Makes the request in flight and every later one fail at once; any thread.
    void Interrupt();
    // Whether the last Login failed on the server's refusal rather than on
    // the connection.
    bool LoginRefused() const;

    ftphandle* mp_ftphandle;
};
