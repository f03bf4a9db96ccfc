// The page of a database item: its opacity, total play time, how long each
// page of rows is shown and how often the data are read again, and, read
// only, where the data come from: an Access file, an ODBC data source or an
// SQL Server, each on a sub-page of its own.
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CDBSource;
class CTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QSlider;

namespace lt::editor {

// Sub-page 335: the Access file.
class CDBAccessProperty final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 335;
    explicit CDBAccessProperty(QWidget* parent = nullptr);
    void ShowSource(const CDBSource& source, const QString& folder);

private:
    QLineEdit *m_type, *m_path;
};

// Sub-page 336: the data source's name.
class CODBCProperty final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 336;
    explicit CODBCProperty(QWidget* parent = nullptr);
    void ShowSource(const CDBSource& source);

private:
    QLineEdit *m_type, *m_dsn;
};

// Sub-page 337: the server, database and login. The password control shows
// a fixed mask when a password is stored: the password itself never reaches
// the page.
class CSqlProperty final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogId = 337;
    static constexpr char kPasswordMask[] = "********";
    explicit CSqlProperty(QWidget* parent = nullptr);
    void ShowSource(const CDBSource& source);

private:
    QLineEdit *m_type, *m_address, *m_database, *m_user, *m_password;
};

class CDBProperty final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 16;
    static constexpr int32_t kDialogId = 334;
    static constexpr uint32_t kMsgTotalTime = 1334;
    static constexpr uint32_t kMsgPageTime = 1335;
    static constexpr uint32_t kMsgRefreshTime = 1336;
    enum : int {
        kAlpha = 1654,
        kAlphaText = 1656,
        kTotalTime = 1657,
        kPageTime = 1694,
        kRefreshTime = 1695,
        kSourceFrame = 1673,
    };

    explicit CDBProperty(QWidget* parent = nullptr);
    ~CDBProperty() override;

    void SetNode(IPrjNode* node) override;

    // The sub-pages made so far (null before their first use).
    CDBAccessProperty* AccessPage() const { return m_accessPage; }
    CODBCProperty* OdbcPage() const { return m_odbcPage; }
    CSqlProperty* SqlPage() const { return m_sqlPage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowSource();
    void OnTotalTime();
    void OnPageTime();
    void OnRefreshTime();
    template <class P>
    P* Place(P*& page);

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<IDatabase> m_database;
    QSlider* m_alpha;
    QLabel* m_alphaText;
    CTimeEdit* m_totalTime;
    CTimeEdit* m_pageTime;
    CTimeEdit* m_refreshTime;
    QFrame* m_sourceFrame;
    CDBAccessProperty* m_accessPage = nullptr;
    CODBCProperty* m_odbcPage = nullptr;
    CSqlProperty* m_sqlPage = nullptr;
};

}  // namespace lt::editor
