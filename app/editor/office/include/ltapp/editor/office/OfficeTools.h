// The main window's Word and Excel tools and what they drive: a text page
// sized to a region in the user's word processor, and a workbook whose cells
// are framed to a region's width in the user's spreadsheet program. The
// documents are prepared in a private headless LibreOffice and then handed
// to the user's own as new untitled documents. Interface thread only.
#pragma once

#include <QDialog>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

#include "lt/hresult.h"

struct IPrjNode;
struct IProject;
class QLineEdit;

namespace lt::office {
class Session;
}

namespace lt::editor {

// Drives one word processor: a blank document whose page is set from
// pixels at the screen's logical dots per inch, margins 0.
class CQmrWordOffice {
public:
    CQmrWordOffice();
    // Quits the private session; a handed-over document stays with the user.
    ~CQmrWordOffice();
    CQmrWordOffice(const CQmrWordOffice&) = delete;
    CQmrWordOffice& operator=(const CQmrWordOffice&) = delete;

    // 1 when the program started; 0 after "IDS_WORDOPERATION_APPCREATEFAIL".
    int32_t CreateApplication();
    // 1 with an application; 0 after "IDS_WORDOPERATION_APPNULL".
    int32_t GetDocuments();
    // A blank text document; 0 without an application (nothing shown: the
    // failed start has told the user) or after "IDS_WORDOPERATION_DOCFAIL".
    int32_t AddDocument();
    // width / dots per inch x 72 points, left and right margins 0; 1.
    int32_t SetPageWidthPixels(int32_t width);
    // height / dots per inch x 72 points, top and bottom margins 0; 1.
    int32_t SetPageHeightPixels(int32_t height);
    // true hands the document to the user's program as a template in the
    // program's Temp folder and quits the session; 1 when it was started.
    int32_t SetVisible(bool visible);
    // The template of the last hand-over.
    const QString& HandedOver() const { return m_handedOver; }

private:
    std::unique_ptr<lt::office::Session> m_app;
    bool m_document = false;
    QString m_handedOver;
};

// Dialog 308: the page's width (1003) and height (1004) in pixels.
class CEditSizeSet final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 308;
    static constexpr int kWidthEdit = 1003;
    static constexpr int kHeightEdit = 1004;

    explicit CEditSizeSet(QWidget* parent = nullptr);
    void SetSize(int32_t width, int32_t height);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    QLineEdit* WidthEdit() const { return m_widthEdit; }
    QLineEdit* HeightEdit() const { return m_heightEdit; }

    void accept() override;

private:
    int32_t m_width = 0, m_height = 0;
    QLineEdit* m_widthEdit;
    QLineEdit* m_heightEdit;
};

// The size in pixels of the region holding node (the node itself or its
// item's region), else of the program holding it, else of the project's
// first program; empty without any.
QSize SelectedAreaSize(IProject* project, IPrjNode* node);

// The Word tool: the size dialog on the selected area's size, then after OK
// a page of the typed size handed to the user's word processor. The dialog
// is shown through run (tests answer it); empty runs it modally.
void RunWordTool(QWidget* parent, IProject* project, IPrjNode* node,
                 const std::function<int(CEditSizeSet&)>& run = {});
// The Excel tool: a new workbook with the columns that fit the selected
// area's width framed, handed to the user's spreadsheet program.
void RunExcelTool(IProject* project, IPrjNode* node);

}  // namespace lt::editor
