// Line-oriented text file in three encodings: UTF-16 little-endian, UTF-8 and
// "ANSI" text in a code page. Opened for reading it recognises the encoding by
// the byte-order mark (FF FE, EF BB BF); opened for writing it takes the
// encoding from the flags modeUnicode / modeUTF8 and writes the mark itself at
// position 0. Any other start, a UTF-16 big-endian mark included, is read in
// the encoding the flags gave, ANSI by default.
//
// Text mode (the default unless typeBinary is given) turns "\r\n" into "\n"
// when reading and "\n" into "\r\n" when writing, as the files made on the
// system's original platform expect. Errors are reported by return values;
// nothing throws. One object belongs to one thread at a time.
#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>

#include "zk4common_export.h"

class ZK4COMMON_EXPORT CStdioFileEx {
public:
    enum OpenFlags : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeUTF8 = 0x0400,     // the file is UTF-8 (never reaches the file layer)
        modeUnicode = 0x0800,  // the file is UTF-16; wins over modeUTF8
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Encoding : int32_t { kAnsi = 0, kUtf16 = 1, kUtf8 = 2 };
    // The system's ANSI code page at the time of each conversion.
    static constexpr uint32_t kAnsiCodePage = 0xFFFFFFFF;

    CStdioFileEx();
    // Opens at once; check IsOpen(). The code page is 0 (the ANSI code page).
    CStdioFileEx(const QString& path, uint32_t flags);
    virtual ~CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;

    // Non-zero on success; *errorOut receives errno on failure when given.
    virtual int Open(const QString& path, uint32_t flags, int* errorOut = nullptr);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // One line without its line end; false at the end of the file or on a
    // read error (LastError tells which).
    bool ReadString(QString& line);
    // Writes the text in the file's encoding, without a line end; false when
    // the write fails.
    bool WriteString(const QString& text);

    void SetCodePage(uint32_t codePage) { m_codePage = codePage; }
    uint32_t GetCodePage() const { return m_codePage; }
    int32_t GetEncoding() const { return m_encoding; }
    bool IsTextMode() const { return m_textMode; }
    int64_t GetPosition() const;
    bool Seek(int64_t offset, int whence);  // SEEK_SET, SEEK_CUR, SEEK_END
    bool SeekToEnd() { return Seek(0, SEEK_END); }
    bool Flush();
    int LastError() const { return m_error; }  // errno of the last failure, 0 for none
    QString GetFilePath() const { return m_path; }

    // Multibyte to UTF-16: clears out (outChars units), converts the whole
    // zero-terminated input and returns the units written without the
    // terminating zero; 0 for a null pointer or a failure.
    static int GetUnicodeStringFromMultiByteString(const char* in, char16_t* out, int outChars,
                                                   uint32_t codePage);
    // UTF-16 to multibyte, "#" for characters the code page lacks (none for
    // UTF-8); returns the bytes written without the terminating zero.
    static int GetMultiByteStringFromUnicodeString(const char16_t* in, char* out, int outBytes,
                                                   uint32_t codePage);
    // Bytes that conversion needs, the terminating zero included.
    static int GetRequiredMultiByteLengthForUnicodeString(const char16_t* in, uint32_t codePage);

protected:
    // Takes the encoding from the flags and, for reading in text mode, from
    // the file's mark (a UTF-16 file is then read in binary mode); strips the
    // two encoding flags and stores the result back into flags.
    virtual uint32_t PreOpenFile(const QString& path, uint32_t& flags);
    int GetFileType(const QString& path);
    virtual bool ReadUTF8String(QString& line);
    virtual char16_t* ReadUTF8String(char16_t* buffer, int size);
    virtual bool WriteUTF8String(const char16_t* text);
    void WriteUTF8BOM();

    int32_t m_encoding = kAnsi;
    uint32_t m_codePage = kAnsiCodePage;

private:
    int GetByte();  // next byte after text-mode translation, EOF at the end
    bool PutBytes(const char* data, size_t size);
    bool ReadUtf16Line(QString& line);
    bool ReadAnsiLine(QString& line);

    std::FILE* m_file = nullptr;
    QString m_path;
    bool m_textMode = true;
    int m_error = 0;
};
