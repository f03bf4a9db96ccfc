// The weather page's two small dialogs: the proxy settings, written into the
// item as they are typed, and the choice of the country whose city list an
// update fetches.
#pragma once

#include <QDialog>
#include <QStringList>

#include "showmodel/ItemKinds.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace lt::editor {

class CWeatherSettingsDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 377;
    enum : int { kUseProxy = 1891, kServer = 1020, kPort = 1892, kUser = 1015, kPassword = 1021 };

    CWeatherSettingsDlg(IWeather* weather, QWidget* parent = nullptr);

private:
    void OnUseProxy();

    lt::ComPtr<IWeather> m_weather;
    QCheckBox* m_useProxy;
    QLineEdit* m_server;
    QLineEdit* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

class CWeatherUpdateDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 378;
    enum : int { kCountries = 1923 };

    explicit CWeatherUpdateDlg(QWidget* parent = nullptr);

    // The chosen country names (one at most).
    const QStringList& Chosen() const { return m_chosen; }

private:
    QComboBox* m_list;
    QStringList m_chosen;
};

// Fills a list with the texts in the order of the user's locale, as a sorted
// drop-down list keeps them.
void FillSorted(QComboBox* list, QStringList texts);

}  // namespace lt::editor
