#pragma once

#include "licence_entry.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace ui {

// The licences of what the app ships, each registered with a collector that reads its text only
// when the licences are shown, so that nothing is read at start-up.
class LicenceRegistry {
public:
    // Gives the text of one licence; fails (throws, or ends its task with an exception) when the
    // text cannot be read.
    using Collector = std::function<QCoro::Task<QString>()>;

    // `packages` name what the licence covers, for its heading and for the line that replaces it
    // when its text cannot be read.
    void add(QStringList packages, Collector collector);

    [[nodiscard]] qsizetype size() const { return m_registrations.size(); }

    // Starts every collector at once and gives one entry per registration, in the order they were
    // added. A collector that fails gives an unreadable entry and leaves the others as they are.
    // The task holds copies of the collectors, so the registry may go before it ends.
    [[nodiscard]] QCoro::Task<LicenceEntryList> collect() const;

private:
    struct Registration {
        QStringList packages;
        Collector collector;
    };
    static QCoro::Task<LicenceEntryList> collectAll(QList<Registration> registrations);

    QList<Registration> m_registrations;
};

// Why a licence text could not be read.
class LicenceReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A collector that reads a UTF-8 text file (a path, or ":/..." for a resource) on a worker thread
// and resumes on the calling thread; it throws LicenceReadError when the file cannot be opened or
// is not valid UTF-8.
[[nodiscard]] LicenceRegistry::Collector utf8FileCollector(QString path);

} // namespace ui
