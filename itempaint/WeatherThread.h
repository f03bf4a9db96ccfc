// The fetch thread of one weather renderer: the first fetch (or the shared
// cache's copy), then one fetch an hour until the renderer closes.
#pragma once

#include "zk4common/UserThread.h"

class CWeatherRender;

class CThrdGetWeather final : public CUserThread {
public:
    static constexpr uint32_t kRefetchMs = 3600000;
    // A cached fetch serves other items of its region for 300 s (file time).
    static constexpr uint64_t kCacheAge = 3000000000ull;

    explicit CThrdGetWeather(CWeatherRender* render) : m_render(render) {}
    ~CThrdGetWeather() override { End(); }

    uint32_t ThreadProc() override;
    bool Stopping() const;

private:
    CWeatherRender* m_render;
};
