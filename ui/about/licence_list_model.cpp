/*
 * Fills a flat list model once with licence rows for QML. collect() raises the loading flag and
 * starts runCollect(), which awaits the registry's entries and hands them to show(); show() turns
 * them into rows inside a model reset, and rowCount() and data() read only those rows.
 */
#include "licence_list_model.h"

#include "ui/core/guarded_task.h"

#include <QPointer>

namespace ui {

namespace {

constexpr auto packageSeparator = u", ";
constexpr auto unreadableText = u"The license text for %1 could not be read.";

QString heading(const LicenceEntry &entry) {
    return entry.packages().join(QString::fromUtf16(packageSeparator));
}

QString failureLine(const LicenceEntry &entry) {
    return QString::fromUtf16(unreadableText).arg(heading(entry));
}

} // namespace

LicenceListModel::LicenceListModel(LicenceRegistry registry, QObject *parent)
    : QAbstractListModel(parent)
    , m_registry(std::move(registry)) {
}

int LicenceListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LicenceListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.kind;
    case TextRole:
        return row.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> LicenceListModel::roleNames() const {
    return {{KindRole, "kind"}, {TextRole, "text"}};
}

void LicenceListModel::collect() {
    if (m_loading || m_collected) return;
    m_loading = true;
    emit loadingChanged();
    startGuarded("licence list collect", runCollect());
}

QCoro::Task<> LicenceListModel::runCollect() {
    // The model can be destroyed while the coroutine waits; this pointer then turns null and the
    // entries are dropped.
    const QPointer<LicenceListModel> self(this);
    const QCoro::Task<LicenceEntryList> collecting = m_registry.collect();
    LicenceEntryList entries = co_await collecting;
    if (self) self->show(std::move(entries));
}

void LicenceListModel::show(LicenceEntryList entries) {
    QList<Row> rows;
    // A readable entry with three paragraphs gives four rows, an unreadable one gives a single
    // row.
    for (const LicenceEntry &entry : entries) {
        if (!entry.isReadable()) {
            rows.append(Row{Failure, failureLine(entry)});
            continue;
        }
        rows.append(Row{Heading, heading(entry)});
        for (const QString &paragraph : entry.paragraphs())
            rows.append(Row{Paragraph, paragraph});
    }
    beginResetModel();
    m_entries = std::move(entries);
    m_rows = std::move(rows);
    endResetModel();
    // Both flags change before either signal, so a loadingChanged handler already sees collected()
    // as true.
    m_loading = false;
    m_collected = true;
    emit loadingChanged();
    emit collectedChanged();
}

} // namespace ui
