#include "licence_registry.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <vector>

namespace ui {

namespace {

// Runs on a worker thread, where exceptions would not cross QFuture as themselves: a missing or
// undecodable text is an empty answer, turned into LicenceReadError back on the calling thread.
std::optional<QString> readUtf8File(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

QCoro::Task<QString> readUtf8FileOnWorker(QString path) {
    // Named rather than awaited as a temporary: g++ 12 frees a temporary inside a co_await
    // expression too early.
    const QFuture<std::optional<QString>> reading = QtConcurrent::run(readUtf8File, path);
    std::optional<QString> text = co_await reading;
    if (!text) throw LicenceReadError("cannot read " + path.toStdString() + " as UTF-8 text");
    co_return std::move(*text);
}

} // namespace

void LicenceRegistry::add(QStringList packages, Collector collector) {
    m_registrations.append(Registration{std::move(packages), std::move(collector)});
}

QCoro::Task<LicenceEntryList> LicenceRegistry::collect() const {
    return collectAll(m_registrations);
}

QCoro::Task<LicenceEntryList> LicenceRegistry::collectAll(QList<Registration> registrations) {
    // Every collector starts before the first wait, so the texts are read side by side. A collector
    // that throws before handing out its task has none and fails like one whose task fails.
    std::vector<std::optional<QCoro::Task<QString>>> reads;
    reads.reserve(registrations.size());
    for (const Registration &registration : registrations) {
        try {
            reads.emplace_back(registration.collector());
        } catch (...) {
            reads.emplace_back(std::nullopt);
        }
    }
    LicenceEntryList entries;
    entries.reserve(registrations.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        QStringList packages = registrations.at(qsizetype(i)).packages;
        std::optional<QString> text;
        if (reads[i]) {
            try {
                text = co_await *reads[i];
            } catch (...) {
                // Whatever the failure, this entry stands as unreadable and the others go on.
            }
        }
        entries.append(text ? LicenceEntry(std::move(packages), licenceParagraphs(*text))
                            : LicenceEntry::unreadable(std::move(packages)));
    }
    co_return entries;
}

LicenceRegistry::Collector utf8FileCollector(QString path) {
    return [path = std::move(path)] { return readUtf8FileOnWorker(path); };
}

} // namespace ui
