/*
 * Decides what opening a project node leads to, from the item behind the node, the path its file
 * source gives and the file found on disk. ItemSourceOf fetches the item, picks a rule by its kind
 * and gets the path from FileOf; the predicates then check that path against the file system and
 * the MIME database. Whatever fails on the way ends in a default SItemSource, so the caller sees
 * SourceAction::None with no path. Nothing is kept between calls, so an answer describes the file
 * as it was at that moment.
 */
#include "ltapp/editor/ItemSource.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include "lt/unknown.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

namespace lt::editor {

namespace {

// One execute bit is enough to refuse the file, whoever holds it: on a Unix system mode 0644
// passes and 0744 does not.
bool IsPlainFile(const QFileInfo& f) {
    if (!f.exists() || !f.isFile()) return false;
    const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser;
    return (f.permissions() & exec) == 0;
}

// The document types of each Office kind, by name.
QStringList OfficeTypes(int32_t kind) {
    switch (kind) {
        case ITEM_WORD:
            return {QStringLiteral("application/msword"),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
                    QStringLiteral("application/vnd.oasis.opendocument.text"),
                    QStringLiteral("application/rtf")};
        case ITEM_EXCEL:
            return {QStringLiteral("application/vnd.ms-excel"),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                    QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")};
        case ITEM_POWERPOINT:
            return {
                QStringLiteral("application/vnd.ms-powerpoint"),
                QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
                QStringLiteral("application/vnd.oasis.opendocument.presentation")};
        default:
            return {};
    }
}

// What the content of an Office file may look like without naming its
// type: the zip container of the XML formats and the compound file of the
// older ones.
bool IsOfficeContainer(const QMimeType& type) {
    // inherits follows the parent types in the MIME database, so a type derived from zip counts as
    // well as zip itself.
    return type.name() == u"application/zip" || type.name() == u"application/x-ole-storage" ||
           type.inherits(QStringLiteral("application/zip"));
}

// An empty string stands for each failure here. The callers need no test of their own, because no
// file exists at an empty path and their file checks refuse it.
QString FileOf(IFileItem* item, const QString& folder) {
    lt::ComPtr<IFileSource> source;
    if (!item || LT_FAILED(item->GetFileSource(source.Put())) || !source) return {};
    return source->GetFullPath(folder);
}

}  // namespace

lt::ComPtr<IFileSource> SourceOf(IItem* item) {
    lt::ComPtr<IFileSource> source;
    lt::ComPtr<IFileItem> file;
    if (item && LT_SUCCEEDED(item->QueryInterface(IID_IFileItem, file.PutVoid())) && file)
        file->GetFileSource(source.Put());
    return source;
}

// Both lookups must give exactly text/plain. The names are compared instead of using inherits,
// since scripts and source code derive from text/plain in the MIME database and would pass that
// way.
bool IsPlainTextFile(const QString& path) {
    const QFileInfo f(path);
    if (!IsPlainFile(f)) return false;
    const QMimeDatabase db;
    return db.mimeTypeForFile(f, QMimeDatabase::MatchExtension).name() == u"text/plain" &&
           db.mimeTypeForFile(f, QMimeDatabase::MatchContent).name() == u"text/plain";
}

bool IsOfficeDocument(const QString& path, int32_t kind) {
    const QFileInfo f(path);
    const QStringList types = OfficeTypes(kind);
    if (types.isEmpty() || !IsPlainFile(f)) return false;
    const QMimeDatabase db;
    // The name is checked first: a .xlsx file on a Word item stops here, before its content is
    // looked at.
    if (!types.contains(db.mimeTypeForFile(f, QMimeDatabase::MatchExtension).name())) return false;
    const QMimeType content = db.mimeTypeForFile(f, QMimeDatabase::MatchContent);
    return types.contains(content.name()) || IsOfficeContainer(content);
}

SItemSource ItemSourceOf(IPrjNode* node, const QString& projectFolder) {
    lt::ComPtr<IItem> item;
    if (!node || LT_FAILED(Node_GetItem(node, item.Put())) || !item) return {};
    switch (item->GetKind()) {
        case ITEM_SINGLELINETEXT: {
            lt::ComPtr<ISingleLineText> text = item.As<ISingleLineText>();
            if (!text || !text->GetIsFromFile()) return {};
            const QString path = FileOf(text.Get(), projectFolder);
            if (!IsPlainTextFile(path)) return {};
            return {SourceAction::OpenFile, path};
        }
        case ITEM_MULTILINETEXT: {
            lt::ComPtr<IMultiLineText> text = item.As<IMultiLineText>();
            if (!text) return {};
            const QString path = FileOf(text.Get(), projectFolder);
            // Source type 1 goes to the rich-text editor, so the file only has to exist. Type 0 is
            // treated as plain text, and other values open nothing.
            if (text->GetSourceType() == 1) {
                const QFileInfo f(path);
                if (!f.isFile()) return {};
                return {SourceAction::EditRichText, path};
            }
            if (text->GetSourceType() != 0 || !IsPlainTextFile(path)) return {};
            return {SourceAction::OpenFile, path};
        }
        case ITEM_WORD:
        case ITEM_EXCEL:
        case ITEM_POWERPOINT: {
            // An item without the IFileItem interface needs no branch: FileOf accepts null and
            // returns an empty path, which IsOfficeDocument refuses.
            lt::ComPtr<IFileItem> file = item.As<IFileItem>();
            const QString path = FileOf(file.Get(), projectFolder);
            if (!IsOfficeDocument(path, item->GetKind())) return {};
            return {SourceAction::OpenFile, path};
        }
        default:
            return {};
    }
}

}  // namespace lt::editor
