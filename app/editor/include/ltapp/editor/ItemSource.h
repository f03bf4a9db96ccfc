// What opening an item's source means: the file the desktop opens for it, or
// the rich-text editor. Only files whose type fits the item are handed to
// the desktop, so a project cannot make the editor run a program.
#pragma once

#include <QString>

#include "lt/unknown.h"
#include "showmodel/PrjNode.h"

struct IFileSource;

namespace lt::editor {

enum class SourceAction {
    None,          // nothing to open
    OpenFile,      // hand path to the desktop's open verb
    EditRichText,  // the rich-text editor command
};

struct SItemSource {
    SourceAction action = SourceAction::None;
    QString path;  // the absolute file
};

// projectFolder: the folder relative paths are taken against (may be empty).
// Single-line text from a file and plain-text multi-line text open only a
// regular file of type text/plain by name and by content; Word, Excel and
// PowerPoint items only their own document types; nothing with an execute
// bit.
SItemSource ItemSourceOf(IPrjNode* node, const QString& projectFolder);

// The item's file source, or null.
lt::ComPtr<IFileSource> SourceOf(IItem* item);

// The file is a regular, non-executable file of exactly text/plain.
bool IsPlainTextFile(const QString& path);
// The file is a regular, non-executable document of the item kind (11 Word,
// 12 Excel, 13 PowerPoint).
bool IsOfficeDocument(const QString& path, int32_t kind);

}  // namespace lt::editor
