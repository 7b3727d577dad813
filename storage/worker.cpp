/*
 * Builds the pool on the first workerPool() call; its destructor, at exit, waits for unfinished
 * jobs.
 */
#include "worker.h"

namespace storage::detail {
namespace {

class SingleThreadPool : public QThreadPool {
public:
    SingleThreadPool() {
        setMaxThreadCount(1);
        setObjectName(QStringLiteral("storage worker"));
    }
};

} // namespace

QThreadPool *workerPool() {
    static SingleThreadPool pool;
    return &pool;
}

} // namespace storage::detail
