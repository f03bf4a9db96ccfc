// One transfer task: its jobs and the worker threads that take them one by
// one, each job on a connection of its own, retried while it makes progress.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "FtpxLib.h"

class ftplib;

class CThrdTransfer {
public:
    CThrdTransfer(IFtpxNotify* sink, uint32_t handle, uint32_t encoding, uint32_t workers, const GUID& task);
    ~CThrdTransfer();
    CThrdTransfer(const CThrdTransfer&) = delete;
    CThrdTransfer& operator=(const CThrdTransfer&) = delete;

    // Adds one job per record, starts each and lets the workers run.
    void Start(const std::vector<STransTask>& jobs);
    void Pause();
    void Resume();
    // Signals the stop; the workers end on their own.
    void Cancel();
    // Signals the stop and waits for every worker.
    void Close();
    const GUID& Task() const { return m_task; }
    // Whether every job is finished or failed.
    bool Settled();

private:
    struct Worker {
        std::thread thread;
        bool wake = false;
    };
    bool AddJob(const STransTask& record);
    HRESULT StartJob(const QString& id);
    void WorkerLoop(int index);
    // The check point of the stop: holds while paused.
    bool Stopped();
    bool SleepUnlessStopped(int ms);
    void RunJob(size_t index);
    HRESULT Upload(STransTask& job, ftplib& ftp);
    HRESULT Download(STransTask& job, ftplib& ftp, const QByteArray& md5, bool& verified);
    void Report(HRESULT status, const STransTask& job);

    IFtpxNotify* m_sink;
    uint32_t m_handle;
    uint32_t m_encoding;
    uint32_t m_workerCount;
    GUID m_task;

    std::mutex m_lock;  // jobs, their states, the workers
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_paused = false;
    std::vector<STransTask> m_jobs;
    std::vector<Worker> m_workers;
};
