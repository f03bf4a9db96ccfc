// Helpers of the project-file tests: temporary folders, whole files and the
// fixture project the golden file was written from.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Helpers.h"
#include "showmodel/PrjExports.h"

namespace smtest {

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline GUID Id(const char* text) {
    GUID g{};
    EXPECT_TRUE(lt::GuidFromString(text, g)) << text;
    return g;
}

inline Ptr<IFileSource> SourceOf(const Ptr<IItem>& item) {
    Ptr<IFileItem> f = item.As<IFileItem>();
    Ptr<IFileSource> src;
    if (f) f->GetFileSource(src.Put());
    return src;
}

inline Ptr<IProject> LoadFrom(const QString& path, HRESULT expect = S_OK) {
    Ptr<IProject> p = MakeProject();
    EXPECT_EQ(LoadProject(p.Get(), path), expect) << path.toStdString();
    return p;
}

// A region of the first page of the first program.
inline Ptr<IRegion> FirstRegion(const Ptr<IProject>& project, int32_t index = 0) {
    Ptr<IProgram> program;
    Ptr<IPage> page;
    Ptr<IRegion> region;
    if (LT_FAILED(project->GetProgram(program.Put(), 0)) || LT_FAILED(program->GetPage(page.Put(), 0)) ||
        LT_FAILED(page->GetRegion(region.Put(), index)))
        return {};
    return region;
}

// An item of the first region of the first page of the first program.
inline Ptr<IItem> FirstItem(const Ptr<IProject>& project, int32_t index = 0) {
    Ptr<IRegion> region = FirstRegion(project);
    Ptr<IItem> item;
    if (!region || LT_FAILED(region->GetItem(item.Put(), index))) return {};
    return item;
}

// A project of one program, one page and one region holding the given items.
inline Ptr<IProject> ProjectWith(const std::vector<Ptr<IItem>>& items, Ptr<IRegion>* regionOut = nullptr,
                                 Ptr<IPage>* pageOut = nullptr) {
    Ptr<IProject> project = MakeProject();
    Ptr<IProgram> program = MakeProgram();
    Ptr<IPage> page = MakePage();
    Ptr<IRegion> region = MakeRegion();
    for (const auto& i : items) region->AddItem(i.Get());
    page->AddRegion(region.Get(), 1);
    program->AddPage(page.Get());
    project->AddProgram(program.Get());
    if (regionOut) *regionOut = region;
    if (pageOut) *pageOut = page;
    return project;
}

}  // namespace smtest
