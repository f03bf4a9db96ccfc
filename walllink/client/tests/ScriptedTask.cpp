#include "ScriptedTask.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

namespace lttest {

namespace {

class ScriptedTask;

std::mutex g_lock;
std::vector<std::shared_ptr<ScriptedTaskRecord>> g_records;
std::vector<ScriptedTask*> g_live;

class ScriptedTask final : public CTransferTask {
public:
    ScriptedTask(std::shared_ptr<ScriptedTaskRecord> record, ITransferTaskHost* host)
        : m_record(std::move(record)), m_host(host) {
        m_thread = std::thread([this] { Run(); });
        std::lock_guard<std::mutex> hold(g_lock);
        g_live.push_back(this);
    }
    ~ScriptedTask() override {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            std::erase(g_live, this);
        }
        Quit();
        Wait();
        m_record->running = false;
    }
    GUID TaskGuid() const override { return m_record->start.task; }
    void Pause() override { ++m_record->pauses; }
    void Resume() override { ++m_record->resumes; }
    void Cancel() override {
        ++m_record->cancels;
        Post([this] { m_host->TaskCancelled(TaskGuid()); });
    }
    void Quit() override {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_quit = true;
        m_wake.notify_all();
    }
    void Wait() override {
        if (m_thread.joinable()) m_thread.join();
    }
    void Post(std::function<void()> f) {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_queue.push_back(std::move(f));
        m_wake.notify_all();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> f;
            {
                std::unique_lock<std::mutex> hold(m_queueLock);
                m_wake.wait(hold, [&] { return m_quit || !m_queue.empty(); });
                if (m_quit) return;
                f = std::move(m_queue.front());
                m_queue.pop_front();
            }
            f();
        }
    }

    std::shared_ptr<ScriptedTaskRecord> m_record;
    ITransferTaskHost* m_host;
    std::mutex m_queueLock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_quit = false;
    std::thread m_thread;

    friend class lttest::ScriptedTasks;
};

std::unique_ptr<CTransferTask> Make(const STransferTaskStart& start, ITransferTaskHost* host) {
    auto record = std::make_shared<ScriptedTaskRecord>();
    record->start = start;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_records.push_back(record);
    }
    return std::make_unique<ScriptedTask>(record, host);
}

}  // namespace

ScriptedTasks::ScriptedTasks() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_records.clear();
    }
    m_previous = SetTransferTaskFactory(&Make);
}

ScriptedTasks::~ScriptedTasks() {
    SetTransferTaskFactory(m_previous);
}

std::vector<std::shared_ptr<ScriptedTaskRecord>> ScriptedTasks::Started() const {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_records;
}

bool ScriptedTasks::Report(const GUID& task, uint32_t finished, float fraction) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (ScriptedTask* t : g_live) {
        if (t->TaskGuid() != task) continue;
        const auto start = t->m_record->start;
        ITransferTaskHost* host = t->m_host;
        t->Post([=] { host->ReportProgress(start.handle, start.task, finished, fraction); });
        return true;
    }
    return false;
}

int ScriptedTasks::Live() {
    std::lock_guard<std::mutex> hold(g_lock);
    return int(g_live.size());
}

}  // namespace lttest
