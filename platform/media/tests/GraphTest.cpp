// The media graph and its queries over files made by ffmpeg from lavfi
// sources.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "ltsupport/TestMedia.h"

#include "ltplatform/media/Graph.h"
#include "ltplatform/media/ReferenceClock.h"

using namespace lt::media;

namespace {

using ltsupport::AudioOnly;
using ltsupport::MakeMedia;
using ltsupport::MediaDir;
using ltsupport::Nv12;
using ltsupport::VideoWithSound;
using ltsupport::WithSubtitles;

TEST(MediaGraph, Queries) {
    const QString av = VideoWithSound(), a = AudioOnly();
    ASSERT_FALSE(av.isEmpty());
    ASSERT_FALSE(a.isEmpty());
    Graph audio;
    ASSERT_EQ(audio.RenderFile(a), S_OK);
    Filter* f = nullptr;
    EXPECT_EQ(FindVideoRenderer(&audio, &f), E_FAIL);
    Graph both;
    ASSERT_EQ(both.RenderFile(av), S_OK);
    Filter* video = nullptr;
    Filter* sound = nullptr;
    ASSERT_EQ(FindVideoRenderer(&both, &video), S_OK);
    ASSERT_EQ(FindAudioRenderer(&both, &sound), S_OK);
    EXPECT_TRUE(dynamic_cast<AudioRenderer*>(sound));
    EXPECT_TRUE(dynamic_cast<VideoRenderer*>(video));
    // renderer <- decoder <- source
    Filter* decoder = nullptr;
    Filter* source = nullptr;
    ASSERT_EQ(GetUpstreamFilter(video, &decoder), S_OK);
    ASSERT_EQ(GetUpstreamFilter(decoder, &source), S_OK);
    Filter* none = nullptr;
    EXPECT_EQ(GetUpstreamFilter(source, &none), E_FAIL);
    struct Row {
        Filter* filter;
        uint32_t in, out;
    };
    for (const Row& r : {Row{video, 1, 0}, Row{decoder, 1, 1}, Row{source, 0, 2}}) {
        uint32_t in = 9, out = 9;
        EXPECT_EQ(CountPins(r.filter, &in, &out), S_OK);
        EXPECT_EQ(in, r.in);
        EXPECT_EQ(out, r.out);
    }
    Pin* pin = nullptr;
    ASSERT_EQ(GetFirstInputPin(decoder, &pin), S_OK);
    EXPECT_EQ(pin->ConnectedTo()->GetFilter(), source);
    EXPECT_EQ(GetFirstInputPin(source, &pin), E_FAIL);
    ASSERT_EQ(GetConnectedPin(decoder, PinDirection::Output, &pin), S_OK);
    EXPECT_EQ(pin->ConnectedTo()->GetFilter(), video);
    EXPECT_EQ(GetUnconnectedPin(decoder, PinDirection::Output, &pin), E_FAIL);
    // Null arguments and no graph.
    uint32_t n = 0;
    EXPECT_EQ(CountPins(nullptr, &n, &n), E_POINTER);
    EXPECT_EQ(CountPins(video, nullptr, &n), E_POINTER);
    EXPECT_EQ(GetFirstInputPin(video, nullptr), E_POINTER);
    EXPECT_EQ(GetConnectedPin(nullptr, PinDirection::Input, &pin), E_POINTER);
    EXPECT_EQ(GetUpstreamFilter(video, nullptr), E_POINTER);
    EXPECT_EQ(FindRendererByMajorType(&both, 0, &f), E_POINTER);
    EXPECT_EQ(FindVideoRenderer(nullptr, &f), E_NOINTERFACE);
}

TEST(MediaGraph, PathsNameOnlyFiles) {
    const QString av = VideoWithSound();
    ASSERT_FALSE(av.isEmpty());
    for (const QString& name :
         {QStringLiteral("concat:%1|%1").arg(av), QStringLiteral("http://127.0.0.1:1/x")}) {
        Graph g;
        EXPECT_EQ(g.RenderFile(name), lt::E_OPENFILE) << name.toStdString();
    }
    // A file of that very name opens.
    const QString odd = MediaDir().filePath("concat:a|b");
    ASSERT_TRUE(QFile::copy(av, odd));
    Graph g;
    EXPECT_EQ(g.RenderFile(odd), S_OK);
}

}  // namespace

namespace {

// The clock against readings of a sink at given steady times (ms): it
// follows them, goes on at most kHold past a reading that stops moving,
// never goes back, runs on its own without readings or when a reading has
// not moved for kGiveUp, and starts over at a run or seek.
TEST(ReferenceClock, FollowsTheSinkAndFallsBackToTheSteadyClock) {
    using lt::media::ReferenceClock;
    const auto t0 = ReferenceClock::Clock::time_point{} + std::chrono::hours(1);
    const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
    constexpr int64_t ms = 10000;
    struct Step {
        int now;       // steady time, ms
        int played;    // the sink's reading, ms; -1 none; -2 a run from 0
        int expected;  // the clock, ms
    };
    const Step steps[] = {
        {0, -2, 0},       {30, -1, 30},      // no reading: steady
        {40, 10, 40},     {60, 30, 40},      // a sink behind holds it
        {80, 80, 80},     {100, 95, 100},    // then it follows; a slower one holds it
        {140, 150, 150},  {200, 150, 210},   // a reading that stops: kHold past it
        {300, 150, 250},  {400, 150, 250},   // and no further
        {420, 160, 250},  {520, 270, 270},   // moving again, no jump back
        {530, -1, 280},   {600, -1, 350},    // the sink idle: steady from there
        {610, 360, 360},  {1700, 360, 460},  // held...
        {1800, 360, 560},                    // ...until it gives up: steady
        {1900, 470, 660},                    // a reading behind holds it again
        {2000, 700, 700}, {2010, -2, 0},
        {2050, 700, 700},  // a seek starts over; a reading ahead leads at once
    };
    ReferenceClock clock;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        if (s.played == -2) {
            clock.Start(0, at(s.now));
            EXPECT_EQ(clock.Time(at(s.now)), 0);
            continue;
        }
        EXPECT_EQ(clock.Update(s.played < 0 ? -1 : s.played * ms, at(s.now)), s.expected * ms);
        EXPECT_EQ(clock.Time(at(s.now)), s.expected * ms);
    }
}

}  // namespace
