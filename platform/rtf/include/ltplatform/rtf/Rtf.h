// RTF reading into and writing from a QTextDocument, for the subset the
// rich-text editors keep: font faces, sizes, bold, italic, underline, text
// and background colours, paragraph alignment and line spacing (\sl with
// \slmult, as the block formats' line heights). Other groups and control
// words are skipped. 8-bit text is in the document's \ansicpg code page, or
// the ANSI code page when it names none.
#pragma once

#include <QByteArray>
#include <functional>

#include "lt/hresult.h"

class QTextDocument;

namespace lt::rtf {

// The most bytes Read asks of its source at once.
constexpr qsizetype kReadRequest = 4096;

// Fills up to capacity bytes; 0 when nothing is left.
using Source = std::function<qsizetype(char* buffer, qsizetype capacity)>;
using Sink = std::function<void(const char* bytes, qsizetype size)>;

// Replaces the document's content. E_INVALIDARG when the bytes are not RTF
// (no "{\rtf"); the document is then left as it was.
HRESULT Read(const Source& source, QTextDocument& document);
HRESULT Read(const QByteArray& bytes, QTextDocument& document);

// A fixed or minimum line height of a block format (QTextBlockFormat's
// pixels at Qt's default resolution) for twips, and back, rounded.
double LineHeightOfTwips(double twips);
int TwipsOfLineHeight(double height);

// The whole document, handed to the sink in pieces.
void Write(const QTextDocument& document, const Sink& sink);
QByteArray Write(const QTextDocument& document);

}  // namespace lt::rtf
