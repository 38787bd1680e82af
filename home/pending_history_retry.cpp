#include "home/pending_history_retry.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

std::atomic<long long> g_intervalMs{10000};

} // namespace

void PendingHistoryRetry::setInterval(std::chrono::milliseconds interval)
{
    g_intervalMs = interval.count();
}

PendingHistoryRetry::PendingHistoryRetry(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<TypingHistoryPending>();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PendingHistoryRetry::tryNow);
    // A folder that cannot be watched leaves another copy's kept results
    // to the next try or append.
    m_folder.addPath(QFileInfo(TypingSessionStore::historyFilePath()).absolutePath());
    connect(&m_folder, &QFileSystemWatcher::directoryChanged, this, &PendingHistoryRetry::onFolderChanged);
    connect(&m_watcher, &QFutureWatcher<TypingHistoryPending>::finished, this, [this] {
        const TypingHistoryPending outcome = m_watcher.result();
        m_setAside += outcome.setAside;
        // The rest follow at once, after this turn of the event loop; what is
        // kept (one kept while this try ran among them), or a refused read,
        // after the interval.
        if (outcome.more)
            m_timer.start(0);
        else if (outcome.left > 0 || m_readRefused || TypingSessionStore::keptResultCount() > 0)
            start();
        emit tried(outcome);
        if (!outcome.more && !m_setAside.isEmpty()) {
            const QStringList said = m_setAside;
            m_setAside.clear();
            emit filesSetAside(said);
        }
    });
}

void PendingHistoryRetry::start()
{
    if (isActive())
        return;
    m_timer.start(int(g_intervalMs.load()));
}

void PendingHistoryRetry::setReadRefused(bool refused)
{
    m_readRefused = refused;
    if (refused)
        start();
}

void PendingHistoryRetry::onFolderChanged()
{
    if (!isActive() && TypingSessionStore::keptResultCount() > 0)
        tryNow();
}

void PendingHistoryRetry::tryNow()
{
    if (m_watcher.isRunning())
        return;
    m_timer.stop();
    m_watcher.setFuture(QtConcurrent::run([] { return TypingSessionStore::addPendingResults(); }));
}
