// The page of weather items: the source and its city database, the city
// looked up there, the values shown with their fixed texts, the movement,
// the font and the proxy; and the city-list update of the general source.
#pragma once

#include <QStringList>
#include <memory>

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CACEdit;
class CCustomFont;
class IProgressDlg;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lt::editor {

namespace weather {
class CSqlite3Connection;
class CUpdateDBThread;
}  // namespace weather

class CShowWeather final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 8;
    static constexpr int32_t kDialogId = 1565;
    static constexpr uint32_t kMsgFontChanged = 1251;
    static constexpr uint32_t kMsgUpdateDone = 5121;
    enum : int {
        kSource = 1919,
        kProxy = 1925,
        kLanguage = 1918,
        kCity = 1003,
        kQuery = 1566,
        kUpdate = 1045,
        kMoveType = 1920,
        kSpeed = 1023,
        kStay = 1020,
        kMultiLine = 1013,
        kFontPlace = 1019,
    };

    explicit CShowWeather(QWidget* parent = nullptr);
    ~CShowWeather() override;

    void SetNode(IPrjNode* node) override;

    // The source whose database is open (-1 before the first item).
    int32_t CurrentSource() const { return m_source; }
    const QStringList& CityList() const { return m_cities; }
    const QString& DownloadLanguage() const { return m_downloadLanguage; }
    const QStringList& ChosenCountries() const { return m_countries; }
    weather::CSqlite3Connection* CityConnection() const { return m_connection.get(); }
    CCustomFont* FontPanel() const { return m_font; }
    bool IsUpdating() const { return m_progress != nullptr; }
    // How many databases the page has opened, for telling a reuse from a reopen.
    int OpenCount() const { return m_opens; }

    // The command of button 1045.
    void StartUpdate();

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void ApplySource(bool commit);
    void LoadCityList();
    void ReleaseConnection();
    void OnQuery();
    void OnSourceChanged();
    void OnLanguageChanged();
    void SelectSystemLanguage();
    void FillFontPanel();
    void OnFontChanged();
    void OnUpdateDone();
    void StopUpdate();
    void ShowFlags();
    QString DatabasePath(int32_t source) const;

    lt::ComPtr<IWeather> m_weather;
    QComboBox* m_sourceList;
    QComboBox* m_languageList;
    QComboBox* m_moveList;
    QLineEdit* m_city;
    QLineEdit* m_speed;
    QLineEdit* m_stay;
    QPushButton* m_update;
    CACEdit* m_complete;
    CCustomFont* m_font;
    int32_t m_source = -1;
    std::unique_ptr<weather::CSqlite3Connection> m_connection;
    QStringList m_cities;
    QString m_downloadLanguage;
    QStringList m_countries;
    // The update's own reader of the database it writes: the page may release
    // or reopen its connection while the worker still asks.
    std::unique_ptr<weather::CSqlite3Connection> m_updateReader;
    std::unique_ptr<weather::CUpdateDBThread> m_thread;
    IProgressDlg* m_progress = nullptr;
    QTimer* m_timer;
    int m_opens = 0;
    bool m_loading = false;
};

}  // namespace lt::editor
